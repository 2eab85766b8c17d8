/*
 * Holds the scalar versions of the PNG kernels, gathers them into the table that each wider table
 * starts from, picks a table for a SIMD level and unfilters one row by filter type and bytes per
 * pixel. PngKernelsFor tries the SSE4.1, SSSE3 and SSE2 tables in turn, each only when the level
 * reaches it and the table exists, and ends at the scalar one. UnfilterRow sends Sub and Average
 * for 3- and 4-byte pixels, Paeth for 3, 4, 6 and 8, and Up for every width through the chosen
 * table; the other widths run the loops in this file.
 */
#include "engine/image/png/png_kernels.h"

#include <cstdlib>

#include "engine/image/png/png_format.h"

namespace png_kernels_detail {

void UnfilterSubScalar(uint8_t* row, size_t row_bytes, int bpp, size_t start) {
  // Starts at the larger of start and bpp: the first bpp bytes have a zero left neighbour, so Sub
  // leaves them as they are, and a wide variant passes the byte where its vectors stopped.
  for (size_t i = start < size_t(bpp) ? size_t(bpp) : start; i < row_bytes; ++i) row[i] = uint8_t(row[i] + row[i - bpp]);
}

void UnfilterAverageScalar(uint8_t* row, const uint8_t* prior, size_t row_bytes, int bpp, size_t start) {
  size_t i = start;
  // Left of the first pixel counts as 0, so only half of the byte above is added: a filtered 10
  // over a prior 7 gives 10 + 3 = 13.
  for (; i < size_t(bpp) && i < row_bytes; ++i) row[i] = uint8_t(row[i] + (prior[i] >> 1));
  // The sum is taken in int before halving, so 200 + 100 gives 150 rather than wrapping in 8 bits
  // first.
  for (; i < row_bytes; ++i) row[i] = uint8_t(row[i] + ((row[i - bpp] + prior[i]) >> 1));
}

// Paeth predictor: of left (a), above (b) and upper-left (c), the one nearest
// to a + b - c, ties going to a, then b.
static inline uint8_t PaethPredict(int a, int b, int c) {
  // With p = a + b - c, pa = |p - a| = |b - c|, pb = |p - b| = |a - c| and pc = |p - c|. For a=10,
  // b=20, c=15: pa=5, pb=5, pc=0, so c wins.
  const int pa = std::abs(b - c);
  const int pb = std::abs(a - c);
  const int pc = std::abs(a + b - 2 * c);
  if (pa <= pb && pa <= pc) return uint8_t(a);
  return uint8_t(pb <= pc ? b : c);
}

void UnfilterPaethScalar(uint8_t* row, const uint8_t* prior, size_t row_bytes, int bpp, size_t start) {
  size_t i = start;
  // With a and c both 0 the predictor always yields b (pa = |b|, pb = 0, pc = |b|), so the first
  // pixel just adds the byte above.
  for (; i < size_t(bpp) && i < row_bytes; ++i) row[i] = uint8_t(row[i] + prior[i]);
  for (; i < row_bytes; ++i) row[i] = uint8_t(row[i] + PaethPredict(row[i - bpp], prior[i], prior[i - bpp]));
}

// Average and Paeth for 1 and 2 bytes per pixel keep the pixels to the left
// in registers: read back from the row just written, each byte would wait
// for the store of the one before it.
template <int Bpp>
void UnfilterAverageNarrow(uint8_t* row, const uint8_t* prior, size_t row_bytes) {
  // Each lane k carries its channel's last output; starting at 0 stands for the missing pixel left
  // of the row.
  unsigned a[Bpp] = {};
  size_t i = 0;
  for (; i + Bpp <= row_bytes; i += Bpp)
    for (int k = 0; k < Bpp; ++k) {
      a[k] = uint8_t(row[i + k] + ((a[k] + prior[i + k]) >> 1));
      row[i + k] = uint8_t(a[k]);
    }
}

template <int Bpp>
void UnfilterPaethNarrow(uint8_t* row, const uint8_t* prior, size_t row_bytes) {
  // After each pixel c takes the current above byte, which becomes the next pixel's upper-left.
  int a[Bpp] = {}, c[Bpp] = {};
  for (size_t i = 0; i + Bpp <= row_bytes; i += Bpp)
    for (int k = 0; k < Bpp; ++k) {
      const int b = prior[i + k];
      const int pa = std::abs(b - c[k]), pb = std::abs(a[k] - c[k]), pc = std::abs(a[k] + b - 2 * c[k]);
      const int predicted = pa <= pb && pa <= pc ? a[k] : pb <= pc ? b : c[k];
      a[k] = uint8_t(row[i + k] + predicted);
      row[i + k] = uint8_t(a[k]);
      c[k] = b;
    }
}

uint32_t Adler32Scalar(uint32_t adler, const uint8_t* data, size_t n) {
  uint32_t s1 = adler & 0xFFFF, s2 = adler >> 16;
  while (n > 0) {
    // At most kAdlerRun bytes go in before reducing, so s2 cannot overflow 32 bits; the modulo
    // then runs once per run rather than once per byte.
    size_t run = n < kAdlerRun ? n : kAdlerRun;
    n -= run;
    for (; run > 0; --run) {
      s1 += *data++;
      s2 += s1;
    }
    s1 %= kAdlerBase;
    s2 %= kAdlerBase;
  }
  // s2 goes in the high half, s1 in the low: from 1, the single byte 97 gives s1 = 98, s2 = 98, so
  // 0x00620062.
  return s2 << 16 | s1;
}

}  // namespace png_kernels_detail

using namespace png_kernels_detail;

namespace {

// The wrappers fix bpp and match TUnfilterKernel; Sub ignores prior.
void Sub3(uint8_t* row, const uint8_t*, size_t n) { UnfilterSubScalar(row, n, 3, 0); }
void Sub4(uint8_t* row, const uint8_t*, size_t n) { UnfilterSubScalar(row, n, 4, 0); }
void Average3(uint8_t* row, const uint8_t* prior, size_t n) { UnfilterAverageScalar(row, prior, n, 3, 0); }
void Average4(uint8_t* row, const uint8_t* prior, size_t n) { UnfilterAverageScalar(row, prior, n, 4, 0); }
void Paeth3(uint8_t* row, const uint8_t* prior, size_t n) { UnfilterPaethScalar(row, prior, n, 3, 0); }
void Paeth4(uint8_t* row, const uint8_t* prior, size_t n) { UnfilterPaethScalar(row, prior, n, 4, 0); }
void Paeth6(uint8_t* row, const uint8_t* prior, size_t n) { UnfilterPaethScalar(row, prior, n, 6, 0); }
void Paeth8(uint8_t* row, const uint8_t* prior, size_t n) { UnfilterPaethScalar(row, prior, n, 8, 0); }
void Up(uint8_t* row, const uint8_t* prior, size_t n) {
  for (size_t i = 0; i < n; ++i) row[i] = uint8_t(row[i] + prior[i]);
}

// The first bpp bytes are copied as they are; after that the difference wraps, so 5 - 250 stores
// 11.
void FilterSub(const uint8_t* row, uint8_t* out, size_t n, int bpp) {
  for (size_t i = 0; i < n && i < size_t(bpp); ++i) out[i] = row[i];
  for (size_t i = bpp; i < n; ++i) out[i] = uint8_t(row[i] - row[i - bpp]);
}

void SwapRgb(const uint8_t* src, uint8_t* dst, size_t pixels) {
  for (size_t i = 0; i < pixels; ++i, src += 3, dst += 3) {
    // All three bytes are read before any write, so src and dst may be the same buffer.
    const uint8_t r = src[0], g = src[1], b = src[2];
    dst[0] = b;
    dst[1] = g;
    dst[2] = r;
  }
}

void SwapRgba(const uint8_t* src, uint8_t* dst, size_t pixels) {
  for (size_t i = 0; i < pixels; ++i, src += 4, dst += 4) {
    const uint8_t r = src[0], g = src[1], b = src[2], a = src[3];
    dst[0] = b;
    dst[1] = g;
    dst[2] = r;
    dst[3] = a;
  }
}

void SplitRgba(const uint8_t* src, uint8_t* bgr, uint8_t* alpha, size_t pixels) {
  for (size_t i = 0; i < pixels; ++i, src += 4, bgr += 3) {
    bgr[0] = src[2];
    bgr[1] = src[1];
    bgr[2] = src[0];
    alpha[i] = src[3];
  }
}

void JoinBgrAlpha(const uint8_t* bgr, const uint8_t* alpha, uint8_t* dst, size_t pixels) {
  for (size_t i = 0; i < pixels; ++i, bgr += 3, dst += 4) {
    dst[0] = bgr[2];
    dst[1] = bgr[1];
    dst[2] = bgr[0];
    dst[3] = alpha[i];
  }
}

void SplitGreyAlpha(const uint8_t* src, uint8_t* grey, uint8_t* alpha, size_t pixels) {
  for (size_t i = 0; i < pixels; ++i) {
    grey[i] = src[2 * i];
    alpha[i] = src[2 * i + 1];
  }
}

// Aggregate initialisation is positional, so this order must follow the fields of TPngKernels.
const TPngKernels kScalar = {Sub3, Sub4, Average3, Average4, Paeth3, Paeth4, Paeth6, Paeth8, Up, FilterSub,
                             SwapRgb, SwapRgba, SplitRgba, JoinBgrAlpha, SplitGreyAlpha, Adler32Scalar};

}  // namespace

const TPngKernels& png_kernels_detail::ScalarKernels() { return kScalar; }

const TPngKernels& PngKernelsFor(TSimdLevel level) {
  // A variant getter returns null when its table is not built, so the search falls to the next
  // lower level.
  if (level >= TSimdLevel::Sse41) {
    if (const TPngKernels* k = Sse41Kernels()) return *k;
  }
  if (level >= TSimdLevel::Ssse3) {
    if (const TPngKernels* k = Ssse3Kernels()) return *k;
  }
  if (level >= TSimdLevel::Sse2) {
    if (const TPngKernels* k = Sse2Kernels()) return *k;
  }
  return kScalar;
}

bool UnfilterRow(const TPngKernels& kernels, uint8_t filter, uint8_t* row, const uint8_t* prior,
                 size_t row_bytes, int bpp) {
  switch (filter) {
    case uint8_t(TPngFilter::None):
      return true;
    case uint8_t(TPngFilter::Sub):
      if (bpp == 3) kernels.Sub3(row, prior, row_bytes);
      else if (bpp == 4) kernels.Sub4(row, prior, row_bytes);
      else UnfilterSubScalar(row, row_bytes, bpp, 0);
      return true;
    case uint8_t(TPngFilter::Up):
      kernels.Up(row, prior, row_bytes);
      return true;
    case uint8_t(TPngFilter::Average):
      if (bpp == 3) kernels.Average3(row, prior, row_bytes);
      else if (bpp == 4) kernels.Average4(row, prior, row_bytes);
      else if (bpp == 1) UnfilterAverageNarrow<1>(row, prior, row_bytes);
      else if (bpp == 2) UnfilterAverageNarrow<2>(row, prior, row_bytes);
      else UnfilterAverageScalar(row, prior, row_bytes, bpp, 0);
      return true;
    case uint8_t(TPngFilter::Paeth):
      if (bpp == 3) kernels.Paeth3(row, prior, row_bytes);
      else if (bpp == 4) kernels.Paeth4(row, prior, row_bytes);
      else if (bpp == 1) UnfilterPaethNarrow<1>(row, prior, row_bytes);
      else if (bpp == 2) UnfilterPaethNarrow<2>(row, prior, row_bytes);
      else if (bpp == 6) kernels.Paeth6(row, prior, row_bytes);
      else if (bpp == 8) kernels.Paeth8(row, prior, row_bytes);
      else UnfilterPaethScalar(row, prior, row_bytes, bpp, 0);
      return true;
    // An unknown filter byte leaves the row untouched and reports false; the caller decides what
    // to do.
    default:
      return false;
  }
}
