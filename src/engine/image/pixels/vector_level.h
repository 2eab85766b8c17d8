#pragma once
// The processor's vector level as the blur asks for it: 0 when the processor
// cannot be identified, otherwise bit 0 set for SSE and bit 1 for SSE2. It is
// queried once per process and kept. The Gaussian blur runs only at level 3
// (both); below that the exact 3 x 3 kernel is used instead.

#include <cstdint>

inline constexpr uint8_t kVectorLevelSse = 1;
inline constexpr uint8_t kVectorLevelSse2 = 2;

uint8_t ProcessorVectorLevel();
