/*
 * Turns text that a device drew onto white into premultiplied or opaque pixels, saves and whitens
 * areas, and composes shadow rows. Each public function picks a row kernel (portable, SSE2, or
 * AVX2 when built) by the active SIMD level and runs it over every row. MarkedBounds and
 * TBoundsGrower fold each row's marked span into one bounding rectangle. TBlackTextRows builds its
 * TCoverageSetup once. With AVX2 it borrows a per-thread table of results by grey value and frees
 * it in its destructor.
 */
#include "engine/image/pixels/text_coverage.h"

#include <algorithm>
#include <cstring>

#include "engine/image/pixels/compose_variants.h"
#include "engine/image/pixels/pixel_tables.h"
#include "engine/image/pixels/text_coverage_variants.h"
#include "rtl/cpu_features.h"
#include "rtl/simd_target.h"

namespace {

constexpr uint32_t kUntouched = kUntouchedPixel;

uint32_t LoadPixel(const uint8_t* p) {
  uint32_t value;
  std::memcpy(&value, p, 4);
  return value;
}

// Most of a text's area is left untouched: runs of four untouched pixels
// of `from` are cleared at once in `to` (which may be `from`). Returns how
// many pixels were (a multiple of four, at most `count`).
int32_t ClearUntouchedRun(const uint8_t* from, uint8_t* to, int32_t count) {
  int32_t n = 0;
  // The loop stops at the first block of four that is not wholly untouched, so the return value
  // counts only whole untouched blocks.
  for (; n + 4 <= count; n += 4, from += 16, to += 16) {
    uint64_t low, high;
    std::memcpy(&low, from, 8);
    std::memcpy(&high, from + 8, 8);
    // The AND of the two halves is all ones only when all 16 bytes are 0xFF, that is, when all
    // four pixels equal kUntouched.
    if ((low & high) != ~uint64_t(0)) break;
    std::memset(to, 0, 16);
  }
  return n;
}

// Grows to take in the pixels found with alpha, row by row.
class TBoundsGrower {
 public:
  // Within a row, calls must come in rising x: the first call fixes row_first_ and each later one
  // moves row_last_.
  void Take(int32_t x, int32_t y) {
    if (row_first_ < 0) row_first_ = x;
    row_last_ = x;
    row_ = y;
  }
  // A row with no Take leaves the bounds unchanged. Top is set only by the first row that has
  // marks, and Bottom is simply overwritten, which relies on rows arriving in rising y. For
  // example, x 5..9 on row 3 and x 2..4 on row 7 give {2, 3, 10, 8}.
  void EndRow() {
    if (row_first_ < 0) return;
    if (bounds_.Empty()) {
      bounds_ = {row_first_, row_, row_last_ + 1, row_ + 1};
    } else {
      bounds_.Left = std::min(bounds_.Left, row_first_);
      bounds_.Right = std::max(bounds_.Right, row_last_ + 1);
      bounds_.Bottom = row_ + 1;
    }
    row_first_ = -1;
  }
  TPixelBounds Bounds() const { return bounds_; }

 private:
  TPixelBounds bounds_;
  int32_t row_first_ = -1, row_last_ = -1, row_ = 0;
};

// Grows the bounds of what a row kernel marks, row by row.
template <class Row>
TPixelBounds MarkedBounds(int32_t height, Row&& row) {
  TBoundsGrower bounds;
  for (int32_t y = 0; y < height; ++y) {
    const TTextRowSpans spans = row(y);
    if (spans.First >= 0) {
      bounds.Take(spans.First, y);
      bounds.Take(spans.Last, y);
    }
    bounds.EndRow();
  }
  return bounds.Bounds();
}

#if RD_GENERIC_AVX2
// The AVX2 variants look each touched pixel's result up by its grey value.
// The table depends on the text's colour, alpha and quality alone, so the
// thread keeps the last one (a paint draws many texts alike), held by one
// set of rows at a time.
struct TCoverageTable {
  // Valid means Values matches Color, Alpha and Antialiased. InUse means a live TBlackTextRows on
  // this thread is reading Values.
  bool Valid = false, InUse = false;
  uint32_t Color = 0;
  uint8_t Alpha = 0;
  bool Antialiased = false;
  uint32_t Values[256];
};

TCoverageTable& ThreadCoverageTable() {
  thread_local TCoverageTable table;
  return table;
}

// Each entry is what CoverageOfPixel gives a pixel whose three colour channels all equal the
// index.
void FillCoverageTable(uint32_t* values, const TCoverageSetup& setup) {
  for (uint32_t grey = 0; grey < 256; ++grey) {
    const uint8_t pixel[4] = {uint8_t(grey), uint8_t(grey), uint8_t(grey), 0};
    values[grey] = CoverageOfPixel(pixel, setup);
  }
}
#endif

}  // namespace

TBlackTextRows::TBlackTextRows(uint32_t text_color, uint8_t text_alpha, bool antialiased)
    : setup_{MulTrunc[text_alpha], uint8_t(text_color), uint8_t(text_color >> 8), uint8_t(text_color >> 16),
             antialiased, 0},
      row_(CoverageRowPortable),
      over_(CoverageOverRowPortable) {
  constexpr uint8_t kBlack[4] = {};
  // Black pixels are fully covered, so their result is computed here once and row kernels reuse
  // Full instead of calling CoverageOfPixel.
  setup_.Full = CoverageOfPixel(kBlack, setup_);
#if RD_SIMD_X86
  if (ActiveSimdLevel() >= TSimdLevel::Sse2) {
    row_ = CoverageRowSse2;
    over_ = CoverageOverRowSse2;
  }
#if RD_GENERIC_AVX2
  // This check comes after the SSE2 one so that AVX2 overrides SSE2 when both are available.
  if (ActiveSimdLevel() >= TSimdLevel::Avx2) {
    TCoverageTable& kept = ThreadCoverageTable();
    // Another instance on this thread is still reading the kept table, so it must not be refilled;
    // these rows fill their own copy instead.
    if (kept.InUse) {
      FillCoverageTable(own_table_, setup_);
      setup_.Table = own_table_;
    } else {
      // Only the low three bytes of the colour feed the setup, so the top byte is left out of the
      // cache key.
      const uint32_t color = text_color & 0xFFFFFF;
      if (!kept.Valid || kept.Color != color || kept.Alpha != text_alpha || kept.Antialiased != antialiased) {
        FillCoverageTable(kept.Values, setup_);
        kept.Valid = true;
        kept.Color = color;
        kept.Alpha = text_alpha;
        kept.Antialiased = antialiased;
      }
      // Claims the table. The destructor releases it through table_in_use_.
      kept.InUse = true;
      table_in_use_ = &kept.InUse;
      setup_.Table = kept.Values;
    }
    row_ = CoverageRowAvx2;
    over_ = CoverageOverRowAvx2;
  }
#endif
#endif
}

// Only an instance that claimed the thread's table holds table_in_use_, so only that one releases
// it.
TBlackTextRows::~TBlackTextRows() {
  if (table_in_use_) *table_in_use_ = false;
}

void ComposeShadowRow(const uint8_t* alpha, uint8_t* pixels, int32_t count, uint8_t opacity) {
#if RD_SIMD_X86
#if RD_GENERIC_AVX2
  if (ActiveSimdLevel() >= TSimdLevel::Avx2) return ShadowOverRowAvx2(alpha, pixels, count, opacity);
#endif
  if (ActiveSimdLevel() >= TSimdLevel::Sse2) return ShadowOverRowSse2(alpha, pixels, count, opacity);
#endif
  ShadowOverRowPortable(alpha, pixels, count, opacity);
}

TPixelBounds AlphaBounds(const TPixelView& pixels) {
  TBoundsGrower bounds;
  for (int32_t y = 0; y < pixels.Height; ++y) {
    const uint8_t* p = pixels.Row(y);
    for (int32_t x = 0; x < pixels.Width; ++x, p += 4)
      if (p[3]) bounds.Take(x, y);
    bounds.EndRow();
  }
  return bounds.Bounds();
}

TPixelBounds BlackTextToPremultiplied(const TPixelView& pixels, uint32_t text_color, uint8_t text_alpha,
                                      bool antialiased) {
  const TBlackTextRows rows(text_color, text_alpha, antialiased);
  // Converts each row in place, and the bounds come from the spans of pixels whose result has
  // alpha.
  return MarkedBounds(pixels.Height, [&](int32_t y) { return rows.Convert(pixels.Row(y), pixels.Row(y), pixels.Width); });
}

void SaveAndWhiten(const TPixelView& area, const TPixelView& saved) {
  auto* row = SaveAndWhitenRowPortable;
#if RD_SIMD_X86
  if (ActiveSimdLevel() >= TSimdLevel::Sse2) row = SaveAndWhitenRowSse2;
#if RD_GENERIC_AVX2
  if (ActiveSimdLevel() >= TSimdLevel::Avx2) row = SaveAndWhitenRowAvx2;
#endif
#endif
  // `saved` must have at least the area's width and height.
  for (int32_t y = 0; y < area.Height; ++y) row(area.Row(y), saved.Row(y), area.Width);
}

TPixelBounds TouchedShape(const TPixelView& drawn, const TAlphaPlane& shape) {
  auto* row = ShapeRowPortable;
#if RD_SIMD_X86
  // ShapeRow has no AVX2 kernel, so SSE2 is the widest variant here.
  if (ActiveSimdLevel() >= TSimdLevel::Sse2) row = ShapeRowSse2;
#endif
  return MarkedBounds(drawn.Height, [&](int32_t y) {
    TTextRowSpans spans;
    row(drawn.Row(y), shape.Row(y), drawn.Width, spans);
    return spans;
  });
}

TPixelBounds DrawnTextToOpaque(const TPixelView& pixels) {
  TBoundsGrower bounds;
  // EndRow runs in the outer loop's increment, so a row cut short by the break below is still
  // closed.
  for (int32_t y = 0; y < pixels.Height; ++y, bounds.EndRow()) {
    uint8_t* p = pixels.Row(y);
    for (int32_t x = 0; x < pixels.Width; ++x, p += 4) {
      const int32_t cleared = ClearUntouchedRun(p, p, pixels.Width - x);
      x += cleared;
      p += 4 * size_t(cleared);
      // After a run that reaches the row's end there is no pixel left, and the break skips the
      // loop's own ++x.
      if (x == pixels.Width) break;
      if (LoadPixel(p) == kUntouched) {
        std::memset(p, 0, 4);
      } else {
        // The colour is kept and only the alpha is raised, so every touched pixel becomes opaque
        // in its drawn colour.
        p[3] = 255;
        bounds.Take(x, y);
      }
    }
  }
  return bounds.Bounds();
}

void CoverageRowPortable(const uint8_t* drawn, uint8_t* into, int32_t width, const TCoverageSetup& setup,
                         TTextRowSpans& marks) {
  const uint8_t* p = drawn;
  uint8_t* q = into;
  for (int32_t x = 0; x < width; ++x, p += 4, q += 4) {
    const int32_t cleared = ClearUntouchedRun(p, q, width - x);
    x += cleared;
    p += 4 * size_t(cleared);
    q += 4 * size_t(cleared);
    if (x == width) break;
    const uint32_t pixel = LoadPixel(p);
    if (pixel == kUntouched) {
      std::memset(q, 0, 4);
      continue;
    }
    // If a pixel's colour bits are all 0 it is black, so it takes the precomputed Full.
    const uint32_t result = (pixel & 0xFFFFFF) == 0 ? setup.Full : CoverageOfPixel(p, setup);
    std::memcpy(q, &result, 4);
    // A touched pixel can still get alpha 0, for example when text_alpha is 0, so only results
    // with alpha are marked.
    if (result >> 24) {
      if (marks.First < 0) marks.First = x;
      marks.Last = x;
    }
  }
}

void SaveAndWhitenRowPortable(uint8_t* row, uint8_t* saved, int32_t width) {
  std::memcpy(saved, row, 4 * size_t(width));
  std::memset(row, 0xFF, 4 * size_t(width));
}

void ShapeRowPortable(const uint8_t* drawn, uint8_t* shape, int32_t width, TTextRowSpans& marks) {
  for (int32_t x = 0; x < width; ++x) {
    const bool touched = LoadPixel(drawn + 4 * size_t(x)) != kUntouched;
    shape[x] = touched ? 255 : 0;
    if (!touched) continue;
    if (marks.First < 0) marks.First = x;
    marks.Last = x;
  }
}

void CoverageOverRowPortable(uint8_t* row, const uint8_t* saved, int32_t width, const TCoverageSetup& setup) {
  constexpr TComposeRowSetup kOver{0xFFFFFFFFu, 255, true, false, false};
  for (int32_t x = 0; x < width; ++x, row += 4, saved += 4) {
    const uint32_t pixel = LoadPixel(row);
    // The pixel is read before `saved` overwrites it, so the text is computed from the drawn value
    // and composed over the restored background.
    std::memcpy(row, saved, 4);
    if (pixel == kUntouched) continue;
    // CoverageOfPixel reads the local copy, because the row's bytes now hold the saved pixel.
    const uint32_t text = (pixel & 0xFFFFFF) == 0 ? setup.Full : CoverageOfPixel(reinterpret_cast<const uint8_t*>(&pixel), setup);
    ComposeRowPortable(row, reinterpret_cast<const uint8_t*>(&text), 1, kOver);
  }
}

void ShadowOverRowPortable(const uint8_t* alpha, uint8_t* pixels, int32_t count, uint8_t opacity) {
  const TComposeRowSetup over{0xFFFFFFFFu, opacity, true, false, false};
  for (int32_t x = 0; x < count; ++x) {
    // Each alpha byte becomes a premultiplied black pixel, and pixels are composed one at a time.
    const uint8_t black[4] = {0, 0, 0, alpha[x]};
    ComposeRowPortable(pixels + 4 * size_t(x), black, 1, over);
  }
}
