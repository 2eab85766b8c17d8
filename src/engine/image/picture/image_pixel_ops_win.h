#pragma once
// Pixel operations between whole TPngImages, on the pixel kernels.

#include <cstdint>

#include "engine/image/picture/png_image_win.h"
#include "engine/image/pixels/convert.h"

// Copies the window (src_x, src_y, width, height) of `source` to (dest_x,
// dest_y) of `dest`, clipped to both: pixels (converted between 24 and 32
// bits where the layouts differ) and, where `dest` has an alpha plane,
// alpha; `dest` takes the source's AlphaMode. False when either picture has
// no decoded pixels (device-bitmap pictures have none) or the layouts
// cannot be converted.
bool CopyImage(TPngImage& dest, TPngImage& source, int32_t width, int32_t height, int32_t dest_x, int32_t dest_y,
               int32_t src_x, int32_t src_y);

// The conversion of a window of `source` into the 24- or 32-bit pixels of
// `dest` (see the kernel of the same name): colour key, premultiplication
// and grey as asked. A premultiplying conversion marks `dest` premultiplied.
// False when either has no decoded pixels; the kernel raises "The image
// pixel format not supported." for other destinations.
bool ConvertPixels(TPngImage& dest, int32_t dest_x, int32_t dest_y, TPngImage& source, int32_t src_x, int32_t src_y,
                   int32_t width, int32_t height, const TConvertOptions& options);
