#pragma once
// Turning text that a device drew onto a white, opaque surface into a
// premultiplied picture of the text in its own colour and alpha, so that it
// can be composed over a background whose alpha the device would destroy.
//
// The device writes alpha 0 on every pixel it touches, so a pixel still
// holding all 32 bits set was not touched and becomes transparent (0).

#include <cstdint>

#include "engine/image/pixels/pixel_view.h"
#include "engine/image/pixels/text_coverage_variants.h"

// The smallest rectangle of a view holding every pixel whose alpha is not 0
// (Right and Bottom exclusive; empty when there is none), so that callers
// compose or blur only that part.
struct TPixelBounds {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool Empty() const { return Right <= Left || Bottom <= Top; }
  bool operator==(const TPixelBounds&) const = default;
};
TPixelBounds AlphaBounds(const TPixelView& pixels);

// Pixels of text drawn in black. The coverage of a touched pixel is 255
// minus its grey value: for antialiased text MulTrunc[R][R] of its red
// channel (the device blends the glyph edges in grey), else the weighted
// grey of its colour. Its alpha becomes MulTrunc[text_alpha][coverage] and
// its colour channels MulTrunc[alpha][channel of text_color] (red | green
// << 8 | blue << 16). The view must be 32-bit. Returns the AlphaBounds of
// the result.
TPixelBounds BlackTextToPremultiplied(const TPixelView& pixels, uint32_t text_color, uint8_t text_alpha,
                                      bool antialiased);

// The same conversion row by row, for callers that use each row as soon as
// it is converted.
class TBlackTextRows {
 public:
  TBlackTextRows(uint32_t text_color, uint8_t text_alpha, bool antialiased);
  ~TBlackTextRows();
  TBlackTextRows(const TBlackTextRows&) = delete;
  TBlackTextRows& operator=(const TBlackTextRows&) = delete;
  // Converts `width` pixels of `drawn` into `into` (which may be `drawn`);
  // the spans are those of the pixels with alpha.
  TTextRowSpans Convert(const uint8_t* drawn, uint8_t* into, int32_t width) const {
    TTextRowSpans spans;
    row_(drawn, into, width, setup_, spans);
    return spans;
  }
  // Converts `width` pixels drawn in black in `row` and composes the text
  // over the row's saved pixels `saved` into `row`, as Convert and then
  // ComposeRow (premultiplied, full opacity) over the saved row would.
  void ConvertOver(uint8_t* row, const uint8_t* saved, int32_t width) const { over_(row, saved, width, setup_); }

 private:
  TCoverageSetup setup_;
  // The row's variant, chosen once by the SIMD level.
  void (*row_)(const uint8_t*, uint8_t*, int32_t, const TCoverageSetup&, TTextRowSpans&);
  void (*over_)(uint8_t*, const uint8_t*, int32_t, const TCoverageSetup&);
  // The thread's table of results by grey value while these rows hold it,
  // or a table of their own when other rows hold it.
  bool* table_in_use_ = nullptr;
  uint32_t own_table_[256];
};

// A row of a shadow: black premultiplied pixels (0, 0, 0, alpha), one for
// each of `count` alpha bytes, composed over `count` pixels at `opacity`,
// as ComposeRow composes them (premultiplied).
void ComposeShadowRow(const uint8_t* alpha, uint8_t* pixels, int32_t count, uint8_t opacity);

// Copies the pixels of `area` (32-bit) to `saved` (of its size) and makes
// them white, all bits set, as a device leaves none it draws on: each row
// in one pass.
void SaveAndWhiten(const TPixelView& area, const TPixelView& saved);

// The shape of text a device drew onto white, as a shadow of the text takes
// it: 255 in `shape` (a plane of the view's size) on every pixel the device
// touched (those it left white too), 0 elsewhere. Returns the bounds of the
// 255s.
TPixelBounds TouchedShape(const TPixelView& drawn, const TAlphaPlane& shape);

// Pixels of text drawn in its own colours (an opaque background included):
// touched pixels keep their colour and become opaque, untouched ones
// transparent. The view must be 32-bit. Returns the AlphaBounds of the result.
TPixelBounds DrawnTextToOpaque(const TPixelView& pixels);
