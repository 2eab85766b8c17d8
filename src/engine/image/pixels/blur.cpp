/*
 * Blurs a rectangle of a picture, or of a plane of single bytes, in place with either a separable
 * Gaussian or repeated 3 x 3 rounds. BlurPixels and BlurPlane clip or check the rectangle, turn
 * ByVectorLevel into a concrete kernel by the active SIMD level, and pass the work to Gaussian,
 * Box3x3 or Box3x3Round. The Gaussian takes per-thread working memory from GaussianWorkFor, where
 * the weights are rebuilt only when passes changes. It picks one set of portable, SSE2 or AVX2
 * kernels and runs a horizontal pass into float rows, then a vertical pass that rounds back to
 * bytes, and finally gives back oversized buffers. When the rectangle's colour bytes are all zero,
 * only alpha is gathered into a plane and blurred through the single-channel path that BlurPlane
 * also uses.
 */
#include "engine/image/pixels/blur.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "engine/image/pixels/blur_variants.h"
#include "engine/image/pixels/pixel_errors.h"
#include "engine/image/pixels/vector_level.h"
#include "rtl/simd_target.h"
#include "rtl/cpu_features.h"

namespace {

bool UseSse2() {
#if RD_SIMD_X86
  return ActiveSimdLevel() >= TSimdLevel::Sse2;
#else
  return false;
#endif
}

bool UseAvx2() {
#if RD_SIMD_X86
  return ActiveSimdLevel() >= TSimdLevel::Avx2;
#else
  return false;
#endif
}

// The variants one blur runs, chosen once for all its rows.
struct TGaussianKernels {
  void (*Row)(const float* ext, float* out, int32_t count, const float* weights, int32_t radius);
  void (*RowsSingle)(const TByteRows& from, const TFloatRows& to, const TGaussianTaps& taps);
  void (*Columns)(const TColumnPass& pass, const TGaussianTaps& taps);
};

// The four-channel row has no AVX2 variant, so the SSE2 row serves both vector levels. The other
// two functions follow the highest level ActiveSimdLevel allows.
TGaussianKernels GaussianKernels() {
#if RD_SIMD_X86
  if (UseAvx2()) return {GaussianRowSse2, GaussianRowsSingleAvx2, GaussianColumnsAvx2};
  if (UseSse2()) return {GaussianRowSse2, GaussianRowsSingleSse2, GaussianColumnsSse2};
#endif
  return {GaussianRowPortable, GaussianRowsSinglePortable, GaussianColumnsPortable};
}

struct TRect {
  int32_t Left, Top, Width, Height;
};

// At least n elements of `v`, grown only: a blur of another size between
// two shadows does not clear the memory again.
template <class T>
T* AtLeast(std::vector<T>& v, size_t n) {
  if (v.size() < n) v.resize(n);
  return v.data();
}

// The Gaussian's working memory, kept per thread between blurs so that
// repeated shadows of a paint do not allocate; what a very large blur took
// is given back afterwards.
struct TGaussianWork {
  int32_t Passes = 0;  // the weights' passes (0: none yet)
  std::vector<float> Weights;
  std::vector<float> BlurredRows;
  std::vector<float> Ext;
  std::vector<const float*> TapRows;  // the vertical pass's rows for one output row
  std::vector<uint8_t> Channel;  // the alpha of 32-bit pixels gathered into a plane

  // Radius is one less than the weight count, because GaussianWeights returns the centre plus one
  // weight per step outward.
  TGaussianTaps Taps() const { return {Weights.data(), int32_t(Weights.size()) - 1}; }

  // The vertical pass reads whole vectors: up to 8 floats beyond a row's last value.
  float* BlurredRowsFor(size_t row_floats, int32_t height) {
    return AtLeast(BlurredRows, row_floats * size_t(height) + 8);
  }

  TColumnPass ColumnPass(size_t row_floats, int32_t count, int32_t height, uint8_t* out, ptrdiff_t out_stride) {
    // TapRows needs 2 * radius + 1 pointers. With Weights.size() = radius + 1 that is 2 * size -
    // 1, for example 5 for radius 2.
    return {BlurredRows.data(), row_floats, count, height, out, out_stride, AtLeast(TapRows, Weights.size() * 2 - 1)};
  }

  // The limit is 1 << 20 elements: 4 MiB of floats for BlurredRows and 1 MiB for Channel. Ext,
  // TapRows and Weights are kept whatever their size.
  static constexpr size_t kKept = size_t(1) << 20;
  void TrimLarge() {
    // Swapping with an empty vector releases the capacity, which resize or clear would keep.
    if (BlurredRows.capacity() > kKept) std::vector<float>().swap(BlurredRows);
    if (Channel.capacity() > kKept) std::vector<uint8_t>().swap(Channel);
  }
};

// True when blue, green and red are 0 all over the rectangle: a shadow's
// shape is black. Blurred, zeros stay zeros, so only alpha needs the work.
bool ColourlessRect(const TPixelView& pixels, const TRect& r) {
  // Returns at the first pixel with any of bytes 0 to 2 nonzero, so the whole rectangle is read
  // only when it really is colourless.
  for (int32_t y = 0; y < r.Height; ++y) {
    const uint8_t* p = pixels.Row(r.Top + y) + 4 * size_t(r.Left);
    for (int32_t x = 0; x < r.Width; ++x, p += 4)
      if (p[0] | p[1] | p[2]) return false;
  }
  return true;
}

void GaussianAllChannels(const TPixelView& pixels, const TRect& r, TGaussianWork& work,
                         const TGaussianKernels& kernels) {
  const TGaussianTaps taps = work.Taps();
  const size_t row_floats = 4 * size_t(r.Width);
  float* rows = work.BlurredRowsFor(row_floats, r.Height);
  // Each row is enlarged by radius pixels on each side, at four floats per pixel.
  float* ext = AtLeast(work.Ext, 4 * (size_t(r.Width) + 2 * size_t(taps.Radius)));
  for (int32_t y = 0; y < r.Height; ++y) {
    const uint8_t* row = pixels.Row(r.Top + y) + 4 * size_t(r.Left);
    // Clamping k to 0 .. width - 1 fills the border with edge copies. For width 3 and radius 2 the
    // row becomes p0 p0 p0 p1 p2 p2 p2.
    for (int32_t k = -taps.Radius; k < r.Width + taps.Radius; ++k) {
      const uint8_t* p = row + 4 * size_t(std::clamp(k, 0, r.Width - 1));
      for (int c = 0; c < 4; ++c) ext[4 * size_t(k + taps.Radius) + size_t(c)] = float(p[c]);
    }
    // ext is passed pointing at the first real pixel so that the row kernel can reach radius
    // pixels back from it.
    kernels.Row(ext + 4 * size_t(taps.Radius), rows + row_floats * size_t(y), r.Width, taps.Weights,
                taps.Radius);
  }
  // The vertical pass treats the interleaved channels as one run of 4 * width floats, so Count is
  // row_floats. Its bytes go straight back into the picture at the rectangle's origin, using the
  // picture's stride.
  kernels.Columns(
      work.ColumnPass(row_floats, int32_t(row_floats), r.Height, pixels.Row(r.Top) + 4 * size_t(r.Left), pixels.Stride),
      taps);
}

// One channel of single bytes, blurred into `out` (which may be `from`
// itself): the same sums in the same order as GaussianAllChannels gives
// each channel, so the same bits. Rows are padded to whole vectors (the
// padding repeats the edge and is dropped).
void GaussianOneChannel(const TByteRows& from, uint8_t* out, ptrdiff_t out_stride, TGaussianWork& work,
                        const TGaussianKernels& kernels) {
  const TGaussianTaps taps = work.Taps();
  // Rounded up to a multiple of 8 for the vector passes. Width 13 gives 16 floats; the last 3 are
  // blurred from edge copies and never written out.
  const size_t row_floats = (size_t(from.Width) + 7) & ~size_t(7);
  float* rows = work.BlurredRowsFor(row_floats, from.Height);
  // Room for the ring of kExtRows enlarged rows that the vector row passes rotate through.
  float* ext = AtLeast(work.Ext, kExtRows * (row_floats + 2 * size_t(taps.Radius)));
  // The whole horizontal pass reads the source before the vertical pass writes any byte, which is
  // why out may be the source itself.
  kernels.RowsSingle(from, {rows, row_floats, ext}, taps);
  kernels.Columns(work.ColumnPass(row_floats, from.Width, from.Height, out, out_stride), taps);
}

// The alpha of 32-bit pixels, gathered into a plane, blurred there and put back.
void GaussianAlpha(const TPixelView& pixels, const TRect& r, TGaussianWork& work, const TGaussianKernels& kernels) {
  const size_t width = size_t(r.Width);
  // The plane is packed at width bytes per row, so width is also its stride.
  uint8_t* plane = AtLeast(work.Channel, width * size_t(r.Height));
  for (int32_t y = 0; y < r.Height; ++y) {
    const uint8_t* p = pixels.Row(r.Top + y) + 4 * size_t(r.Left) + 3;
    // Byte 3 of each 4-byte pixel is alpha. The colour bytes, all 0 here, are not touched.
    for (size_t x = 0; x < width; ++x) plane[width * size_t(y) + x] = p[4 * x];
  }
  GaussianOneChannel({plane, ptrdiff_t(width), r.Width, r.Height}, plane, ptrdiff_t(width), work, kernels);
  for (int32_t y = 0; y < r.Height; ++y) {
    uint8_t* p = pixels.Row(r.Top + y) + 4 * size_t(r.Left) + 3;
    for (size_t x = 0; x < width; ++x) p[4 * x] = plane[width * size_t(y) + x];
  }
}

// The thread's working memory, its weights made for `passes`.
TGaussianWork& GaussianWorkFor(int32_t passes) {
  // There is one instance per thread. Passes starts at 0, a value that neither BlurPixels nor
  // BlurPlane lets reach this call, so the first call on a thread always builds the weights.
  thread_local TGaussianWork work;
  if (work.Passes != passes) {
    work.Weights = GaussianWeights(passes);
    work.Passes = passes;
  }
  return work;
}

void Gaussian(const TPixelView& pixels, const TRect& r, int32_t passes) {
  TGaussianWork& work = GaussianWorkFor(passes);
  const TGaussianKernels kernels = GaussianKernels();
  // A black shape blurs to the same bytes through its alpha alone, which is one channel of four.
  if (ColourlessRect(pixels, r))
    GaussianAlpha(pixels, r, work, kernels);
  else
    GaussianAllChannels(pixels, r, work, kernels);
  // Trimming after every blur keeps a single very large rectangle from holding its buffers for the
  // rest of the thread's life.
  work.TrimLarge();
}

// One round of the 3 x 3 kernel over one channel: `at(x, y)` is the byte of
// pixel (x, y) of the rectangle.
template <class At>
void Box3x3Round(int32_t width, int32_t height, At at) {
  // Works in place, row by row. The up and left neighbours read here are therefore already this
  // round's results. Clamping up, down, l and r repeats the edge pixel outside the rectangle.
  for (int32_t y = 0; y < height; ++y) {
    const int32_t up = std::max(y - 1, 0), down = std::min(y + 1, height - 1);
    for (int32_t x = 0; x < width; ++x) {
      const int32_t l = std::max(x - 1, 0), r = std::min(x + 1, width - 1);
      // Each corner is halved on its own before the sum; the weights add up to 8 before the shift.
      // A flat 8 gives 4 + 8 + 4 + 8 + 16 + 8 + 4 + 8 + 4 = 64, and 64 >> 3 = 8. All 255 gives
      // 2038, whose >> 3 of 254 fits the byte.
      const int v = at(l, up) / 2 + at(x, up) + at(r, up) / 2 + at(l, y) + 2 * at(x, y) + at(r, y) +
                    at(l, down) / 2 + at(x, down) + at(r, down) / 2;
      at(x, y) = uint8_t(v >> 3);
    }
  }
}

void Box3x3(const TPixelView& pixels, const TAlphaPlane& alpha, const TRect& r, int32_t rounds) {
  // Every layout other than Bgra32 is walked as 3-byte pixels; BlurPixels lets only Bgr24 through
  // to here.
  const size_t bytes = pixels.Layout == TPixelLayout::Bgra32 ? 4 : 3;
  for (int32_t n = 0; n < rounds; ++n) {
    for (size_t c = 0; c < bytes; ++c)
      Box3x3Round(r.Width, r.Height, [&](int32_t x, int32_t y) -> uint8_t& {
        return pixels.Row(r.Top + y)[bytes * size_t(r.Left + x) + c];
      });
    // Only 24-bit pixels use the separate alpha plane. 32-bit pixels blur their alpha as their
    // fourth byte in the loop above.
    if (alpha && bytes == 3)
      Box3x3Round(r.Width, r.Height,
                  [&](int32_t x, int32_t y) -> uint8_t& { return alpha.Row(r.Top + y)[r.Left + x]; });
  }
}

}  // namespace

std::vector<float> GaussianWeights(int32_t passes) {
  passes = std::clamp(passes, -kMaxBlurPasses, kMaxBlurPasses);
  // Sigma is half of |passes|: passes 2 gives sigma 1 and, being positive, radius 2.
  const double sigma = std::clamp(std::abs(passes) / 2.0, 0.1, 250.0);
  const auto weight = [&](int32_t j) { return std::exp(-double(j) * j / (2 * sigma * sigma)); };
  const auto sum_to = [&](int32_t radius) {
    double sum = 0;
    for (int32_t j = 1; j <= radius; ++j) sum += weight(j);
    return sum;
  };
  int32_t radius = passes;
  // For passes -2 (sigma 1) the search starts at radius 2. The last weight against the sum scales
  // to about 14 of 255 at radius 2, about 1 at radius 3 and 0 at radius 4, so radius 3 is used.
  if (passes < 0) {
    radius = int32_t(std::lround(sigma + 1));
    while (std::lround(weight(radius) / (2 * sum_to(radius) + 1) * 255) != 0) ++radius;
    // The loop stops on the first radius whose weight rounds to 0, so the radius before it is
    // taken, and never less than 1.
    radius = std::max(radius - 1, 1);
  }
  // Normalising so that centre + 2 * sides is 1. Since weight(0) is 1, the centre weight is 1 /
  // total.
  const double total = 2 * sum_to(radius) + 1;
  std::vector<float> weights(size_t(radius) + 1);
  weights[0] = float(1 / total);
  for (int32_t j = 1; j <= radius; ++j) weights[size_t(j)] = float(weight(j) / total);
  return weights;
}

void BlurPixels(const TPixelView& pixels, const TAlphaPlane& alpha, int32_t left, int32_t top, int32_t width,
                int32_t height, int32_t passes, TBlurKernel kernel) {
  if (!pixels.Bits) RaisePixelError(TPixelError::InvalidImageData);
  // The sums are 64-bit so that a large left plus width cannot overflow. A width or height of 0
  // stands for the picture's own.
  const int64_t right = int64_t(left) + (width == 0 ? pixels.Width : width);
  const int64_t bottom = int64_t(top) + (height == 0 ? pixels.Height : height);
  // A negative origin moves to 0 while the far edge stays put. Left -10 with width 30 on a
  // 100-wide picture gives Left 0 and Width 20. Left 120 gives 100 - 120 < 0, clamped to 0, which
  // raises InvalidRectangle.
  TRect r{std::max(left, 0), std::max(top, 0), 0, 0};
  r.Width = int32_t(std::clamp<int64_t>(std::min<int64_t>(right, pixels.Width) - r.Left, 0, pixels.Width));
  r.Height = int32_t(std::clamp<int64_t>(std::min<int64_t>(bottom, pixels.Height) - r.Top, 0, pixels.Height));
  if (r.Width == 0 || r.Height == 0) RaisePixelError(TPixelError::InvalidRectangle);
  // Zero passes still checks the pixels and the rectangle before returning.
  if (passes == 0) return;
  passes = std::clamp(passes, -kMaxBlurPasses, kMaxBlurPasses);
  if (kernel == TBlurKernel::ByVectorLevel) kernel = UseSse2() ? TBlurKernel::Gaussian : TBlurKernel::Box3x3;
  // A bad_alloc from growing the work buffers is reported as NotEnoughMemory.
  try {
    if (kernel == TBlurKernel::Gaussian) {
      if (pixels.Layout != TPixelLayout::Bgra32) RaisePixelError(TPixelError::Must32Bit);
      Gaussian(pixels, r, passes);
    } else {
      if (pixels.Layout != TPixelLayout::Bgra32 && pixels.Layout != TPixelLayout::Bgr24)
        RaisePixelError(TPixelError::FormatNotSupported);
      Box3x3(pixels, alpha, r, std::abs(passes));
    }
  } catch (const std::bad_alloc&) {
    RaisePixelError(TPixelError::NotEnoughMemory);
  }
}

TBlurKernel ProcessorBlurKernel() {
  // The level is compared for equality with the SSE and SSE2 bits combined.
  return ProcessorVectorLevel() == (kVectorLevelSse | kVectorLevelSse2) ? TBlurKernel::Gaussian : TBlurKernel::Box3x3;
}

void BlurPlane(const TAlphaPlane& plane, int32_t left, int32_t top, int32_t width, int32_t height, int32_t passes,
               TBlurKernel kernel) {
  // Unlike BlurPixels, this function does not clip the rectangle; it must lie inside the plane.
  if (width <= 0 || height <= 0 || passes == 0) return;
  passes = std::clamp(passes, -kMaxBlurPasses, kMaxBlurPasses);
  uint8_t* origin = plane.Row(top) + left;
  if (kernel == TBlurKernel::ByVectorLevel) kernel = UseSse2() ? TBlurKernel::Gaussian : TBlurKernel::Box3x3;
  if (kernel == TBlurKernel::Box3x3) {
    // The box rounds run directly on the plane through its stride, |passes| times.
    for (int32_t n = 0; n < std::abs(passes); ++n)
      Box3x3Round(width, height,
                  [&](int32_t x, int32_t y) -> uint8_t& { return origin[ptrdiff_t(y) * plane.Stride + x]; });
    return;
  }
  TGaussianWork& work = GaussianWorkFor(passes);
  // Source and destination are the same rectangle. This works because GaussianOneChannel finishes
  // reading before it writes.
  GaussianOneChannel({origin, plane.Stride, width, height}, origin, plane.Stride, work, GaussianKernels());
  work.TrimLarge();
}

// The sums follow a fixed order: the centre first, then for each j the pair is added before its
// multiply. The vector variants follow the same order and so produce identical floats.
void GaussianRowPortable(const float* ext, float* out, int32_t count, const float* weights, int32_t radius) {
  for (int32_t x = 0; x < count; ++x)
    for (int c = 0; c < 4; ++c) {
      const float* p = ext + 4 * ptrdiff_t(x) + c;
      float acc = p[0] * weights[0];
      // Neighbour j of a channel is 4 j floats away, because the pixels interleave four channels.
      for (int32_t j = 1; j <= radius; ++j) acc = acc + (p[-4 * ptrdiff_t(j)] + p[4 * ptrdiff_t(j)]) * weights[j];
      out[4 * ptrdiff_t(x) + c] = acc;
    }
}

void GaussianRowsSinglePortable(const TByteRows& from, const TFloatRows& to, const TGaussianTaps& taps) {
  const int32_t radius = taps.Radius;
  for (int32_t y = 0; y < from.Height; ++y) {
    const uint8_t* row = from.First + ptrdiff_t(y) * from.Stride;
    // Without a lag, this pass uses only the first enlarged row of Ext and refills it for each
    // source row.
    FillRowEdges(row, from.Width, to.Ext, to.RowFloats + 2 * size_t(radius), radius);
    for (int32_t x = 0; x < from.Width; ++x) to.Ext[radius + x] = float(row[x]);
    float* out = to.Rows + to.RowFloats * size_t(y);
    // All RowFloats outputs are computed. The padding outputs read the right edge copies that
    // FillRowEdges wrote up to RowFloats + 2 radius.
    for (size_t x = 0; x < to.RowFloats; ++x) {
      const float* p = to.Ext + radius + x;
      float acc = p[0] * taps.Weights[0];
      for (int32_t j = 1; j <= radius; ++j) acc = acc + (p[-j] + p[j]) * taps.Weights[j];
      out[x] = acc;
    }
  }
}

void GaussianColumnsPortable(const TColumnPass& pass, const TGaussianTaps& taps) {
  for (int32_t y = 0; y < pass.Height; ++y) {
    ColumnTaps(pass, y, taps.Radius, pass.TapRows);
    uint8_t* out = pass.Out + ptrdiff_t(y) * pass.OutStride;
    for (int32_t n = 0; n < pass.Count; ++n) {
      float acc = pass.TapRows[0][n] * taps.Weights[0];
      for (int32_t j = 1; j <= taps.Radius; ++j)
        acc = acc + (pass.TapRows[2 * j - 1][n] + pass.TapRows[2 * j][n]) * taps.Weights[j];
      // Adding 0.5 and then truncating rounds halves up for non-negative sums, so 127.5 becomes
      // 128, as in the vector cvtt path. The clamp matches the vector variants' saturating packs.
      const int32_t v = int32_t(acc + 0.5f);
      out[n] = uint8_t(std::clamp(v, 0, 255));
    }
  }
}
