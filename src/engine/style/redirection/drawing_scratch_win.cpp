/*
 * TDrawingScratch takes a pooled picture the size of the area and makes its DC draw like the
 * target. BeginDrawing saves the DC, shifts the viewport and copies the target's drawing state.
 * EndDrawing restores that state, and the destructor calls it too. DrawComparing keeps a packed
 * copy of the area's pixels so it can find what the drawing changed. DrawMasked fills the area
 * with a marker value, draws, masks and composes the result at an alpha.
 */
#include "engine/style/redirection/drawing_scratch_win.h"

#include <algorithm>
#include <vector>

#include "engine/image/picture/platform_drawing_win.h"
#include "engine/image/picture/scratch_images_win.h"
#include "engine/image/pixels/drawing_post_passes.h"
#include "engine/style/redirection/alpha_drawing_win.h"

namespace {

// Untouched pixels of a scratch prepared for the mask pass.
constexpr uint32_t kUntouched = 0xFFFFFFFF;
// A white pixel drawn by the device differs from kUntouched only in its alpha byte, so comparing
// just these bits counts it as untouched.
constexpr uint32_t kColorBits = 0x00FFFFFF;

}  // namespace

TDrawingScratch::TDrawingScratch(HDC target, const RECT& area)
    : target_(target), area_(area), width_(area.right - area.left), height_(area.bottom - area.top) {
  image_ = AcquireScratch32({.Width = width_, .Height = height_});
  dc_ = image_->DeviceContext();
}

TDrawingScratch::~TDrawingScratch() { EndDrawing(); }

TPixelView TDrawingScratch::View() const {
  GdiFlush();
  TPixelView view = PixelViewOf(image_->Picture());
  // The view is narrowed to the area's width and height, whatever size the pooled picture has.
  view.Width = width_;
  view.Height = height_;
  return view;
}

void TDrawingScratch::Fill(uint32_t pixel) {
  const TPixelView view = View();
  for (int32_t y = 0; y < height_; ++y) std::fill_n(reinterpret_cast<uint32_t*>(view.Row(y)), width_, pixel);
}

void TDrawingScratch::CopyFromTarget() {
  PlatformBitBlt(dc_, 0, 0, width_, height_, target_, area_.left, area_.top, SRCCOPY);
}

void TDrawingScratch::BeginDrawing() {
  // A second call while drawing does nothing, so SaveDC is never nested and EndDrawing's single
  // restore is enough.
  if (saved_state_) return;
  saved_state_ = SaveDC(dc_);
  // The negative origin maps the area's top-left logical point to scratch pixel (0, 0). For
  // example, an area at (40, 10) puts logical (40, 10) at the scratch's first pixel.
  SetViewportOrgEx(dc_, -area_.left, -area_.top, nullptr);
  SelectObject(dc_, GetCurrentObject(target_, OBJ_PEN));
  SelectObject(dc_, GetCurrentObject(target_, OBJ_BRUSH));
  SetTextColor(dc_, GetTextColor(target_));
  SetBkColor(dc_, GetBkColor(target_));
  SetBkMode(dc_, GetBkMode(target_));
  SetROP2(dc_, GetROP2(target_));
  SetPolyFillMode(dc_, GetPolyFillMode(target_));
  // Patterns are aligned to device pixels: the target's alignment, seen
  // from the area's corner.
  POINT origin{}, corner{area_.left, area_.top};
  GetBrushOrgEx(target_, &origin);
  LPtoDP(target_, &corner, 1);
  // Example: a target brush origin of (0, 0) with the area's corner at device (5, 3) gives a
  // scratch origin of (-5, -3), so patterns land where they would on the target.
  SetBrushOrgEx(dc_, origin.x - corner.x, origin.y - corner.y, nullptr);
}

void TDrawingScratch::EndDrawing() {
  if (!saved_state_) return;
  RestoreDC(dc_, saved_state_);
  saved_state_ = 0;
}

BOOL TDrawingScratch::DrawMaskedHere(const TScratchDrawing& draw, bool white_too) {
  Fill(kUntouched);
  BeginDrawing();
  const BOOL result = draw(dc_);
  EndDrawing();
  // EndDrawing comes first so the target state is off the DC, and View flushes GDI so the drawn
  // pixels are in memory before masking.
  MaskDrawnPixels(View(), kUntouched, white_too ? kColorBits : 0xFFFFFFFF);
  return result;
}

void TDrawingScratch::CopyToTarget() {
  // Pending GDI drawing must reach the scratch's bits before they are blitted.
  GdiFlush();
  PlatformBitBlt(target_, area_.left, area_.top, width_, height_, dc_, 0, 0, SRCCOPY);
}

void TDrawingScratch::DrawOnto(uint8_t alpha) {
  GdiFlush();
  // Composition reads the pixels as premultiplied, so the passes before it must leave them in that
  // form.
  image_->SetAlphaMode(TPngAlphaMode::Premultiplied);
  image_->DrawWith(target_,
                   {.Dest = {area_.left, area_.top, width_, height_}, .Source = {0, 0, width_, height_}, .Alpha = alpha});
}

BOOL DrawComparing(HDC target, const RECT& rect, const TScratchDrawing& draw) {
  const RECT area = VisiblePart(target, rect);
  if (IsEmptyRect(area)) return TRUE;
  TDrawingScratch scratch(target, area);
  if (!scratch) return FALSE;
  scratch.CopyFromTarget();
  const TPixelView drawn = scratch.View();
  // This packed copy at 4 bytes a pixel holds the area before drawing, and OpaqueWhereChanged
  // compares the drawn pixels against it.
  std::vector<uint8_t> original(4 * size_t(drawn.Width) * size_t(drawn.Height));
  const TPixelView before{original.data(), drawn.Width, drawn.Height, 4 * ptrdiff_t(drawn.Width), TPixelLayout::Bgra32};
  for (int32_t y = 0; y < drawn.Height; ++y) std::copy_n(drawn.Row(y), 4 * size_t(drawn.Width), before.Row(y));
  scratch.BeginDrawing();
  const BOOL result = draw(scratch.Dc());
  scratch.EndDrawing();
  OpaqueWhereChanged(scratch.View(), before);
  scratch.CopyToTarget();
  return result;
}

BOOL DrawMasked(HDC target, const RECT& rect, uint8_t alpha, const TScratchDrawing& draw, bool white_too) {
  const RECT area = VisiblePart(target, rect);
  if (IsEmptyRect(area)) return TRUE;
  TDrawingScratch scratch(target, area);
  if (!scratch) return FALSE;
  const BOOL result = scratch.DrawMaskedHere(draw, white_too);
  scratch.DrawOnto(alpha);
  return result;
}
