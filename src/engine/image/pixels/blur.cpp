#include "engine/image/pixels/blur.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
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

void GaussianRow(const float* ext, float* out, int32_t count, const float* weights, int32_t radius) {
#if RD_SIMD_X86
  if (UseSse2()) return GaussianRowSse2(ext, out, count, weights, radius);
#endif
  GaussianRowPortable(ext, out, count, weights, radius);
}

bool UseAvx2() {
#if RD_SIMD_X86
  return ActiveSimdLevel() >= TSimdLevel::Avx2;
#else
  return false;
#endif
}

void GaussianRowSingle(const float* ext, float* out, int32_t count, const float* weights, int32_t radius) {
#if RD_SIMD_X86
  if (UseAvx2()) return GaussianRowSingleAvx2(ext, out, count, weights, radius);
  if (UseSse2()) return GaussianRowSingleSse2(ext, out, count, weights, radius);
#endif
  GaussianRowSinglePortable(ext, out, count, weights, radius);
}

void GaussianColumn(const float* const* taps, uint8_t* out, int32_t floats, const float* weights, int32_t radius) {
#if RD_SIMD_X86
  if (UseAvx2()) return GaussianColumnAvx2(taps, out, floats, weights, radius);
  if (UseSse2()) return GaussianColumnSse2(taps, out, floats, weights, radius);
#endif
  GaussianColumnPortable(taps, out, floats, weights, radius);
}

void WidenBytes(const uint8_t* from, float* to, int32_t count) {
#if RD_SIMD_X86
  if (UseSse2()) return WidenBytesSse2(from, to, count);
#endif
  WidenBytesPortable(from, to, count);
}

struct TRect {
  int32_t Left, Top, Width, Height;
};

// The Gaussian's working memory, kept per thread between blurs so that
// repeated shadows of a paint do not allocate; what a very large blur took
// is given back afterwards.
struct TGaussianWork {
  int32_t Passes = 0;  // the weights' passes (0: none yet)
  std::vector<float> Weights;
  std::vector<float> BlurredRows;
  std::vector<float> Ext;
  std::vector<const float*> Taps;
  std::vector<uint8_t> AlphaRow;

  static constexpr size_t kKeptFloats = size_t(1) << 20;
  void TrimLarge() {
    if (BlurredRows.capacity() > kKeptFloats) std::vector<float>().swap(BlurredRows);
  }
};

// True when blue, green and red are 0 all over the rectangle: a shadow's
// shape is black. Blurred, zeros stay zeros, so only alpha needs the work.
bool ColourlessRect(const TPixelView& pixels, const TRect& r) {
  for (int32_t y = 0; y < r.Height; ++y) {
    const uint8_t* p = pixels.Row(r.Top + y) + 4 * size_t(r.Left);
    for (int32_t x = 0; x < r.Width; ++x, p += 4)
      if (p[0] | p[1] | p[2]) return false;
  }
  return true;
}

// The vertical pass over the rows of blurred floats (`row_floats` apart):
// row y's bytes go to out(y), then done(y) runs.
template <class Out, class Done>
void GaussianColumns(TGaussianWork& work, const TRect& r, size_t row_floats, Out out, Done done) {
  const std::vector<float>& weights = work.Weights;
  const int32_t radius = int32_t(weights.size()) - 1;
  std::vector<const float*>& taps = work.Taps;
  taps.resize(2 * size_t(radius) + 1);
  const float* rows = work.BlurredRows.data();
  const auto row_at = [&](int32_t y) { return rows + row_floats * size_t(std::clamp(y, 0, r.Height - 1)); };
  for (int32_t y = 0; y < r.Height; ++y) {
    taps[0] = row_at(y);
    for (int32_t j = 1; j <= radius; ++j) {
      taps[2 * size_t(j) - 1] = row_at(y - j);
      taps[2 * size_t(j)] = row_at(y + j);
    }
    GaussianColumn(taps.data(), out(y), int32_t(row_floats), weights.data(), radius);
    done(y);
  }
}

void GaussianAllChannels(const TPixelView& pixels, const TRect& r, TGaussianWork& work) {
  const std::vector<float>& weights = work.Weights;
  const int32_t radius = int32_t(weights.size()) - 1;
  const size_t row_floats = 4 * size_t(r.Width);
  std::vector<float>& ext = work.Ext;
  work.BlurredRows.resize(row_floats * size_t(r.Height));
  ext.resize(4 * (size_t(r.Width) + 2 * size_t(radius)));
  for (int32_t y = 0; y < r.Height; ++y) {
    const uint8_t* row = pixels.Row(r.Top + y) + 4 * size_t(r.Left);
    for (int32_t k = -radius; k < r.Width + radius; ++k) {
      const uint8_t* p = row + 4 * size_t(std::clamp(k, 0, r.Width - 1));
      for (int c = 0; c < 4; ++c) ext[4 * size_t(k + radius) + size_t(c)] = float(p[c]);
    }
    GaussianRow(ext.data() + 4 * size_t(radius), work.BlurredRows.data() + row_floats * size_t(y), r.Width,
                weights.data(), radius);
  }
  GaussianColumns(
      work, r, row_floats, [&](int32_t y) { return pixels.Row(r.Top + y) + 4 * size_t(r.Left); }, [](int32_t) {});
}

// The same sums in the same order as GaussianAllChannels gives the alpha
// channel, so the result is the same to the bit; rows are padded to whole
// vectors (the padding repeats the edge and is dropped). The channel is
// every kStep-th byte from `origin`, the rectangle's top-left one: the
// alpha of 32-bit pixels (4) or a plane of single bytes (1).
template <size_t kStep>
void GaussianOneChannel(uint8_t* origin, ptrdiff_t stride, const TRect& r, TGaussianWork& work) {
  const std::vector<float>& weights = work.Weights;
  const int32_t radius = int32_t(weights.size()) - 1;
  const size_t row_floats = (size_t(r.Width) + 3) & ~size_t(3);
  std::vector<float>& ext = work.Ext;
  work.BlurredRows.resize(row_floats * size_t(r.Height));
  ext.resize(row_floats + 2 * size_t(radius));
  work.AlphaRow.resize(row_floats);
  const size_t width = size_t(r.Width), edge = size_t(radius);
  for (int32_t y = 0; y < r.Height; ++y) {
    const uint8_t* row = origin + ptrdiff_t(y) * stride;
    float* e = ext.data();
    std::fill(e, e + edge, float(row[0]));
    if constexpr (kStep == 1) {
      WidenBytes(row, e + edge, r.Width);
    } else {
      for (size_t x = 0; x < width; ++x) e[edge + x] = float(row[kStep * x]);
    }
    std::fill(e + edge + width, e + ext.size(), float(row[kStep * (width - 1)]));
    GaussianRowSingle(e + radius, work.BlurredRows.data() + row_floats * size_t(y), int32_t(row_floats),
                      weights.data(), radius);
  }
  uint8_t* alpha = work.AlphaRow.data();
  GaussianColumns(
      work, r, row_floats, [&](int32_t) { return alpha; },
      [&](int32_t y) {
        uint8_t* row = origin + ptrdiff_t(y) * stride;
        if constexpr (kStep == 1) {
          std::memcpy(row, alpha, width);
        } else {
          for (size_t x = 0; x < width; ++x) row[kStep * x] = alpha[x];
        }
      });
}

// The thread's working memory, its weights made for `passes`.
TGaussianWork& GaussianWorkFor(int32_t passes) {
  thread_local TGaussianWork work;
  if (work.Passes != passes) {
    work.Weights = GaussianWeights(passes);
    work.Passes = passes;
  }
  return work;
}

void Gaussian(const TPixelView& pixels, const TRect& r, int32_t passes) {
  TGaussianWork& work = GaussianWorkFor(passes);
  if (ColourlessRect(pixels, r))
    GaussianOneChannel<4>(pixels.Row(r.Top) + 4 * size_t(r.Left) + 3, pixels.Stride, r, work);
  else
    GaussianAllChannels(pixels, r, work);
  work.TrimLarge();
}

// One round of the 3 x 3 kernel over one channel: `at(x, y)` is the byte of
// pixel (x, y) of the rectangle.
template <class At>
void Box3x3Round(int32_t width, int32_t height, At at) {
  for (int32_t y = 0; y < height; ++y) {
    const int32_t up = std::max(y - 1, 0), down = std::min(y + 1, height - 1);
    for (int32_t x = 0; x < width; ++x) {
      const int32_t l = std::max(x - 1, 0), r = std::min(x + 1, width - 1);
      const int v = at(l, up) / 2 + at(x, up) + at(r, up) / 2 + at(l, y) + 2 * at(x, y) + at(r, y) +
                    at(l, down) / 2 + at(x, down) + at(r, down) / 2;
      at(x, y) = uint8_t(v >> 3);
    }
  }
}

void Box3x3(const TPixelView& pixels, const TAlphaPlane& alpha, const TRect& r, int32_t rounds) {
  const size_t bytes = pixels.Layout == TPixelLayout::Bgra32 ? 4 : 3;
  for (int32_t n = 0; n < rounds; ++n) {
    for (size_t c = 0; c < bytes; ++c)
      Box3x3Round(r.Width, r.Height, [&](int32_t x, int32_t y) -> uint8_t& {
        return pixels.Row(r.Top + y)[bytes * size_t(r.Left + x) + c];
      });
    if (alpha && bytes == 3)
      Box3x3Round(r.Width, r.Height,
                  [&](int32_t x, int32_t y) -> uint8_t& { return alpha.Row(r.Top + y)[r.Left + x]; });
  }
}

}  // namespace

std::vector<float> GaussianWeights(int32_t passes) {
  passes = std::clamp(passes, -kMaxBlurPasses, kMaxBlurPasses);
  const double sigma = std::clamp(std::abs(passes) / 2.0, 0.1, 250.0);
  const auto weight = [&](int32_t j) { return std::exp(-double(j) * j / (2 * sigma * sigma)); };
  const auto sum_to = [&](int32_t radius) {
    double sum = 0;
    for (int32_t j = 1; j <= radius; ++j) sum += weight(j);
    return sum;
  };
  int32_t radius = passes;
  if (passes < 0) {
    radius = int32_t(std::lround(sigma + 1));
    while (std::lround(weight(radius) / (2 * sum_to(radius) + 1) * 255) != 0) ++radius;
    radius = std::max(radius - 1, 1);
  }
  const double total = 2 * sum_to(radius) + 1;
  std::vector<float> weights(size_t(radius) + 1);
  weights[0] = float(1 / total);
  for (int32_t j = 1; j <= radius; ++j) weights[size_t(j)] = float(weight(j) / total);
  return weights;
}

void BlurPixels(const TPixelView& pixels, const TAlphaPlane& alpha, int32_t left, int32_t top, int32_t width,
                int32_t height, int32_t passes, TBlurKernel kernel) {
  if (!pixels.Bits) RaisePixelError(TPixelError::InvalidImageData);
  const int64_t right = int64_t(left) + (width == 0 ? pixels.Width : width);
  const int64_t bottom = int64_t(top) + (height == 0 ? pixels.Height : height);
  TRect r{std::max(left, 0), std::max(top, 0), 0, 0};
  r.Width = int32_t(std::clamp<int64_t>(std::min<int64_t>(right, pixels.Width) - r.Left, 0, pixels.Width));
  r.Height = int32_t(std::clamp<int64_t>(std::min<int64_t>(bottom, pixels.Height) - r.Top, 0, pixels.Height));
  if (r.Width == 0 || r.Height == 0) RaisePixelError(TPixelError::InvalidRectangle);
  if (passes == 0) return;
  passes = std::clamp(passes, -kMaxBlurPasses, kMaxBlurPasses);
  if (kernel == TBlurKernel::ByVectorLevel) kernel = UseSse2() ? TBlurKernel::Gaussian : TBlurKernel::Box3x3;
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
  return ProcessorVectorLevel() == (kVectorLevelSse | kVectorLevelSse2) ? TBlurKernel::Gaussian : TBlurKernel::Box3x3;
}

void BlurPlane(const TAlphaPlane& plane, int32_t left, int32_t top, int32_t width, int32_t height, int32_t passes,
               TBlurKernel kernel) {
  if (width <= 0 || height <= 0 || passes == 0) return;
  passes = std::clamp(passes, -kMaxBlurPasses, kMaxBlurPasses);
  uint8_t* origin = plane.Row(top) + left;
  if (kernel == TBlurKernel::ByVectorLevel) kernel = UseSse2() ? TBlurKernel::Gaussian : TBlurKernel::Box3x3;
  if (kernel == TBlurKernel::Box3x3) {
    for (int32_t n = 0; n < std::abs(passes); ++n)
      Box3x3Round(width, height,
                  [&](int32_t x, int32_t y) -> uint8_t& { return origin[ptrdiff_t(y) * plane.Stride + x]; });
    return;
  }
  TGaussianWork& work = GaussianWorkFor(passes);
  GaussianOneChannel<1>(origin, plane.Stride, {0, 0, width, height}, work);
  work.TrimLarge();
}

void GaussianRowPortable(const float* ext, float* out, int32_t count, const float* weights, int32_t radius) {
  for (int32_t x = 0; x < count; ++x)
    for (int c = 0; c < 4; ++c) {
      const float* p = ext + 4 * ptrdiff_t(x) + c;
      float acc = p[0] * weights[0];
      for (int32_t j = 1; j <= radius; ++j) acc = acc + (p[-4 * ptrdiff_t(j)] + p[4 * ptrdiff_t(j)]) * weights[j];
      out[4 * ptrdiff_t(x) + c] = acc;
    }
}

void GaussianRowSinglePortable(const float* ext, float* out, int32_t count, const float* weights, int32_t radius) {
  for (int32_t x = 0; x < count; ++x) {
    const float* p = ext + x;
    float acc = p[0] * weights[0];
    for (int32_t j = 1; j <= radius; ++j) acc = acc + (p[-j] + p[j]) * weights[j];
    out[x] = acc;
  }
}

void GaussianColumnPortable(const float* const* taps, uint8_t* out, int32_t floats, const float* weights,
                            int32_t radius) {
  for (int32_t n = 0; n < floats; ++n) {
    float acc = taps[0][n] * weights[0];
    for (int32_t j = 1; j <= radius; ++j) acc = acc + (taps[2 * j - 1][n] + taps[2 * j][n]) * weights[j];
    const int32_t v = int32_t(acc + 0.5f);
    out[n] = uint8_t(std::clamp(v, 0, 255));
  }
}

void WidenBytesPortable(const uint8_t* from, float* to, int32_t count) {
  for (int32_t x = 0; x < count; ++x) to[x] = float(from[x]);
}
