#pragma once
// The height a skin recorded as a font's default (TFont::DefaultHeight;
// any framework font can carry one) and the process-wide offset in points
// by which skin fonts are drawn larger or smaller than their skin says.
//
// When a skin sets the "Height" or "Size" of a font that has a recorded
// default height, the new height becomes the default and ApplySizeOffset
// puts the offset on top of it.

#include <cstdint>

class TFont;

bool HasDefaultHeight(const TFont& font);
// The recorded default height; with none recorded yet, records the font's
// current Height and returns it.
int32_t GetDefaultHeight(TFont& font);

// Sets the font to its default size plus `offset` points (offset 0: back to
// the default height). Returns the new size less the size it had.
int32_t ApplySizeOffset(TFont& font, int32_t offset);

// 0 from the style engine's start-up; a host may change it.
int32_t SkinFontSizeOffset();
void SetSkinFontSizeOffset(int32_t points);
