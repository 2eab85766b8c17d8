// Every SIMD variant against the scalar reference, on random rows whose bytes
// lean to 0x00 and 0xFF (where wrap-around and Paeth ties show).

#include <zlib.h>

#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/image/png/png_format.h"
#include "engine/image/png/png_kernels.h"
#include "rtl/cpu_features.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Returns n + 32 bytes, and the tests compare the whole vector. A variant that writes past the row
// differently from the scalar reference therefore fails the test, just as a wrong byte inside the
// row does.
Bytes RandomBytes(std::mt19937& rng, size_t n) {
  Bytes b(n + 32);  // slack past the row, as the decoder's buffers have
  for (auto& v : b) {
    // A quarter of the bytes are 0, a quarter are 255, and half are uniform. Sums and differences
    // near the ends of the byte range wrap often.
    const unsigned r = rng() % 4;
    v = r == 0 ? 0 : r == 1 ? 255 : uint8_t(rng());
  }
  return b;
}

// Bytes from a few close values: Paeth's distances tie all the time.
Bytes TyingBytes(std::mt19937& rng, size_t n) {
  // The values cluster near 0, 128 and 255. Paeth's three distances |p-a|, |p-b| and |p-c| are
  // often equal, so the tie-break order gets exercised.
  static const uint8_t kValues[] = {0, 1, 2, 3, 126, 127, 128, 129, 253, 254, 255};
  Bytes b(n + 32);
  // sizeof kValues is the element count (11) because the elements are single bytes.
  for (auto& v : b) v = kValues[rng() % sizeof kValues];
  return b;
}

// Keeps only the levels at or below the detected one, relying on TSimdLevel ordering. On a CPU
// below SSE2 the list is empty, and the variant tests loop over nothing.
std::vector<TSimdLevel> WideLevels() {
  std::vector<TSimdLevel> levels;
  for (TSimdLevel l : {TSimdLevel::Sse2, TSimdLevel::Ssse3, TSimdLevel::Sse41})
    if (l <= DetectedSimdLevel()) levels.push_back(l);
  return levels;
}

TEST(PngKernels, UnfilterVariantsMatchTheScalarReference) {
  const TPngKernels& scalar = PngKernelsFor(TSimdLevel::Scalar);
  std::mt19937 rng(1);
  for (TSimdLevel level : WideLevels()) {
    const TPngKernels& wide = PngKernelsFor(level);
    for (int bpp : {3, 4, 6, 8})
      for (uint8_t filter = 1; filter <= 4; ++filter)
        for (int round = 0; round < 200; ++round) {
          // n is a whole number of pixels from 0 to 69, so empty rows and every tail length past
          // the four-pixel blocks occur.
          const size_t n = size_t(bpp) * (rng() % 70);  // whole blocks of four pixels and the tail
          auto bytes = round % 2 ? RandomBytes : TyingBytes;
          const Bytes prior = bytes(rng, n);
          Bytes expected = bytes(rng, n);
          Bytes got = expected;
          // Both kernels start from the same bytes and read the same prior row. Only the output
          // buffer differs between the two calls.
          ASSERT_TRUE(UnfilterRow(scalar, filter, expected.data(), prior.data(), n, bpp));
          ASSERT_TRUE(UnfilterRow(wide, filter, got.data(), prior.data(), n, bpp));
          ASSERT_EQ(got, expected) << SimdLevelName(level) << " filter " << int(filter) << " bpp " << bpp << " n " << n;
        }
  }
}

// One- and two-byte pixels take loops of their own: against the loops for any width.
TEST(PngKernels, NarrowPixelUnfilterMatchesTheGenericLoops) {
  const TPngKernels& scalar = PngKernelsFor(TSimdLevel::Scalar);
  std::mt19937 rng(2);
  for (int bpp : {1, 2})
    for (int round = 0; round < 200; ++round) {
      const size_t n = size_t(bpp) * (rng() % 70);
      auto bytes = round % 2 ? RandomBytes : TyingBytes;
      const Bytes prior = bytes(rng, n);
      Bytes expected = bytes(rng, n);
      Bytes got = expected;
      // Rounds 0 and 1 test Average and rounds 2 and 3 test Paeth. Each filter therefore sees both
      // byte generators.
      if (round % 4 < 2) {
        png_kernels_detail::UnfilterAverageScalar(expected.data(), prior.data(), n, bpp, 0);
        ASSERT_TRUE(UnfilterRow(scalar, 3, got.data(), prior.data(), n, bpp));
      } else {
        png_kernels_detail::UnfilterPaethScalar(expected.data(), prior.data(), n, bpp, 0);
        ASSERT_TRUE(UnfilterRow(scalar, 4, got.data(), prior.data(), n, bpp));
      }
      ASSERT_EQ(got, expected) << "bpp " << bpp << " n " << n << " round " << round;
    }
}

TEST(PngKernels, SampleOrderVariantsMatchTheScalarReference) {
  const TPngKernels& scalar = PngKernelsFor(TSimdLevel::Scalar);
  std::mt19937 rng(2);
  for (TSimdLevel level : WideLevels()) {
    SCOPED_TRACE(SimdLevelName(level));
    const TPngKernels& wide = PngKernelsFor(level);
    for (int round = 0; round < 200; ++round) {
      // Counts from 0 to 89 pixels. Zero checks that a kernel writes nothing.
      const size_t px = rng() % 90;
      const Bytes src = RandomBytes(rng, 4 * px), alpha_in = RandomBytes(rng, px);
      // Outputs are prefilled with 0xCD so that untouched bytes must match too. Each later call
      // writes over the previous call's output in the same buffers, which the earlier assertions
      // have already proved equal.
      Bytes a(4 * px + 32, 0xCD), b = a, a2(px + 32, 0xCD), b2 = a2;
      scalar.SwapRgb(src.data(), a.data(), px);
      wide.SwapRgb(src.data(), b.data(), px);
      ASSERT_EQ(a, b) << "SwapRgb " << px;
      scalar.SwapRgba(src.data(), a.data(), px);
      wide.SwapRgba(src.data(), b.data(), px);
      ASSERT_EQ(a, b) << "SwapRgba " << px;
      scalar.SplitRgba(src.data(), a.data(), a2.data(), px);
      wide.SplitRgba(src.data(), b.data(), b2.data(), px);
      ASSERT_EQ(a, b) << "SplitRgba " << px;
      ASSERT_EQ(a2, b2) << "SplitRgba alpha " << px;
      scalar.JoinBgrAlpha(src.data(), alpha_in.data(), a.data(), px);
      wide.JoinBgrAlpha(src.data(), alpha_in.data(), b.data(), px);
      ASSERT_EQ(a, b) << "JoinBgrAlpha " << px;
      scalar.SplitGreyAlpha(src.data(), a.data(), a2.data(), px);
      wide.SplitGreyAlpha(src.data(), b.data(), b2.data(), px);
      ASSERT_EQ(a, b) << "SplitGreyAlpha " << px;
      ASSERT_EQ(a2, b2) << "SplitGreyAlpha alpha " << px;
      // Every width is run over the same 4 * px source bytes, including widths that do not divide
      // a pixel group evenly.
      for (int bpp : {1, 2, 3, 4, 6, 8}) {
        scalar.FilterSub(src.data(), a.data(), 4 * px, bpp);
        wide.FilterSub(src.data(), b.data(), 4 * px, bpp);
        ASSERT_EQ(a, b) << "FilterSub bpp " << bpp;
      }
    }
  }
}

// zlib's own adler32 is the reference here. All-0xFF data from the largest
// start values gives the largest sums between two reductions.
TEST(PngKernels, Adler32MatchesZlib) {
  std::mt19937 rng(3);
  std::vector<TSimdLevel> levels = WideLevels();
  levels.insert(levels.begin(), TSimdLevel::Scalar);
  for (TSimdLevel level : levels) {
    SCOPED_TRACE(SimdLevelName(level));
    const TPngKernels& k = PngKernelsFor(level);
    // The sizes straddle 16-byte blocks (15, 16, 17) and zlib's NMAX of 5552. NMAX is the longest
    // run that zlib sums before a modulo so that 32-bit sums cannot overflow.
    for (size_t n : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), size_t(5551), size_t(5552),
                     size_t(5553), size_t(65536 + 7), size_t(16 * 4096 * 2 + 5)}) {
      for (bool all_ff : {false, true}) {
        Bytes data = RandomBytes(rng, n);
        // The fill also covers the slack bytes, but only n bytes are summed.
        if (all_ff) std::fill(data.begin(), data.end(), 0xFF);
        // 1 is Adler-32's initial value. 0xFFF0FFF0 sets both halves to 65520, the largest reduced
        // value. The third start is a random valid pair.
        for (uint32_t start : {1u, 0xFFF0FFF0u, uint32_t(rng() % 65521) << 16 | uint32_t(rng() % 65521)}) {
          const uint32_t expected = uint32_t(adler32(start, data.data(), uInt(n)));
          ASSERT_EQ(k.Adler32(start, data.data(), n), expected) << "n " << n << " start " << start;
        }
      }
    }
  }
}

// The reference itself, on hand-worked rows: what Sub, Up, Average and Paeth undo.
TEST(PngKernels, ScalarUnfilterUndoesEachFilter) {
  const TPngKernels& k = PngKernelsFor(TSimdLevel::Scalar);
  // bpp is 3. The first three bytes have no left neighbour, so they count left and upper-left as
  // 0. For example, Paeth on byte 4 has left 22, above 250 and upper-left 20. p is 252, and the
  // distances 230, 2 and 232 pick 250, so 5 + 250 gives 255.
  const Bytes prior = {10, 20, 30, 40, 250, 60};
  struct {
    uint8_t Filter;
    Bytes Row, Expected;
  } cases[] = {
      {1, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 5, 7, 9}},                 // + left
      {2, {1, 2, 3, 4, 10, 6}, {11, 22, 33, 44, 4, 66}},          // + above, wrapping
      {3, {1, 2, 3, 4, 5, 6}, {6, 12, 18, 27, 136, 45}},           // + (left + above) / 2
      {4, {1, 2, 3, 4, 5, 6}, {11, 22, 33, 44, 255, 66}},          // + nearest of left, above, upper-left
  };
  for (auto& c : cases) {
    Bytes row = c.Row;
    ASSERT_TRUE(UnfilterRow(k, c.Filter, row.data(), prior.data(), row.size(), 3));
    EXPECT_EQ(row, c.Expected) << "filter " << int(c.Filter);
  }
  Bytes row = {1};
  // Filter types above 4 make UnfilterRow return false.
  EXPECT_FALSE(UnfilterRow(k, 5, row.data(), prior.data(), 1, 1));
}

}  // namespace
