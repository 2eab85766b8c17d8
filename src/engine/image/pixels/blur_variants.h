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
// repeat nothing useful and are dropped later). Ext is room for kExtRows
// rows enlarged: kExtRows * (RowFloats + 2 * radius) floats.
struct TFloatRows {
  float* Rows;
  size_t RowFloats;
  float* Ext;
};

// The vector passes widen a row kExtLag rows before they blur it, into a
// ring of kExtRows enlarged rows: the blur's unaligned loads span the
// widening's stores, and would wait for them while they are still on their
// way to the cache.
constexpr int32_t kExtRows = 4, kExtLag = 3;
inline float* ExtRow(const TFloatRows& to, int32_t y, int32_t radius) {
  return to.Ext + size_t(y & (kExtRows - 1)) * (to.RowFloats + 2 * size_t(radius));
}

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
// row's `count`. TapRows is room for 2 * radius + 1 row pointers.
struct TColumnPass {
  const float* Rows;
  size_t RowFloats;
  int32_t Count, Height;
  uint8_t* Out;
  ptrdiff_t OutStride;
  const float** TapRows;
};

// Row y's rows for the vertical pass: taps[0] row y, taps[2j - 1] and
// taps[2j] the rows j above and below (the edge rows beyond the top and bottom).
inline void ColumnTaps(const TColumnPass& pass, int32_t y, int32_t radius, const float** taps) {
  const auto row = [&](int32_t k) {
    return pass.Rows + pass.RowFloats * size_t(k < 0 ? 0 : k >= pass.Height ? pass.Height - 1 : k);
  };
  taps[0] = row(y);
  for (int32_t j = 1; j <= radius; ++j) {
    taps[2 * j - 1] = row(y - j);
    taps[2 * j] = row(y + j);
  }
}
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
