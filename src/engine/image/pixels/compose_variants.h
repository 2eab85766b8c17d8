#pragma once
// The vector variants of the row composition, each equal to the portable one
// bit for bit; TRowComposer picks one by the active SIMD level. A variant
// gives its instance for a row's options.

#include <cstdint>

#include "engine/image/pixels/compose_rows.h"

// Onto 32-bit rows.
TComposeRowFn ComposeRowSse2For(const TComposeRowSetup& setup);
TComposeRowFn ComposeRowAvx2For(const TComposeRowSetup& setup);
// Onto 24-bit rows.
TComposeRowFn ComposeRowBgr24Ssse3For(const TComposeRowSetup& setup);
TComposeRowFn ComposeRowBgr24Avx2For(const TComposeRowSetup& setup);

// The portable references, also used for the tails of the vector variants.
void ComposeRowPortable(uint8_t* dest, const uint8_t* source, int32_t count, const TComposeRowSetup& setup);
void ComposeRowBgr24Portable(uint8_t* dest, const uint8_t* source, int32_t count, const TComposeRowSetup& setup);
