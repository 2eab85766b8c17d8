/*
 * Runs the memory side of drawing text with a device onto an area. Each text leases 9 × width ×
 * height bytes from a thread's kept block: the saved area at offset 0, a second 32-bit copy for
 * text drawn in its own colours at 4 × width × height, and a one-byte-per-pixel shape plane at 8 ×
 * width × height. SaveAndWhiten must come before the device draws. Afterwards the caller either
 * takes the shape and composes its shadow, or composes black text over the saved pixels, or takes
 * the text in its own colours and composes it back part by part.
 */
#include "engine/image/pixels/text_on_pixels.h"

#include <algorithm>
#include <cstring>

#include "engine/image/pixels/blur.h"
#include "engine/image/pixels/compose.h"

namespace {

// Areas of labels, captions and titles are kept; larger ones are rare.
constexpr size_t kKeepLimit = 512 * 1024;

// Thread-local, so texts drawn on different threads never lease the same block.
TKeptBlock& KeptBlock() {
  thread_local TKeptBlock kept;
  return kept;
}

// Saved pixels, text pixels and the shape.
size_t WorkBytes(int32_t width, int32_t height) { return 9 * size_t(width) * size_t(height); }

void CopyRows(const TPixelView& to, const TPixelView& from) {
  // Copies 4 × width bytes per row through each view's own Row, so `from` must be at least as wide
  // and as tall as `to`.
  for (int32_t y = 0; y < to.Height; ++y) std::memcpy(to.Row(y), from.Row(y), 4 * size_t(to.Width));
}

}  // namespace

TPixelBounds ShadowSpread(const TPixelBounds& shape, int32_t width, int32_t height) {
  // Each side moves out by kShadowSpread and is clamped to the area. Example: shape 1, 5, 40, 12
  // in a 40 × 12 area gives 0, 2, 40, 12.
  return {std::max(shape.Left - kShadowSpread, 0), std::max(shape.Top - kShadowSpread, 0),
          std::min(shape.Right + kShadowSpread, width), std::min(shape.Bottom + kShadowSpread, height)};
}

TTextPixelWork::TTextPixelWork(int32_t width, int32_t height)
    : width_(width), height_(height), lease_(KeptBlock(), WorkBytes(width, height), kKeepLimit) {}

TPixelView TTextPixelWork::View(size_t offset) const {
  // Rows are packed with no padding (stride 4 × width), starting `offset` bytes into the lease.
  return {lease_.Data() + offset, width_, height_, 4 * ptrdiff_t(width_), TPixelLayout::Bgra32};
}

TAlphaPlane TTextPixelWork::Shape() const {
  // The plane follows the two pixel copies, one byte per pixel with a stride of width.
  return {lease_.Data() + 8 * size_t(width_) * size_t(height_), width_};
}

void TTextPixelWork::SaveAndWhiten(const TPixelView& area) { ::SaveAndWhiten(area, Saved()); }

void TTextPixelWork::PutBack(const TPixelView& area) const { CopyRows(area, Saved()); }

TPixelBounds TTextPixelWork::TakeShape(const TPixelView& area) const { return TouchedShape(area, Shape()); }

TPixelBounds TTextPixelWork::TakeOwnColours(const TPixelView& area) const {
  const TPixelView text = View(4 * size_t(width_) * size_t(height_));
  // The drawn area must be copied out before PutBack overwrites it with the saved pixels.
  CopyRows(text, area);
  PutBack(area);
  return DrawnTextToOpaque(text);
}

void TTextPixelWork::TakeDrawnAndCompose(const TPixelView& area, uint32_t text_color, uint8_t text_alpha,
                                         bool antialiased) {
  const TBlackTextRows rows(text_color, text_alpha, antialiased);
  const TPixelView saved = View(0);
  for (int32_t y = 0; y < area.Height; ++y) rows.ConvertOver(area.Row(y), saved.Row(y), area.Width);
}

void TTextPixelWork::ComposeShadow(const TPixelView& area, int32_t rows, const TPixelBounds& shape, uint8_t alpha,
                                   bool onto_saved) {
  // With no shape or zero alpha there is nothing to show, and the plane is left unblurred.
  if (shape.Empty() || alpha == 0) return;
  const TPixelBounds spread = ShadowSpread(shape, width_, height_);
  const int32_t width = spread.Right - spread.Left;
  const TAlphaPlane plane = Shape();
  BlurPlane(plane, spread.Left, spread.Top, width, spread.Bottom - spread.Top, kShadowBlur, ProcessorBlurKernel());
  const TPixelView saved = Saved();
  // Shadow row y lands on area row y + 1, and the loop stops once y + 1 reaches `rows`. Passing
  // rows = height + 1 lets the last row's shadow fall on the row below the area.
  for (int32_t y = spread.Top; y < spread.Bottom && y + 1 < rows; ++y) {
    // Saved holds only height_ rows, so the row just past them is taken from `area` even when
    // onto_saved is set.
    uint8_t* under = onto_saved && y + 1 < height_ ? saved.Row(y + 1) : area.Row(y + 1);
    ComposeShadowRow(plane.Row(y) + spread.Left, under + 4 * size_t(spread.Left), width, alpha);
  }
}

void TTextPixelWork::ComposeText(const TPixelView& area, const TPixelBounds& part) const {
  const TPixelView text = View(4 * size_t(width_) * size_t(height_));
  // The taken text is premultiplied, so it is composed at full alpha.
  const TComposeParams params{.Alpha = 255, .Premultiplied = true};
  for (int32_t y = part.Top; y < part.Bottom; ++y)
    ComposeRow(area.Row(y) + 4 * size_t(part.Left), text.Row(y) + 4 * size_t(part.Left), part.Right - part.Left,
               params);
}
