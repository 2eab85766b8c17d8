#pragma once
// The Gaussian blur's inner loops, portable, SSE2 and AVX2, equal bit for bit
// (the same single-precision operations in the same order for every value;
// no fused multiply-add).

#include <cstddef>
#include <cstdint>

// The weights for centre, 1, ..., Radius.
struct TGaussianTaps {
  const float* Weights;
  int32_t Radius;
};

// out[x] = ext[x] * w[0] + sum over j = 1..r of (ext[x - j] + ext[x + j]) * w[j],
// for `count` pixels of four floats; ext points at the first pixel and
// reaches r pixels before and after the run.
void GaussianRowPortable(const float* ext, float* out, int32_t count, const float* weights, int32_t radius);
void GaussianRowSse2(const float* ext, float* out, int32_t count, const float* weights, int32_t radius);

// A channel of single bytes, `Height` rows of `Width` bytes `Stride` apart.
struct TByteRows {
  const uint8_t* First;
  ptrdiff_t Stride;
  int32_t Width, Height;
};

// Where one channel's horizontal pass goes: row y's values at Rows + y *
// RowFloats (RowFloats, a multiple of 8, of them; those beyond the width
// repeat nothing useful and are dropped later). Ext is room for one row
// enlarged: RowFloats + 2 * radius floats.
struct TFloatRows {
  float* Rows;
  size_t RowFloats;
  float* Ext;
};

// The horizontal pass of one channel: each row widened to floats, enlarged
// by the radius on both sides with copies of its edge bytes, and blurred as
// GaussianRowPortable blurs one channel.
void GaussianRowsSinglePortable(const TByteRows& from, const TFloatRows& to, const TGaussianTaps& taps);
void GaussianRowsSingleSse2(const TByteRows& from, const TFloatRows& to, const TGaussianTaps& taps);
void GaussianRowsSingleAvx2(const TByteRows& from, const TFloatRows& to, const TGaussianTaps& taps);

// The vertical pass over `height` rows of floats `row_floats` apart, rows
// beyond the top and bottom repeating the edge rows: the first `count`
// values of row y become the bytes round(value) clamped to 0 .. 255 at
// out + y * out_stride. The rows are readable 8 floats beyond the last
// row's `count`.
struct TColumnPass {
  const float* Rows;
  size_t RowFloats;
  int32_t Count, Height;
  uint8_t* Out;
  ptrdiff_t OutStride;
};
void GaussianColumnsPortable(const TColumnPass& pass, const TGaussianTaps& taps);
void GaussianColumnsSse2(const TColumnPass& pass, const TGaussianTaps& taps);
void GaussianColumnsAvx2(const TColumnPass& pass, const TGaussianTaps& taps);

// Row y's copy of the edge bytes around its widened floats: ext[0 .. radius)
// and ext[radius + width .. total) get the first and last byte.
inline void FillRowEdges(const uint8_t* row, int32_t width, float* ext, size_t total, int32_t radius) {
  const float first = float(row[0]), last = float(row[width - 1]);
  for (int32_t j = 0; j < radius; ++j) ext[j] = first;
  for (size_t k = size_t(radius) + size_t(width); k < total; ++k) ext[k] = last;
}
