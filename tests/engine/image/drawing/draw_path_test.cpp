// The choice between the ways of drawing, and when the device way gives up.

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/image/picture/draw_path.h"
#include "engine/image/png/png_format.h"

namespace {

// A 20 x 10 picture drawn at its size at full opacity: the base every case changes.
TDrawChoice Plain(uint8_t color_type = kPngTrueColor, int mode = 0, int bits = 24) {
  // The base case is a 20 x 10 picture drawn unscaled. Every other field keeps its TDrawChoice
  // default, so each case below changes only what its name says.
  TDrawChoice c;
  c.SrcWidth = c.DestWidth = 20;
  c.SrcHeight = c.DestHeight = 10;
  c.ColorType = color_type;
  c.TransparencyMode = mode;
  c.PixelBits = bits;
  return c;
}

// Switches defaults to {}, so most cases use the default switches and only the cases that name a
// switch set pass one.
struct TPathCase {
  const char* Name;
  TDrawChoice Choice;
  TDrawPath Expected;
  TRasterSwitches Switches = {};
};

// Takes the choice by value, applies the change to the copy and returns it, so the base from
// Plain() is never shared between cases. The lambdas capture nothing, so they convert to the
// function pointer.
TDrawChoice With(TDrawChoice c, void (*change)(TDrawChoice&)) {
  change(c);
  return c;
}

TEST(DrawPath, ChosenInTheOrderOfTheRules) {
  // Each of the three sets differs from all-true in exactly one position. The cases that use them
  // expect a different path from the same choice under the defaults.
  const TRasterSwitches no_device_first{true, true, false};
  const TRasterSwitches no_software_scaling{false, true, true};
  const TRasterSwitches not_alpha_aware{true, false, true};
  // The cases come in contrasting pairs: scaled or not, with or without a filter, destination side
  // 32766 or 32767, colour key on a 24-bit DIB or on an alpha surface, each with and without the
  // switch that changes the outcome.
  const TPathCase cases[] = {
      {"opaque picture at its size", Plain(), TDrawPath::Opaque},
      {"a window leaving the picture on a scaled axis",
       With(Plain(), [](TDrawChoice& c) { c.LeavesPicture = true; }), TDrawPath::Software},
      {"flags rule out the opaque way", With(Plain(), [](TDrawChoice& c) { c.Flags = 1; }), TDrawPath::Device},
      {"opacity below 255", With(Plain(), [](TDrawChoice& c) { c.Alpha = 254; }), TDrawPath::Device},
      {"grey", With(Plain(), [](TDrawChoice& c) { c.Gray = true; }), TDrawPath::Device},
      {"a filter at the same size", With(Plain(), [](TDrawChoice& c) { c.Filter = psfSmooth; }), TDrawPath::Device},
      {"opaque, scaled: the device way", With(Plain(), [](TDrawChoice& c) { c.DestWidth = 40; }), TDrawPath::Device},
      {"opaque, one source column stretched", With(Plain(), [](TDrawChoice& c) { c.SrcWidth = 1, c.DestWidth = 30; }),
       TDrawPath::Opaque},
      {"opaque, one column, other side scaled: the software way",
       With(Plain(), [](TDrawChoice& c) { c.SrcWidth = 1, c.DestHeight = 30; }), TDrawPath::Software},
      {"opaque, one column, other side scaled, without software scaling",
       With(Plain(), [](TDrawChoice& c) { c.SrcWidth = 1, c.DestHeight = 30; }), TDrawPath::Opaque,
       no_software_scaling},
      {"opaque, destination side 32767", With(Plain(), [](TDrawChoice& c) { c.SrcWidth = 1, c.DestWidth = 32767; }),
       TDrawPath::Device},
      {"opaque, destination side 32766", With(Plain(), [](TDrawChoice& c) { c.SrcWidth = 1, c.DestWidth = 32766; }),
       TDrawPath::Opaque},
      {"colour key on a 24-bit DIB", Plain(kPngTrueColor, 1), TDrawPath::Opaque},
      {"colour key on an alpha surface", With(Plain(kPngTrueColor, 1), [](TDrawChoice& c) { c.DestAlphaSurface = true; }),
       TDrawPath::Device},
      {"colour key on an alpha surface, not alpha-aware",
       With(Plain(kPngTrueColor, 1), [](TDrawChoice& c) { c.DestAlphaSurface = true; }), TDrawPath::Opaque,
       not_alpha_aware},
      {"palette with partial transparency is never put opaque", Plain(kPngIndexed, 2, 8), TDrawPath::Device},
      {"premultiplied device picture is never put opaque", Plain(kPngDeviceBitmap, 2, 8), TDrawPath::Device},
      {"device picture without alpha", Plain(kPngDeviceBitmap, 0, 8), TDrawPath::Opaque},
      {"alpha picture", Plain(kPngTrueColorAlpha, 2, 32), TDrawPath::Device},
      {"alpha picture, scaled with a filter", With(Plain(kPngTrueColorAlpha, 2, 32), [](TDrawChoice& c) {
         // Scaling a 32-bit alpha picture with a filter selects Software; the same scaling without
         // a filter stays Device.
         c.DestWidth = 40, c.Filter = psfFastSmooth; }), TDrawPath::Software},
      {"alpha picture, scaled without filter", With(Plain(kPngTrueColorAlpha, 2, 32), [](TDrawChoice& c) {
         c.DestWidth = 40; }), TDrawPath::Device},
      {"alpha picture, device way not first", Plain(kPngTrueColorAlpha, 2, 32), TDrawPath::Software, no_device_first},
      {"grey with alpha: no device way", Plain(kPngGreyAlpha, 2, 8), TDrawPath::Software},
      {"single source pixel", With(Plain(kPngTrueColorAlpha, 2, 32), [](TDrawChoice& c) {
         // A single source pixel gives OnePixel even with a filter, since there is nothing for the
         // filter to smooth.
         c.SrcWidth = c.SrcHeight = 1, c.Filter = psfSmooth; }), TDrawPath::OnePixel},
      {"one row with a filter, scaled along it", With(Plain(kPngTrueColorAlpha, 2, 32), [](TDrawChoice& c) {
         c.SrcHeight = 1, c.DestWidth = 40, c.Filter = psfFastSmooth; }), TDrawPath::Software},
      {"one row with a filter, same width", With(Plain(kPngTrueColorAlpha, 2, 32), [](TDrawChoice& c) {
         // One source row, scaled only across rows (10 to 7) with its width unchanged, gives
         // OnePixel. Scaled along the row, as in the case before, it gives Software.
         c.SrcHeight = 1, c.DestHeight = 7, c.Filter = psfFastSmooth; }), TDrawPath::OnePixel},
      {"one column of a palette picture", With(Plain(kPngIndexed, 2, 8), [](TDrawChoice& c) { c.SrcWidth = 1; }),
       TDrawPath::Device},
      {"one pixel, destination side 32767", With(Plain(kPngTrueColorAlpha, 2, 32), [](TDrawChoice& c) {
         // Even a single source column on an alpha picture goes the Device way once the
         // destination side reaches 32767.
         c.SrcWidth = 1, c.DestWidth = 32767; }), TDrawPath::Device},
  };
  // Both sides are compared as integers, so a failure prints numbers together with the case's
  // name.
  for (const TPathCase& c : cases)
    EXPECT_EQ(int(ChooseDrawPath(c.Choice, c.Switches)), int(c.Expected)) << c.Name;
}

// The picture here is 1000 x 1001. A window that leaves it on a scaled axis is declined, and so is
// a scaled source of more than 1,000,000 pixels when software scaling is on.
TEST(DrawPath, TheDeviceWayDeclinesScaledWindowsOutsideThePictureAndLargeScaledSources) {
  struct TCase {
    const char* Name;
    // SrcX and SrcY are passed separately from the choice, because declining depends on where the
    // window lies and not only on its size.
    int32_t SrcX, SrcY, SrcWidth, SrcHeight, DestWidth, DestHeight;
    bool SoftwareScaling;
    bool Declines;
  } cases[] = {
      {"inside, scaled", 0, 0, 20, 10, 40, 20, true, false},
      {"left of the picture, unscaled", -5, 0, 20, 10, 20, 10, true, false},
      {"left of the picture, scaled across", -5, 0, 20, 10, 40, 10, true, true},
      {"below the picture, scaled down", 0, 995, 20, 10, 20, 5, true, true},
      {"1,000,000 pixels scaled", 0, 0, 1000, 1000, 500, 500, true, false},
      {"1,000,001 pixels scaled", 0, 0, 1000, 1001, 500, 500, true, true},
      {"1,000,001 pixels scaled, no software scaling", 0, 0, 1000, 1001, 500, 500, false, false},
      {"1,000,001 pixels unscaled", 0, 0, 1000, 1001, 1000, 1001, true, false},
  };
  // Each case builds a choice holding only the sizes, so any other field left at its default
  // cannot affect the answer.
  for (const TCase& c : cases) {
    TDrawChoice choice;
    choice.SrcWidth = c.SrcWidth;
    choice.SrcHeight = c.SrcHeight;
    choice.DestWidth = c.DestWidth;
    choice.DestHeight = c.DestHeight;
    TRasterSwitches switches;
    switches.SoftwareScaling = c.SoftwareScaling;
    // "below the picture, scaled down" reads rows 995 to 1004 of a picture 1001 rows high and
    // halves them, so it is declined. The last three cases, all 1000 x 1001 = 1,001,000 pixels,
    // are declined only when scaled and with software scaling on.
    EXPECT_EQ(DevicePathDeclines(c.SrcX, c.SrcY, choice, 1000, 1001, switches), c.Declines) << c.Name;
  }
}

// ClipWindowToPicture works on a 10 x 8 picture. It cuts the source and destination together only
// where the scale is one to one, or where one source pixel maps onto many; a scaled window is left
// whole.
TEST(DrawPath, WindowsAreCutToThePictureWhereThatIsExact) {
  // A 10 x 8 picture.
  struct TCase {
    const char* Name;
    TDrawArea Dest, Source;
    bool Left;              // anything left to draw
    TDrawArea CutDest, CutSource;
    bool Leaves;            // still leaving the picture (a scaled axis)
  } cases[] = {
      {"inside", {5, 6, 4, 3}, {1, 2, 4, 3}, true, {5, 6, 4, 3}, {1, 2, 4, 3}, false},
      {"unscaled, far past every edge", {-70000, -70000, 140000, 140000}, {-70000, -70000, 140000, 140000}, true,
       {0, 0, 10, 8}, {0, 0, 10, 8}, false},
      {"unscaled, 1 x 70000 down from above", {3, 0, 1, 70000}, {2, -30000, 1, 70000}, true, {3, 30000, 1, 8},
       {2, 0, 1, 8}, false},
      {"unscaled, wholly right of the picture", {0, 0, 5, 5}, {10, 0, 5, 5}, false, {}, {}, false},
      {"one source pixel stretched, inside", {0, 0, 50, 8}, {9, 0, 1, 8}, true, {0, 0, 50, 8}, {9, 0, 1, 8}, false},
      {"one source pixel stretched, outside", {0, 0, 50, 8}, {10, 0, 1, 8}, false, {}, {}, false},
      {"scaled window of 70000 rows", {0, 0, 1, 20}, {3, -30000, 1, 70000}, true, {0, 0, 1, 20},
       {3, -30000, 1, 70000}, true},
      {"scaled window inside", {0, 0, 20, 16}, {0, 0, 10, 8}, true, {0, 0, 20, 16}, {0, 0, 10, 8}, false},
      {"origins at the ends of the range", {INT32_MAX, 0, 1, 1}, {INT32_MIN, 0, 1, 1}, false, {}, {}, false},
      {"destination pushed past the range's end", {INT32_MAX - 1, 0, 100, 1}, {-50, 0, 100, 1}, true,
       {INT32_MAX, 0, 10, 1}, {0, 0, 10, 1}, false},
  };
  // Copied because ClipWindowToPicture changes both areas in place.
  for (const TCase& c : cases) {
    TDrawArea dest = c.Dest, source = c.Source;
    // ASSERT stops the whole loop at the first wrong answer, since the checks after it assume that
    // answer.
    ASSERT_EQ(ClipWindowToPicture(dest, source, 10, 8), c.Left) << c.Name;
    // When nothing is left to draw, the cut areas are not checked.
    if (!c.Left) continue;
    // TDrawArea is compared field by field in this lambda.
    const auto same = [](const TDrawArea& a, const TDrawArea& b) {
      return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height;
    };
    EXPECT_TRUE(same(dest, c.CutDest)) << c.Name << ": destination " << dest.X << "," << dest.Y << " " << dest.Width
                                       << "x" << dest.Height;
    // "unscaled, 1 x 70000 down from above" drops the 30000 source rows above the picture, so the
    // destination moves down by the same 30000 rows and only 8 rows remain. In "destination pushed
    // past the range's end", the 50 columns cut from the source would move the destination past
    // INT32_MAX; the expected result holds it at INT32_MAX.
    EXPECT_TRUE(same(source, c.CutSource)) << c.Name << ": source " << source.X << "," << source.Y << " "
                                           << source.Width << "x" << source.Height;
    // Checked on the cut source. The scaled 70000-row window is left whole and still leaves the
    // picture, while every unscaled window ends up inside it.
    EXPECT_EQ(WindowLeavesPicture(source, 10, 8), c.Leaves) << c.Name;
  }
}

}  // namespace
