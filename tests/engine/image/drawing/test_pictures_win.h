#pragma once
// Pictures for the drawing tests: each kind of stored picture the drawing
// ways treat apart, filled with seeded random pixels, and random
// backgrounds to draw them over.

#include <cstdint>
#include <vector>

#include "engine/image/picture/png_image_win.h"

enum class TKind { Straight32, Premultiplied32, Plane24, Opaque24, PaletteAlpha, Grey8, KeyedFile };

const char* KindName(TKind kind);

// A picture of the PNG corpus (empty when the file cannot be read).
TPngImagePtr LoadCorpus(const char* name);

// A picture of `kind` filled with seeded random pixels (alpha biased to 0 and 255).
TPngImagePtr MakePicture(TKind kind, int32_t width, int32_t height, uint32_t seed);

std::vector<uint8_t> RandomBackground(int32_t width, int32_t height, bool with_alpha, uint32_t seed);
