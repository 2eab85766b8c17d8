#pragma once
// How a picture is drawn onto a device: the choice between the four ways of
// drawing and the switches that steer it. Portable: the Windows drawing code
// describes the picture and the destination, this decides.
//
//   Opaque    the pixels are put as they are (a stretch copy, or a copy that
//             skips the transparent colour);
//   OnePixel  a one-pixel-wide or -high source blended (converted to 32-bit
//             premultiplied pixels first) over the destination;
//   Device    the source window converted to 32-bit premultiplied pixels and
//             blended over the destination (nearest sampling when scaled);
//   Software  the composition of the picture over the destination with the
//             smoothing filters.

#include <cstdint>

#include "engine/image/pixels/compose_picture.h"

// Fixed at the image engine's start-up (all on); tests and benchmarks may
// change them while nothing draws.
struct TRasterSwitches {
  // Scaled pictures go through the software composition: the opaque way
  // hands them over, and the device way declines large scaled sources.
  bool SoftwareScaling = true;
  // 32-bit destinations are treated as surfaces whose alpha matters.
  bool AlphaSurfaceAware = true;
  // The device way is tried before the software composition.
  bool DevicePathFirst = true;
};

const TRasterSwitches& RasterSwitches();
void SetRasterSwitches(const TRasterSwitches& switches);

// Destination sides from this one on are beyond what the device calls take.
inline constexpr int32_t kMaxDeviceSide = 32767;
// Scaled sources with more pixels than this are not converted for the device
// way (the software composition scales them without a full-size copy).
inline constexpr int64_t kMaxDeviceScaledPixels = 1000000;

enum class TDrawPath : uint8_t { Opaque, OnePixel, Device, Software };

// A rectangle as an origin and a size, as drawing calls take them.
struct TDrawArea {
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
};

// Cuts a source window back to the picture wherever that is exact, moving
// the destination with it: on an axis that is not scaled, and on a scaled
// axis of one source pixel (kept or dropped whole). False when nothing of
// the picture is left to draw. Every scratch sized by the source window is
// then no larger than the picture.
bool ClipWindowToPicture(TDrawArea& dest, TDrawArea& source, int32_t picture_width, int32_t picture_height);

// Whether a window still leaves the picture after ClipWindowToPicture: a
// scaled axis of more than one source pixel that reaches outside it.
bool WindowLeavesPicture(const TDrawArea& source, int32_t picture_width, int32_t picture_height);

struct TDrawChoice {
  uint32_t Flags = 0;  // not 0: never the opaque way
  uint8_t Alpha = 255;
  bool Gray = false;
  TPngSmoothFilter Filter = psfDefault;  // the effective filter
  int32_t SrcWidth = 0, SrcHeight = 0, DestWidth = 0, DestHeight = 0;
  int TransparencyMode = 0;  // 0 none, 1 one colour, 2 per-pixel alpha
  uint8_t ColorType = 0;
  int PixelBits = 0;         // bits per pixel of the stored pixels (the device's for type 240)
  bool DestAlphaSurface = false;
  // The window leaves the picture on a scaled axis: only the software way,
  // which samples nothing outside the picture and sizes nothing by the
  // window, draws it.
  bool LeavesPicture = false;
};

TDrawPath ChooseDrawPath(const TDrawChoice& choice, const TRasterSwitches& switches);

// Whether the device way gives up on a source window (the software way then
// draws): a scaled axis whose window leaves the picture, or a scaled source
// above kMaxDeviceScaledPixels when SoftwareScaling is on.
bool DevicePathDeclines(int32_t src_x, int32_t src_y, const TDrawChoice& choice, int32_t picture_width,
                        int32_t picture_height, const TRasterSwitches& switches);
