// The skinned windowed controls' paint: background capture, paint buffer
// reuse and composition (see skinned_paint_win.h).

#include "engine/style/paint/skinned_paint_win.h"

#include <exception>

#include "engine/image/picture/image_pixel_ops_win.h"
#include "engine/image/picture/platform_drawing_win.h"
#include "engine/image/picture/scratch_images_win.h"
#include "engine/style/forms/rd_layer_form_win.h"
#include "engine/style/paint/invalidate_window_win.h"
#include "engine/style/paint/paint_buffers_win.h"
#include "engine/style/paint/parent_background_win.h"
#include "engine/style/skin/skin_class_win.h"
#include "vcl/composition.h"
#include "vcl/control_access.h"
#include "vcl/forms.h"
#include "vcl/handle_owners.h"
#include "vcl/win_geometry.h"

namespace {

// Transparent black: what a translucent image starts from. The platform's
// own copy, which the redirected one would not leave alone.
void ClearToTransparent(HDC dc, const TRect& r) {
  PlatformBitBlt(dc, r.Left, r.Top, r.Width(), r.Height(), nullptr, 0, 0, BLACKNESS);
}

void CopyArea(HDC to, HDC from, const TRect& r) {
  PlatformBitBlt(to, r.Left, r.Top, r.Width(), r.Height(), from, r.Left, r.Top, SRCCOPY);
}

void CopyPixels(TPngImage& to, TPngImage& from, const TRect& r) {
  CopyImage(to, from, r.Width(), r.Height(), r.Left, r.Top, r.Left, r.Top);
}

// Text drawn by the platform leaves alpha 0 behind: a captured background
// is opaque everywhere.
void MakeOpaque(TPngImage& image, const TRect& r) {
  // Pending GDI drawing must reach the pixels before the alpha bytes are overwritten.
  GdiFlush();
  for (int32_t y = r.Top; y < r.Bottom; ++y) {
    uint8_t* row = image.GetPixelLine(y);
    // A missing row ends the pass; rows already done stay opaque.
    if (!row) return;
    // Four bytes per pixel with alpha the fourth: for example, x 10 sets byte 43 of the row.
    for (int32_t x = r.Left; x < r.Right; ++x) row[x * 4 + 3] = 255;
  }
}

void PaintHandlerOn(TWinControl& control, HDC dc) {
  // WParam carries the DC so that the framework paints into it instead of beginning its own paint.
  TMessage paint{WM_PAINT, reinterpret_cast<WPARAM>(dc), 0, 0};
  TControlAccess::PaintHandler(control, paint);
}

void EraseOn(TWinControl& control, HDC dc) {
  control.Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dc));
}

}  // namespace

TSkinnedPaint::TSkinnedPaint(TWinControl& control, TRdSkinClass& skin, HDC target, const TRect& update,
                             bool given_dc)
    : control_(control),
      skin_(skin),
      target_(target),
      update_(update),
      given_dc_(given_dc),
      width_(control.Width()),
      height_(control.Height()) {}

TSkinnedPaint::~TSkinnedPaint() {
  // Drops the clip PreparePaint set when Compose did not already restore it, so an exception
  // between them leaves the work DC as it was.
  if (saved_state_ != 0) RestoreDC(prepared_dc_, saved_state_);
}

bool TSkinnedPaint::MergeMode() const {
  // A translucent skin with merging, full alpha and scale 100: the captured background is copied
  // into the work image itself rather than lying under it on the target.
  return skin_.Transparent && skin_.Draw()->MergeBkg() && skin_.DrawAlpha() == 255 && skin_.DrawScale() == 100;
}

TPaintPreparation TSkinnedPaint::PreparePaint(bool capture_allowed) {
  // Only a translucent control with a parent has something behind it; otherwise the control's own
  // erase runs first.
  const bool behind = skin_.Transparent && control_.Parent();
  auto result = behind ? TPaintPreparation::PaintOnly : TPaintPreparation::EraseAndPaint;
  if (behind && capture_allowed) PrepareBackground();

  const TRect whole = Bounds(0, 0, width_, height_);
  const int32_t scale = skin_.DrawScale();
  // At a scale other than 100, or with no stored image and no dirty area, the whole client is
  // taken again. Otherwise the union of the update and dirty rectangles, clipped to the client, is
  // taken. For example, update (0,0,10,10) and dirty (5,5,20,20) on a 100x100 control give
  // (0,0,20,20).
  if (scale != 100 || (skin_.PaintStamp == 0 && skin_.DirtyRect.IsEmpty())) {
    copy_ = whole;
  } else {
    copy_ = RectIntersection(RectUnion(update_, skin_.DirtyRect), whole);
  }
  TPngImage& buffer = *skin_.PaintBuffer();
  // A buffer that had to grow holds nothing of this control, so everything is redrawn and the
  // stamp is cleared.
  if (GrowBuffer(buffer, width_, height_)) {
    copy_ = whole;
    skin_.PaintStamp = 0;
  }
  work_ = AcquireScratch32({.Width = width_, .Height = height_, .WithDc = true});
  // When the buffer is current, Compose draws these pixels unchanged, so they come from the stored
  // image. The whole image is taken for a parent's copy or a foreground blur, which read beyond
  // the copy area.
  CopyPixels(*work_, buffer, given_dc_ || skin_.Draw()->DrawBlur() > 0 ? whole : copy_);
  work_->SetAlphaMode(TPngAlphaMode::Premultiplied);
  prepared_dc_ = work_->DeviceContext();
  if (!prepared_dc_) {
    // Nothing to keep the image in: painted straight onto the target.
    prepared_dc_ = target_;
    // Without a DC for the work image nothing can be stored, so the next paint starts from
    // scratch.
    skin_.PaintStamp = 0;
    skin_.DirtyRect = {};
    return result;
  }

  // A non-zero paint stamp means the paint buffer holds a current image, and the framework is not
  // asked to paint.
  if (skin_.PaintStamp != 0) {
    result = TPaintPreparation::Current;
  } else {
    skin_.PaintStamp = PaintStampNow();
  }
  skin_.DirtyRect = {};
  if (result == TPaintPreparation::Current) return result;
  // The state is saved before clipping so that Compose or the destructor can drop the clip again.
  saved_state_ = SaveDC(prepared_dc_);
  bool redrawn = false;
  if (scale == 100) {
    // Painting is kept inside the copy area; outside it the stored pixels stay.
    IntersectClipRect(prepared_dc_, copy_.Left, copy_.Top, copy_.Right, copy_.Bottom);
    if (MergeMode()) {
      TPngImage* blurred = skin_.BlurredBackground();
      // With a background blur set and a blurred copy present, the blurred background is merged.
      TPngImage& behind_image = skin_.DrawBkgBlur() > 0 && blurred ? *blurred : *skin_.Background();
      CopyPixels(*work_, behind_image, copy_);
      redrawn = true;
    }
  } else {
    // At other scales the update area, given in scaled window pixels, is mapped back to unscaled
    // ones; the +1 keeps the last partly covered pixel. For example, an update from 50 to 99 at
    // scale 200 clips from 25 to 50.
    IntersectClipRect(prepared_dc_, MulDiv(update_.Left, 100, scale), MulDiv(update_.Top, 100, scale),
                      MulDiv(update_.Right + 1, 100, scale), MulDiv(update_.Bottom + 1, 100, scale));
  }
  // Anything not merged starts from transparent black, so only the framework's paint shows.
  if (!redrawn) ClearToTransparent(prepared_dc_, copy_);
  return result;
}

void TSkinnedPaint::PrepareBackground() {
  TRdSkinClass& skin = skin_;
  // A skin that never captures gives its background a stamp once, and that first time forces a
  // full repaint.
  if (skin.NoBackgroundCapture) {
    if (skin.BackgroundStamp == 0) {
      skin.PaintStamp = 0;
      skin.BackgroundStamp = PaintStampNow();
    }
    return;
  }
  const bool merge = MergeMode();
  // Merged pixels come from the background, so a background about to be captured again also makes
  // the stored image stale.
  if (merge && skin.BackgroundStamp == 0) skin.PaintStamp = 0;
  const TRect whole = Bounds(0, 0, width_, height_);
  // The same choice as for the paint buffer: everything when no capture exists and nothing is
  // dirty, else the update joined with the dirty area.
  TRect copy = skin.BackgroundStamp == 0 && skin.DirtyRect.IsEmpty()
                   ? whole
                   : RectIntersection(RectUnion(update_, skin.DirtyRect), whole);
  TPngImage& background = *skin.Background();
  if (GrowBuffer(background, width_, height_)) {
    copy = whole;
    skin.BackgroundStamp = 0;  // a new buffer holds nothing to re-use
  }
  // The painter is the ancestor the background is taken from.
  TControl* painter = &control_;
  int32_t x = 0, y = 0;
  // Each level above 1 climbs one parent and adds the offset of the control just left, so the DC
  // keeps the control's coordinates. For example, level 2 with the control at Left 10, Top 5
  // paints behind its parent with x 10, y 5. The climb stops at a control without a parent.
  for (int32_t level = 1; level < skin.BackgroundLevel && painter->Parent(); ++level) {
    x += painter->Left();
    y += painter->Top();
    painter = painter->Parent();
  }
  // Composing a layered form's layer, the layer already holds what lies
  // behind the control (the form and the siblings painted before it), with
  // the alpha it is pushed with.
  const TRdLayerForm* layered = ObjectAs<TRdLayerForm>(GetParentForm(&control_));
  // Only when this paint targets that form's own layer DC.
  const bool into_layer = layered && layered->LayerDC() && layered->LayerDC() == target_;
  TPngImagePtr image = AcquireScratch32({.Width = width_, .Height = height_, .WithDc = true});
  HDC image_dc = image->DeviceContext();
  // Without a DC for the image, the background is painted straight onto the target (unless the
  // target is the layer, which already holds it) and nothing is stored.
  if (!image_dc) {
    if (!into_layer) PaintParentBackground(*painter, nullptr, target_, x, y);
    return;
  }
  const int32_t blur = skin.DrawBkgBlur();
  TPngImage* blurred = skin.BlurredBackground();
  // A current background, together with its blurred copy when a blur is set, is reused. It is
  // copied into the image only when the image is later transferred to the target.
  if (skin.BackgroundStamp != 0 && (blur < 1 || blurred)) {
    if (blur > 0 && !merge) {
      CopyPixels(*image, *blurred, given_dc_ ? whole : copy);
    } else if (!merge && !into_layer) {
      CopyPixels(*image, background, given_dc_ ? whole : copy);
    }
  } else {
    // The image starts from the old background, so outside the copy area the earlier capture
    // remains and only the copy area is painted again.
    CopyPixels(*image, background, whole);
    {
      TSavedDC saved(image_dc);
      IntersectClipRect(image_dc, copy.Left, copy.Top, copy.Right, copy.Bottom);
      if (into_layer) {
        GdiFlush();
        // The layer's pixels are read back only after pending drawing has been flushed.
        CopyArea(image_dc, target_, copy);
      } else {
        PaintParentBackground(*painter, nullptr, image_dc, x, y);
      }
    }
    // A translucent layer keeps the alpha of what lies behind.
    if (!(layered && layered->AllSkin()->Transparent)) MakeOpaque(*image, copy);
    // Only the copy area goes into the stored background; the blur after it reads the whole image.
    skin.BackgroundStamp = PaintStampNow();
    CopyPixels(background, *image, copy);
    if (blur > 0) {
      TPngImage& blurred_background = skin.EnsureBlurredBackground();
      GrowBuffer(blurred_background, width_, height_);
      const int32_t scale = skin.DrawScale();
      // Below 100 percent only the part that will be shown is blurred: for example, width 200 at
      // scale 50 gives a blur width of 100.
      image->Blur(blur, scale < 100 ? MulDiv(width_, scale, 100) : width_, 0, 0,
                  scale < 100 ? MulDiv(height_, scale, 100) : height_);
      CopyPixels(blurred_background, *image, whole);
    }
  }
  GdiFlush();
  // In merge mode the target is cleared, since the work image carries the background. A blurred
  // image goes over whole, as the blur reaches beyond the update. Otherwise the update area goes
  // over, unless a layer already holds it.
  if (merge) {
    ClearToTransparent(target_, update_);
  } else if (blur > 0) {
    CopyArea(target_, image_dc, whole);
  } else if (!into_layer) {
    CopyArea(target_, image_dc, update_);
  }
}

void TSkinnedPaint::KeepPainted() {
  // Painted straight onto the target, there is no image to keep.
  if (prepared_dc_ == target_) return;
  GdiFlush();
  // Only the copy area is written back; the rest of the buffer already matches.
  CopyPixels(*skin_.PaintBuffer(), *work_, copy_);
}

void TSkinnedPaint::Compose() {
  // The clip is dropped first, as the blur and the copy below work on the whole image.
  if (prepared_dc_ == target_ || !work_) return;
  if (saved_state_ != 0) {
    RestoreDC(prepared_dc_, saved_state_);
    saved_state_ = 0;
  }
  // A parent's copy takes the whole image.
  if (given_dc_) copy_ = Bounds(0, 0, width_, height_);
  GdiFlush();
  const TRdSkinClassDraw& draw = *skin_.Draw();
  // The foreground blur runs after KeepPainted, so the paint buffer keeps the unblurred image.
  if (draw.DrawBlur() > 0) work_->Blur(draw.DrawBlur(), width_, 0, 0, height_);
  const int32_t scale = skin_.DrawScale();
  // The destination size grows with the scale while its left and top stay as in the copy area: for
  // example, copy width 40 at scale 150 fills 60 pixels.
  work_->DrawWith(target_, {.Dest = {copy_.Left, copy_.Top, MulDiv(copy_.Width(), scale, 100),
                                     MulDiv(copy_.Height(), scale, 100)},
                            .Source = {copy_.Left, copy_.Top, copy_.Width(), copy_.Height()},
                            .Alpha = static_cast<uint8_t>(skin_.DrawAlpha()),
                            .Gray = draw.DrawGray(),
                            .Filter = draw.SmoothFilter()});
}

namespace {

// The area a paint covers: the client part of what the system asked for
// and of what the engine marked dirty (both may be newer than the other).
TRect UpdateArea(const TRdSkinClass& skin, int32_t width, int32_t height, const RECT& asked) {
  const TRect whole = Bounds(0, 0, width, height);
  // For example, dirty (0,0,50,50) and asked (40,40,120,120) on a 100x100 control give
  // (0,0,100,100).
  return RectIntersection(RectUnion(skin.DirtyRect, {asked.left, asked.top, asked.right, asked.bottom}), whole);
}

// Erases (when asked) and paints through the paint buffer onto `target`;
// false when the buffers could not be had, nothing painted then.
bool PaintThroughBuffer(TWinControl& control, TRdSkinClass& skin, HDC target, const TRect& update, bool given_dc,
                        bool capture) {
  TSkinnedPaint job(control, skin, target, update, given_dc);
  TPaintPreparation prepared;
  try {
    // A failed preparation zeroes both stamps so the next paint rebuilds everything, and the
    // caller paints without buffers.
    prepared = job.PreparePaint(capture);
  } catch (const std::exception&) {
    skin.PaintStamp = 0;
    skin.BackgroundStamp = 0;
    return false;
  }
  HDC dc = job.PreparedDC();
  // Erasing happens only for a window's own paint with nothing behind; a parent's copy brings its
  // own background.
  if (prepared == TPaintPreparation::EraseAndPaint && !given_dc) EraseOn(control, dc);
  if (prepared != TPaintPreparation::Current) {
    try {
      PaintHandlerOn(control, dc);
    } catch (...) {
      skin.PaintStamp = 0;  // the buffer did not get this paint's image
      throw;
    }
    job.KeepPainted();
  }
  job.Compose();
  return true;
}

void PaintCopy(TWinControl& control, HDC dc, TRdSkinClass* skin) {
  const int32_t width = control.Width(), height = control.Height();
  // No skin, no paint buffer or a size too large to buffer: the framework paints the copy
  // directly.
  if (!skin || !skin->PaintBuffer() || !BufferableSize(width, height)) {
    PaintHandlerOn(control, dc);
    return;
  }
  // A parent's copy captures the background only for a background blur or merge mode (the same
  // test as MergeMode). Otherwise PreparePaint paints over what the DC already holds.
  bool capture = skin->Transparent && skin->DrawBkgBlur() > 0;
  if (skin->Transparent && skin->Draw()->MergeBkg() && skin->DrawAlpha() == 255 && skin->DrawScale() == 100) {
    capture = true;
    if (skin->BackgroundStamp == 0) skin->PaintStamp = 0;
  }
  if (skin->NoBackgroundCapture && skin->BackgroundStamp == 0) {
    skin->PaintStamp = 0;
    skin->BackgroundStamp = PaintStampNow();
  }
  RECT box{};
  const int kind = GetClipBox(dc, &box);
  // An empty or failed clip box counts as the whole client.
  if (kind == ERROR || kind == NULLREGION) box = {0, 0, width, height};
  const TRect update = UpdateArea(*skin, width, height, box);
  if (!PaintThroughBuffer(control, *skin, dc, update, true, capture)) PaintHandlerOn(control, dc);
}

void PaintDirect(TWinControl& control, HDC dc) {
  EraseOn(control, dc);
  PaintHandlerOn(control, dc);
}

}  // namespace

void SkinnedPaint(TWinControl& control, TMessage& message, TRdSkinClass* skin) {
  // A DC in WParam means a copy into someone else's DC, not a paint of the window.
  if (HDC dc = TWMPaint{message}.DC()) {
    PaintCopy(control, dc, skin);
    return;
  }
  const int32_t width = control.Width(), height = control.Height();
  // What the engine marked dirty joins the system's update region, so
  // that the paint's DC lets both be painted.
  if (skin && !skin->DirtyRect.IsEmpty()) {
    const RECT dirty = ToWinRect(skin->DirtyRect);
    // Invalidated without erasing, so the dirty rectangle joins the region BeginPaint hands out.
    PlatformInvalidateRect(control.Handle(), &dirty, false);
  }
  TPaintDC window_dc(control.Handle());
  HDC dc = window_dc.Handle();
  if (!dc) return;
  if (!skin || !skin->PaintBuffer() || !BufferableSize(width, height)) {
    PaintDirect(control, dc);
    return;
  }
  const TRect update = UpdateArea(*skin, width, height, window_dc.Info().rcPaint);
  // An empty area paints nothing.
  if (update.IsEmpty()) return;
  const RECT update_rect = ToWinRect(update);
  if (Composition().DesktopComposition()) {
    HDC buffer_dc = nullptr;
    if (HPAINTBUFFER buffer = Composition().BeginBufferedPaint(dc, update_rect, BPBF_TOPDOWNDIB, nullptr, buffer_dc)) {
      struct TEnd {
        HPAINTBUFFER buffer;
        // Ends the buffered paint on every exit, also when painting throws, writing the buffer
        // onto the window.
        ~TEnd() { Composition().EndBufferedPaint(buffer, true); }
      } end{buffer};
      if (!PaintThroughBuffer(control, *skin, buffer_dc, update, false, true)) PaintDirect(control, buffer_dc);
      // Forms keep the alpha they painted; any other control gets alpha 255 over the update area.
      if (!ObjectAs<TCustomForm>(&control)) Composition().BufferedPaintSetAlpha(buffer, &update_rect, 255);
      return;
    }
  }
  // A bitmap only as large as the update area.
  TMemoryBuffer memory(dc, update.Width(), update.Height());
  if (!memory.Valid()) {
    PaintDirect(control, dc);
    return;
  }
  // The shifted origin lets the control paint in client coordinates: for example, client point
  // (30,20) with the update's top-left at (30,20) lands at bitmap pixel (0,0).
  SetWindowOrgEx(memory.Handle(), update.Left, update.Top, nullptr);
  if (!PaintThroughBuffer(control, *skin, memory.Handle(), update, false, true)) PaintDirect(control, memory.Handle());
  PlatformBitBlt(dc, update.Left, update.Top, update.Width(), update.Height(), memory.Handle(), update.Left,
                 update.Top, SRCCOPY);
}
