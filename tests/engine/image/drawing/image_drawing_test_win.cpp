// TPngImage::DrawEx on real DCs under Wine. On DIB sections (24 and 32 bits,
// top-down and bottom-up) every way of drawing must give exactly what the
// portable kernels give for that way, computed here on plain memory from the
// same picture and background; on a device bitmap the device's calls draw,
// within a small tolerance. Also: the colour key, a clip region of two
// rectangles, 1 x 1 pictures, the size limits, palette transparency, device
// pictures, the blur and copies between images, and a window on the screen.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>
#include <vector>

#include "../pixels/pixel_test_support.h"
#include "engine/image/picture/draw_path.h"
#include "engine/image/picture/image_pixel_ops_win.h"
#include "engine/image/picture/png_image_win.h"
#include "engine/image/pixels/blur.h"
#include "engine/image/pixels/compose_picture.h"
#include "engine/image/pixels/convert.h"
#include "engine/image/pixels/pixel_errors.h"
#include "engine/image/pixels/pixel_tables.h"
#include "engine/image/pixels/source_pixels.h"
#include "engine/image/pixels/vector_level.h"
#include "engine/image/png/png_errors.h"
#include "engine/image/shared/image_diagnostics.h"
#include "support/failing_allocation.h"
#include "test_pictures_win.h"
#include "test_surface_win.h"

namespace {

// ---- Pictures ---------------------------------------------------------------------

// ---- The kernels' result for one draw ------------------------------------------------

struct TDrawCase {
  // Brace initialisers are positional: the destination rectangle, then the source rectangle, then
  // optionally opacity, grey and filter.
  int32_t DestX, DestY, DestWidth, DestHeight, SrcX, SrcY, SrcWidth, SrcHeight;
  uint8_t Alpha = 255;
  bool Gray = false;
  TPngSmoothFilter Filter = psfDefault;
};

// A colour key is taken only from a tRNS chunk on a grey or true-colour picture. Palette
// transparency is per entry, so it is never treated as a key here.
bool KeyOf(TPngImage& image, uint32_t& key) {
  const uint8_t type = image.Picture().Header()->ColorType;
  const TChunktRNS* trns = image.Picture().Chunks().Find<TChunktRNS>();
  if (!trns || (type != kPngGrey && type != kPngTrueColor)) return false;
  key = trns->TransparentColor;
  return true;
}

// Repeats the engine's decision for a draw: cut the window to the picture, fill in the choice, ask
// ChooseDrawPath, and turn Device into Software when DevicePathDeclines. Expected then composes
// the way the drawing itself went.
TDrawPath PathOf(TPngImage& image, const TDrawCase& d, bool alpha_surface) {
  TDrawArea dest{d.DestX, d.DestY, d.DestWidth, d.DestHeight}, source{d.SrcX, d.SrcY, d.SrcWidth, d.SrcHeight};
  // Cut first so that the sizes and the leaving test below describe the window after cutting. The
  // result of the cut is not used, only its effect on the two areas.
  ClipWindowToPicture(dest, source, image.Width(), image.Height());
  TDrawChoice choice;
  choice.Alpha = d.Alpha;
  choice.Gray = d.Gray;
  choice.Filter = d.Filter;
  choice.SrcWidth = source.Width;
  choice.SrcHeight = source.Height;
  choice.DestWidth = dest.Width;
  choice.DestHeight = dest.Height;
  choice.TransparencyMode = image.TransparencyMode();
  choice.ColorType = image.Picture().Header()->ColorType;
  choice.PixelBits = image.Picture().Header()->LayoutBits();
  choice.DestAlphaSurface = alpha_surface;
  choice.LeavesPicture = WindowLeavesPicture(source, image.Width(), image.Height());
  // Uses the running process's switches, the same ones the engine draws with.
  TDrawPath path = ChooseDrawPath(choice, RasterSwitches());
  if (path == TDrawPath::Device &&
      DevicePathDeclines(source.X, source.Y, choice, image.Width(), image.Height(), RasterSwitches()))
    path = TDrawPath::Software;
  return path;
}

// `background` (BGRA, surface-sized) with the draw composed into it the way
// `path` composes: the opaque way puts pixels at full opacity (the key or a
// palette's alpha aside), the one-pixel and device ways blend a premultiplied
// copy of the source window with nearest sampling, the software way composes
// the picture with its filter.
std::vector<uint8_t> Expected(TPngImage& image, const TDrawCase& d, TDrawPath path, std::vector<uint8_t> background,
                              int32_t surface_width, int32_t surface_height) {
  // Surfaces are read and written as 4 bytes per pixel whatever their kind, so the reference works
  // in BGRA with a stride of 4 times the width.
  const TPixelView dest{background.data(), surface_width, surface_height, 4 * ptrdiff_t(surface_width),
                        TPixelLayout::Bgra32};
  // The part of the destination rectangle on the surface.
  const int32_t left = std::max(d.DestX, 0), top = std::max(d.DestY, 0);
  // Clamps the destination to the surface. For example, {-5, 20, 16, 12} on 40 x 30 gives left 0,
  // top 20, right 11, bottom 30.
  const int32_t right = std::min(d.DestX + d.DestWidth, surface_width);
  const int32_t bottom = std::min(d.DestY + d.DestHeight, surface_height);
  // Nothing on the surface, or opacity 0, leaves the background exactly as read.
  if (right <= left || bottom <= top || d.Alpha == 0) return background;
  // A view of only the visible part. Composition writes nowhere else.
  const TPixelView visible{dest.Row(top) + 4 * size_t(left), right - left, bottom - top, dest.Stride,
                           TPixelLayout::Bgra32};
  // The last two values say how far into the scaled destination the visible part starts. The
  // example above gives 5 and 0, so the first five destination columns are skipped.
  TDrawWindow window{d.SrcX, d.SrcY, d.SrcWidth, d.SrcHeight, d.DestWidth, d.DestHeight, left - d.DestX,
                     top - d.DestY};
  const bool premultiplied = image.AlphaMode() == TPngAlphaMode::Premultiplied;
  TComposeParams params;
  params.Alpha = d.Alpha;
  // The key is applied on every path that has one.
  params.UseKey = KeyOf(image, params.Key);
  const TPictureSource picture = PictureSourceOf(image.Picture());
  switch (path) {
    // The opaque way ignores the requested filter and leaves grey and premultiplication at their
    // defaults.
    case TDrawPath::Opaque:
      ComposePicture(visible, picture, window, psfDefault, params);
      break;
    // Only the software way composes the picture itself with the requested filter, grey and alpha
    // mode.
    case TDrawPath::Software:
      params.Gray = d.Gray;
      params.Premultiplied = premultiplied;
      ComposePicture(visible, picture, window, d.Filter, params);
      break;
    // The one-pixel and device ways first convert the source window into a premultiplied BGRA
    // copy, applying grey and the key as they convert. The copy is then blended with nearest
    // sampling and no filter.
    default: {
      // Zero-filled and sized by the uncut source window, so any part of the window outside the
      // picture stays transparent black.
      std::vector<uint8_t> copy(4 * size_t(d.SrcWidth) * size_t(d.SrcHeight), 0);
      const TPixelView copy_view{copy.data(), d.SrcWidth, d.SrcHeight, 4 * ptrdiff_t(d.SrcWidth),
                                 TPixelLayout::Bgra32};
      TConvertOptions options;
      options.Premultiply = !premultiplied;
      options.Gray = d.Gray;
      options.UseKey = params.UseKey;
      options.Key = params.Key;
      ConvertPixels(copy_view, 0, 0, picture, d.SrcX, d.SrcY, d.SrcWidth, d.SrcHeight, options);
      TPictureSource source;
      source.Pixels = copy_view;
      // The copy begins at the source window's corner, so the window now reads from (0, 0) of the
      // copy.
      window.SrcX = window.SrcY = 0;
      TComposeParams blend;
      blend.Alpha = d.Alpha;
      blend.Premultiplied = true;
      ComposePicture(visible, source, window, psfDefault, blend);
    }
  }
  return background;
}

void Draw(TPngImage& image, HDC dc, const TDrawCase& d) {
  // DrawEx receives the case's fields in this order, which is not TDrawCase's; the second argument
  // is always 0 here.
  image.DrawEx(dc, d.DestX, 0, d.Filter, d.Gray, d.Alpha, d.SrcHeight, d.SrcWidth, d.SrcY, d.SrcX, d.DestHeight,
               d.DestWidth, d.DestY);
}

// Names the way in failure messages; "?" is reached only for a value outside the four enumerators.
const char* PathName(TDrawPath path) {
  switch (path) {
    case TDrawPath::Opaque: return "opaque";
    case TDrawPath::OnePixel: return "one-pixel";
    case TDrawPath::Device: return "device";
    case TDrawPath::Software: return "software";
  }
  return "?";
}

// Draws `d` onto a fresh surface of `kind` over a random background and
// compares with the kernels; the failure message names the case.
void CheckDraw(TPngImage& image, TSurfaceKind kind, const TDrawCase& d, const std::string& name, int tolerance = 0) {
  constexpr int32_t kWidth = 40, kHeight = 30;
  TTestSurface surface(kind, kWidth, kHeight);
  // A fixed seed makes each failure reproducible, and every case draws over the same background.
  const std::vector<uint8_t> background = RandomBackground(kWidth, kHeight, surface.HasAlpha(), 99);
  surface.Write(background);
  // The reference starts from what the surface actually holds after the write, so detail a 24-bit
  // surface cannot keep does not count as a difference.
  const std::vector<uint8_t> start = surface.Read();  // as the surface holds it
  // Decoded before the path is chosen and the reference computed, so both read the decoded
  // picture.
  image.Picture().EnsureDecoded();
  const TDrawPath path = PathOf(image, d, surface.HasAlpha());
  // Expected takes its own copy of `start`, so `start` itself stays unchanged.
  const std::vector<uint8_t> expected = Expected(image, d, path, start, kWidth, kHeight);
  Draw(image, surface.Dc(), d);
  const std::string differences =
      PixelDifferences(expected, surface.Read(), kWidth, surface.HasAlpha(), tolerance);
  EXPECT_EQ(differences, "") << name << " on a " << SurfaceName(kind) << ", " << PathName(path) << " way";
}

// ---- Each way on DIB sections -------------------------------------------------------

TEST(ImageDrawing, EveryWayOnDibSectionsGivesTheKernelsResult) {
  // 16 x 12 pictures: at their size, partly off the surface, enlarged, shrunk.
  const TDrawCase geometries[] = {
      {3, 2, 16, 12, 0, 0, 16, 12},
      {-5, 20, 16, 12, 0, 0, 16, 12},
      {1, 1, 30, 20, 2, 1, 8, 6},
      {4, 4, 7, 5, 0, 0, 16, 12},
  };
  // Six kinds, three surfaces, three opacities, grey or not, three filters and four geometries:
  // 1296 checked draws.
  const TKind kinds[] = {TKind::Straight32, TKind::Premultiplied32, TKind::Plane24, TKind::Opaque24,
                         TKind::PaletteAlpha, TKind::Grey8};
  const TSurfaceKind surfaces[] = {TSurfaceKind::Dib32, TSurfaceKind::Dib24, TSurfaceKind::Dib32BottomUp};
  // Each kind gets its own seed, so the pictures differ between kinds.
  uint32_t seed = 1;
  for (TKind kind : kinds) {
    TPngImagePtr image = MakePicture(kind, 16, 12, seed++);
    for (TSurfaceKind surface : surfaces)
      for (uint8_t alpha : {255, 128, 0})
        for (bool gray : {false, true})
          for (TPngSmoothFilter filter : {psfDefault, psfFastSmooth, psfSmooth})
            for (size_t g = 0; g < std::size(geometries); ++g) {
              TDrawCase d = geometries[g];
              d.Alpha = alpha;
              d.Gray = gray;
              d.Filter = filter;
              CheckDraw(*image, surface, d,
                        std::string(KindName(kind)) + ", geometry " + std::to_string(g) + ", alpha " +
                            std::to_string(alpha) + (gray ? ", grey" : "") + ", filter " + std::to_string(filter));
            }
  }
}

TEST(ImageDrawing, HandComputedCompositions) {
  // Straight 200 at alpha 128 over opaque 100: Mul[200][128] + Mul[100][127] = 150.
  // Premultiplied 100 at alpha 128 over 100: 100 + 50 = 150.
  struct TCase {
    const char* Name;
    bool Premultiplied;
    uint8_t Colour, PixelAlpha, Opacity, ValueOfImage;
    uint32_t Expected;  // ARGB of the destination pixel
  } cases[] = {
      {"straight, full opacity", false, 200, 128, 255, 255, 0xFF969696},
      {"premultiplied, full opacity", true, 100, 128, 255, 255, 0xFF969696},
      {"opaque pixel at opacity 128 (image value 255)", false, 200, 255, 128, 255, 0xFF969696},
      {"opaque pixel at opacity 128 (image value 128: alpha 64)", false, 200, 255, 128, 128, 0xFF7D7D7D},
      {"opacity 0 draws nothing", false, 200, 255, 0, 255, 0xFF646464},
  };
  for (const TCase& c : cases) {
    TPngImagePtr image(CreateObject<TPngImage>());
    // A 1 x 1 true-colour picture with alpha, whose single pixel is set by hand below.
    image->CreateBlank(kPngTrueColorAlpha, 8, true, false, 1, 1);
    uint8_t* p = image->Picture().PixelLine(0);
    p[0] = p[1] = p[2] = c.Colour;
    p[3] = c.PixelAlpha;
    if (c.Premultiplied) image->SetAlphaMode(TPngAlphaMode::Premultiplied);
    // The image's own value scales the draw's opacity. In the fourth case 128 and 128 give alpha
    // 64: Mul[200][64] + Mul[100][191] = 50 + 75 = 125 = 0x7D.
    image->SetAlphaBlendValue(c.ValueOfImage);
    for (TSurfaceKind kind : {TSurfaceKind::Dib32, TSurfaceKind::Dib24}) {
      TTestSurface surface(kind, 3, 3);
      // 36 bytes are 3 x 3 pixels of 4 bytes, all 100.
      surface.Write(std::vector<uint8_t>(36, 100));
      std::vector<uint8_t> opaque = surface.Read();
      // Only the alpha bytes are raised to 255, so the background is opaque 100 grey on either
      // kind of surface.
      for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
      surface.Write(opaque);
      TCanvas canvas;
      canvas.SetHandle(surface.Dc());
      // Drawing at (1, 1) puts the pixel in the centre of the 3 x 3 surface.
      canvas.Draw(1, 1, image.get(), c.Opacity);
      canvas.SetHandle(nullptr);
      const std::vector<uint8_t> after = surface.Read();
      uint32_t argb;
      // The centre pixel is pixel 4 of a surface 3 pixels wide, so bytes 16 to 19.
      std::memcpy(&argb, &after[4 * 4], 4);
      EXPECT_EQ(argb, c.Expected) << c.Name << " on a " << SurfaceName(kind);
      // Byte 0 is the blue of pixel (0, 0), which the draw must not touch.
      EXPECT_EQ(after[0], 100) << "the pixel beside is untouched";
    }
  }
}

TEST(ImageDrawing, TheColourKeyLeavesTheBackground) {
  TPngImagePtr image = MakePicture(TKind::KeyedFile, 0, 0, 0);
  ASSERT_FALSE(image->Empty()) << "ftbrn2c08.png not found in " << RD_PNG_CORPUS;
  // Mode 1 is the colour-key mode, the same value the path cases use for "colour key".
  ASSERT_EQ(image->TransparencyMode(), 1);
  const TDrawCase cases[] = {
      {0, 0, 32, 32, 4, 0, 32, 32},        // at its size, opaque: the opaque way
      {0, 0, 32, 32, 0, 0, 32, 32, 128},   // half opacity: blended
      {0, 0, 40, 30, 0, 0, 20, 20},        // enlarged
  };
  for (TSurfaceKind kind : {TSurfaceKind::Dib32, TSurfaceKind::Dib24})
    for (const TDrawCase& d : cases) CheckDraw(*image, kind, d, "keyed picture");
  // The key's pixels really are left alone: the corner of this picture is the key.
  TTestSurface surface(TSurfaceKind::Dib24, 32, 32);
  // Each byte is 7, so any change to the corner pixel is visible.
  surface.Write(std::vector<uint8_t>(4 * 32 * 32, 7));
  Draw(*image, surface.Dc(), {0, 0, 32, 32, 0, 0, 32, 32});
  // The blue byte of pixel (0, 0) is still the background's 7.
  EXPECT_EQ(surface.Read()[0], 7);
}

TEST(ImageDrawing, OnDeviceBitmapsTheDeviceDrawsCloseToTheKernels) {
  // At its size, partly off the surface, and a window of the picture.
  const TDrawCase geometries[] = {
      {3, 2, 16, 12, 0, 0, 16, 12}, {-5, 20, 16, 12, 0, 0, 16, 12}, {3, 2, 10, 7, 4, 3, 10, 7}};
  uint32_t seed = 50;
  for (TKind kind : {TKind::Straight32, TKind::Premultiplied32, TKind::Plane24, TKind::Opaque24, TKind::PaletteAlpha})
    for (uint8_t alpha : {255, 128})
      for (bool gray : {false, true})
        for (const TDrawCase& geometry : geometries) {
          // A new picture for each combination. The seed grows each time, so no two combinations
          // draw the same pixels.
          TPngImagePtr image = MakePicture(kind, 16, 12, seed++);
          TDrawCase d = geometry;
          d.Alpha = alpha;
          d.Gray = gray;
          // The platform's blend rounds its own way: one step either side.
          CheckDraw(*image, TSurfaceKind::DeviceBitmap, d,
                    std::string(KindName(kind)) + ", alpha " + std::to_string(alpha) + (gray ? ", grey" : ""), 2);
        }
  // Scaled and filtered: the software way over a copy of the device's pixels, exact.
  TPngImagePtr image = MakePicture(TKind::Straight32, 16, 12, 77);
  // Scaled with a filter, the draw goes the software way even on a device bitmap, so the default
  // tolerance of 0 is used.
  for (TPngSmoothFilter filter : {psfFastSmooth, psfSmooth}) {
    TDrawCase d{4, 4, 7, 5, 0, 0, 16, 12};
    d.Filter = filter;
    CheckDraw(*image, TSurfaceKind::DeviceBitmap, d, "shrunk with a filter");
  }
}

// ---- Clipping, sizes, limits --------------------------------------------------------

TEST(ImageDrawing, AClipRegionOfTwoRectanglesIsRespected) {
  TPngImagePtr image = MakePicture(TKind::Straight32, 16, 12, 5);
  const TDrawCase cases[] = {
      {2, 2, 16, 12, 0, 0, 16, 12, 255},                  // device way
      {2, 2, 30, 24, 0, 0, 16, 12, 200, false, psfFastSmooth},  // software way
      {2, 2, 30, 24, 0, 0, 1, 12, 255},                   // one-pixel way
  };
  for (TSurfaceKind kind : {TSurfaceKind::Dib32, TSurfaceKind::Dib24, TSurfaceKind::DeviceBitmap})
    for (const TDrawCase& d : cases) {
      constexpr int32_t kWidth = 40, kHeight = 30;
      TTestSurface surface(kind, kWidth, kHeight);
      const std::vector<uint8_t> background = RandomBackground(kWidth, kHeight, surface.HasAlpha(), 3);
      surface.Write(background);
      const std::vector<uint8_t> start = surface.Read();
      // The union covers all rows of columns 0 to 9, and columns 20 to 39 in rows 5 to 14.
      HRGN region = CreateRectRgn(0, 0, 10, 30);
      HRGN second = CreateRectRgn(20, 5, 40, 15);
      CombineRgn(region, region, second, RGN_OR);
      // SelectClipRgn keeps a copy of the region, so both region handles can be deleted right
      // away.
      SelectClipRgn(surface.Dc(), region);
      DeleteObject(second);
      DeleteObject(region);
      Draw(*image, surface.Dc(), d);
      // The clip is removed before reading, so Read sees the whole surface.
      SelectClipRgn(surface.Dc(), nullptr);
      const std::vector<uint8_t> after = surface.Read();
      const std::vector<uint8_t> unclipped =
          Expected(*image, d, PathOf(*image, d, surface.HasAlpha()), start, kWidth, kHeight);
      // Outside the region the expected surface keeps `start`. Inside it takes the unclipped
      // reference, so (25, 10) gets the drawn pixel while (15, 10) keeps the background.
      std::vector<uint8_t> expected = start;
      for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
          const bool inside = (x < 10) || (x >= 20 && y >= 5 && y < 15);
          if (inside) std::memcpy(&expected[4 * size_t(y * kWidth + x)], &unclipped[4 * size_t(y * kWidth + x)], 4);
        }
      // Only the device bitmap gets a tolerance, 2 steps, for the platform's own blending.
      const int tolerance = kind == TSurfaceKind::DeviceBitmap ? 2 : 0;
      EXPECT_EQ(PixelDifferences(expected, after, kWidth, surface.HasAlpha(), tolerance), "")
          << SurfaceName(kind) << ", " << PathName(PathOf(*image, d, surface.HasAlpha())) << " way";
    }
}

TEST(ImageDrawing, OnePixelPicturesStretchToTheirRectangle) {
  for (TKind kind : {TKind::Straight32, TKind::Opaque24, TKind::PaletteAlpha}) {
    TPngImagePtr image = MakePicture(kind, 1, 1, 11);
    for (TSurfaceKind surface : {TSurfaceKind::Dib32, TSurfaceKind::Dib24})
      for (uint8_t alpha : {255, 100})
        for (TPngSmoothFilter filter : {psfDefault, psfSmooth}) {
          // A 1 x 1 picture stretched to 9 x 4 at (5, 3), checked at full opacity and at 100, with
          // and without a filter.
          TDrawCase d{5, 3, 9, 4, 0, 0, 1, 1, alpha};
          d.Filter = filter;
          CheckDraw(*image, surface, d, std::string("1 x 1 ") + KindName(kind));
        }
  }
}

TEST(ImageDrawing, DestinationsAt32767AndScaledSourcesAboveAMillionPixels) {
  // A one-pixel-wide opaque source stretched to 32767 is past the device
  // calls' limit and goes the device way; 32766 is still put opaque.
  TPngImagePtr column = MakePicture(TKind::Opaque24, 1, 12, 21);
  for (int32_t side : {32766, 32767, 40000})
    CheckDraw(*column, TSurfaceKind::Dib24, {-100, 0, side, 12, 0, 0, 1, 12}, "column " + std::to_string(side));
  // 1000 x 1001 pixels shrunk: the device way declines, the software way draws.
  TPngImagePtr large = MakePicture(TKind::Straight32, 1000, 1001, 22);
  // 1000 x 1001 is 1,001,000 pixels, above the 1,000,000 the device way takes when scaled, so it
  // is drawn the software way. The 1000 x 1000 window below stays at the limit.
  CheckDraw(*large, TSurfaceKind::Dib32, {0, 0, 40, 30, 0, 0, 1000, 1001, 200}, "1,001,000 pixels shrunk");
  CheckDraw(*large, TSurfaceKind::Dib32, {0, 0, 40, 30, 0, 0, 1000, 1000, 200}, "1,000,000 pixels shrunk");
}

// ---- Faults mended -----------------------------------------------------------------

// Grey levels and palette entries are shown through the file's gamma; the
// transparent level or entry leaves the background, every other pixel shows
// its colour, by the kernels and by the device's transparent copy alike.
TEST(ImageDrawing, KeysOfGammaCorrectedPicturesLeaveExactlyTheirPixels) {
  for (const char* name : {"testpngs/gray-1-linear-tRNS.png", "testpngs/gray-2-linear-tRNS.png",
                           "testpngs/gray-4-linear-tRNS.png", "testpngs/gray-8-linear-tRNS.png",
                           "testpngs/palette-1-linear-tRNS.png", "pngsuite/ftbbn3p08.png"}) {
    SCOPED_TRACE(name);
    TPngImagePtr image = LoadCorpus(name);
    ASSERT_FALSE(image->Empty());
    ASSERT_EQ(image->TransparencyMode(), 1);
    const TChunkIHDR& header = *image->Picture().Header();
    const TChunktRNS& trns = *image->Picture().Chunks().Find<TChunktRNS>();
    // For a palette picture the key is the transparent palette index; for grey it is the
    // transparent level. Each sample below is compared with this key.
    const uint32_t key = header.ColorType == kPngIndexed ? uint32_t(trns.TransparentIndex) : trns.KeyGrey;
    const int bits = header.LayoutBits();
    // Only the part that fits the 40 x 30 surface is drawn and checked.
    const int32_t w = std::min(image->Width(), 40), h = std::min(image->Height(), 30);
    for (TSurfaceKind kind : {TSurfaceKind::Dib32, TSurfaceKind::DeviceBitmap}) {
      TTestSurface surface(kind, 40, 30);
      surface.Write(std::vector<uint8_t>(4 * 40 * 30, 3));
      Draw(*image, surface.Dc(), {0, 0, w, h, 0, 0, w, h});
      const std::vector<uint8_t> after = surface.Read();
      int keyed = 0, wrong = 0;
      std::string first;
      for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = image->Picture().ReadPixelLine(y);
        for (int32_t x = 0; x < w; ++x) {
          const int bit = x * bits;
          // Samples are packed from the high bits down. For example, with 2 bits per sample, x = 5
          // starts at bit 10, in byte 1, shifted right by 8 - 2 - 2 = 4 and masked with 3.
          const uint32_t sample = uint32_t(row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
          // The colour table entry for the sample gives the colour expected on the surface; keyed
          // samples instead expect the background's 3.
          const TPngRgbQuad& c = header.PixelInfo.Colors[sample];
          // Blue, green, red, the byte order of the surface's pixels.
          const uint8_t expected[3] = {sample == key ? uint8_t(3) : c.Blue, sample == key ? uint8_t(3) : c.Green,
                                       sample == key ? uint8_t(3) : c.Red};
          keyed += sample == key;
          const uint8_t* got = &after[4 * size_t(y * 40 + x)];
          if (std::memcmp(got, expected, 3) != 0 && !wrong++)
            first = "(" + std::to_string(x) + "," + std::to_string(y) + ") level " + std::to_string(sample);
        }
      }
      // The picture must actually contain the key, or the check above would prove nothing about
      // it.
      EXPECT_GT(keyed, 0);
      EXPECT_EQ(wrong, 0) << "on a " << SurfaceName(kind) << ", first at " << first;
    }
  }
}

TEST(ImageDrawing, PaletteTransparencyIsDrawnNotDropped) {
  for (const char* name : {"testpngs/palette-8-tRNS.png", "pngsuite/ftp1n3p08.png"}) {
    TPngImagePtr image = LoadCorpus(name);
    ASSERT_FALSE(image->Empty()) << name;
    const int32_t w = image->Width(), h = image->Height();
    for (TSurfaceKind kind : {TSurfaceKind::Dib32, TSurfaceKind::Dib24, TSurfaceKind::DeviceBitmap}) {
      CheckDraw(*image, kind, {0, 0, std::min(w, 40), std::min(h, 30), 0, 0, std::min(w, 40), std::min(h, 30)},
                name, kind == TSurfaceKind::DeviceBitmap ? 2 : 0);
      // Against plain arithmetic: each drawn pixel is its palette colour at the
      // entry's alpha over the background.
      TTestSurface surface(kind, 40, 30);
      // An opaque white background. The expected pixels below are composed over white in the same
      // way.
      surface.Write(std::vector<uint8_t>(4 * 40 * 30, 255));
      Draw(*image, surface.Dc(), {0, 0, std::min(w, 40), std::min(h, 30), 0, 0, std::min(w, 40), std::min(h, 30)});
      const std::vector<uint8_t> after = surface.Read();
      const TPictureSource source = PictureSourceOf(image->Picture());
      int translucent = 0, wrong = 0;
      for (int32_t y = 0; y < std::min(h, 30); ++y)
        for (int32_t x = 0; x < std::min(w, 40); ++x) {
          uint8_t pixel[4];
          // Reads the pixel as the kernels read it, with its palette entry's alpha.
          ReadSourceRow(source, x, y, 1, pixel);
          uint8_t expected[4] = {255, 255, 255, 255};
          // Composes that pixel over white at full opacity with default parameters, as the plain
          // arithmetic that is expected.
          ModelCompose(expected, pixel, TComposeParams{});
          translucent += pixel[3] != 255;
          for (int c = 0; c < 3; ++c)
            wrong += std::abs(after[4 * size_t(y * 40 + x) + size_t(c)] - expected[c]) >
                     (kind == TSurfaceKind::DeviceBitmap ? 3 : 1);
        }
      EXPECT_EQ(wrong, 0) << name << " on a " << SurfaceName(kind);
      // Shows the file really holds pixels that are not fully opaque, so the blending was actually
      // exercised.
      EXPECT_GT(translucent, 0) << name << " holds transparent pixels";
    }
  }
}

TEST(ImageDrawing, WindowsFarLargerThanThePictureDrawOnlyThePicture) {
  // Windows of 70000 pixels, beyond what one scratch image can hold, around
  // small pictures, on every way that sizes a scratch by the window.
  struct TCase {
    const char* Name;
    TKind Kind;
    TDrawCase Draw;
  } cases[] = {
      {"one-pixel, 70000 rows shrunk", TKind::Straight32, {2, 0, 1, 20, 3, -30000, 1, 70000}},
      {"one-pixel, 70000 columns shrunk", TKind::Straight32, {0, 4, 30, 1, -30000, 2, 70000, 1}},
      {"one-pixel, 70000 rows at their size", TKind::Plane24, {5, -29990, 1, 70000, 2, -30000, 1, 70000, 200}},
      {"device, 70000 x 5 at their size", TKind::Straight32, {-30000, 3, 70000, 5, -30000, 0, 70000, 5, 128}},
      {"device, grey, 70000 columns enlarged", TKind::Plane24, {0, 0, 40, 30, -3000, -2, 70000, 8, 255, true}},
      {"software, 70000 x 70000 smoothed", TKind::Straight32,
       {0, 0, 40, 30, -35000, -35000, 70000, 70000, 255, false, psfFastSmooth}},
      {"opaque, 70000 x 3 at their size", TKind::Opaque24, {-30000, 2, 70000, 3, -30000, 0, 70000, 3}},
      {"opaque, keyed, 70000 x 1 at its size", TKind::KeyedFile, {-30000, 0, 70000, 1, -30000, 5, 70000, 1}},
      {"opaque, keyed, 70000 x 1 shrunk", TKind::KeyedFile, {0, 0, 40, 1, -30000, 5, 70000, 1}},
      {"opaque, keyed, one column widened, 70000 rows", TKind::KeyedFile, {3, -29990, 5, 70000, 7, -30000, 1, 70000}},
  };
  uint32_t seed = 60;
  for (const TCase& c : cases) {
    // 6 x 5 pictures, so nearly all of each 70000-pixel window lies outside the picture.
    TPngImagePtr image = MakePicture(c.Kind, 6, 5, seed++);
    ASSERT_FALSE(image->Empty()) << c.Name;
    for (TSurfaceKind kind : {TSurfaceKind::Dib32, TSurfaceKind::Dib24, TSurfaceKind::DeviceBitmap})
      CheckDraw(*image, kind, c.Draw, c.Name, kind == TSurfaceKind::DeviceBitmap ? 2 : 0);
  }
}

TEST(ImageDrawing, PaintingWithoutMemoryDrawsNothingAndNeverRaises) {
  // Off the main thread every scratch image is a fresh allocation.
  struct TCase {
    const char* Name;
    TKind Kind;
    TDrawCase Draw;
    TSurfaceKind Surface;
  } cases[] = {
      {"device way", TKind::Straight32, {0, 0, 16, 12, 0, 0, 16, 12, 128}, TSurfaceKind::DeviceBitmap},
      // (32-bit pictures blend their own pixels into DIB sections; others a converted copy)
      {"device way, grey", TKind::Plane24, {0, 0, 16, 12, 0, 0, 16, 12, 255, true}, TSurfaceKind::Dib32},
      {"one-pixel way", TKind::Plane24, {0, 0, 1, 30, 0, 0, 1, 12}, TSurfaceKind::Dib32},
      {"software way", TKind::Straight32, {0, 0, 40, 30, 0, 0, 16, 12, 255, false, psfFastSmooth},
       TSurfaceKind::DeviceBitmap},
      {"opaque way, keyed", TKind::KeyedFile, {0, 0, 32, 30, 0, 0, 32, 30}, TSurfaceKind::DeviceBitmap},
  };
  uint32_t seed = 80;
  for (const TCase& c : cases) {
    TPngImagePtr image = MakePicture(c.Kind, 16, 12, seed++);
    // Decoded before allocations are made to fail, so only the drawing's own buffers are refused.
    image->Picture().EnsureDecoded();
    TTestSurface surface(c.Surface, 40, 30);
    surface.Write(RandomBackground(40, 30, surface.HasAlpha(), 5));
    const std::vector<uint8_t> before = surface.Read();
    std::string raised;
    std::thread painter([&] {
      // Every allocation of 16 bytes or more that asks not to raise now fails. The main thread
      // waits at join, so the failing stays limited to the painting.
      FailBufferAllocationsFrom(16);
      try {
        Draw(*image, surface.Dc(), c.Draw);
      } catch (const std::exception& e) {
        raised = e.what();
      }
      // Disarmed inside the thread, before join returns, so no later allocation is refused.
      FailBufferAllocationsFrom(0);
    });
    painter.join();
    EXPECT_EQ(raised, "") << c.Name;
    // A refused buffer must leave the surface exactly as it was.
    EXPECT_EQ(PixelDifferences(before, surface.Read(), 40, surface.HasAlpha()), "") << c.Name << " draws nothing";
  }
}

TEST(ImageDrawing, DevicePicturesAreDrawnFromTheirDc) {
  TPngImagePtr image(CreateObject<TPngImage>());
  // The last two arguments are height then width, so this device picture is 8 wide and 6 high,
  // matching the rectangles below.
  image->CreateBlank(kPngDeviceBitmap, 8, false, true, 6, 8);
  HDC dc = image->DeviceContext();
  ASSERT_NE(dc, nullptr);
  RECT all{0, 0, 8, 6}, half{4, 0, 8, 6};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
  // The whole picture is filled red first, then columns 4 to 7 blue, leaving columns 0 to 3 red.
  FillRect(dc, &all, red);
  FillRect(dc, &half, blue);
  DeleteObject(red);
  DeleteObject(blue);
  for (TSurfaceKind kind : {TSurfaceKind::Dib32, TSurfaceKind::Dib24, TSurfaceKind::DeviceBitmap})
    for (uint8_t alpha : {255, 128}) {
      TTestSurface surface(kind, 20, 10);
      surface.Write(std::vector<uint8_t>(4 * 20 * 10, 0));
      // Drawn at (2, 2) unscaled over black, the picture covers x 2 to 9 and y 2 to 7.
      Draw(*image, surface.Dc(), {2, 2, 8, 6, 0, 0, 8, 6, alpha});
      const std::vector<uint8_t> after = surface.Read();
      const auto at = [&](int x, int y) { return &after[4 * size_t(y * 20 + x)]; };
      // Over black, a full channel drawn at opacity `alpha` comes out near `alpha` itself.
      const int full = alpha;
      // Byte 2 is red, at the picture's top-left pixel (2, 2).
      EXPECT_NEAR(at(2, 2)[2], full, 1) << "red at alpha " << int(alpha) << " on a " << SurfaceName(kind);
      // Byte 0 is blue, at the picture's bottom-right pixel (9, 7).
      EXPECT_NEAR(at(9, 7)[0], full, 1) << "blue";
      // (1, 1) lies just outside the picture, so its red must stay 0.
      EXPECT_EQ(at(1, 1)[2], 0) << "outside";
    }
}

TEST(ImageDrawing, PicturesTooLargeToDrawAreRefusedWhenLoaded) {
  // A valid signature and header of 16385 x 16384 pixels, nothing else needed.
  TPngImagePtr source(CreateObject<TPngImage>());
  source->CreateBlank(kPngGrey, 1, false, false, 16384, 16385);
  TMemoryStream stream;
  source->SaveToStream(stream);
  stream.SetPosition(0);
  TPngImagePtr image(CreateObject<TPngImage>());
  // Loading must raise EPngInvalidSize and leave the image empty.
  EXPECT_THROW(image->LoadFromStream(stream), EPngInvalidSize);
  EXPECT_TRUE(image->Empty());
}

TEST(ImageDrawing, DataThatDoesNotDecodeNeverRaisesWhenPainted) {
  TPngImagePtr good = MakePicture(TKind::Opaque24, 8, 8, 4);
  TMemoryStream saved;
  good->SaveToStream(saved);
  std::vector<uint8_t> bytes(size_t(saved.Size()));
  saved.SetPosition(0);
  // Copies the saved file into a byte vector so its data can be damaged.
  saved.Read(bytes.data(), int32_t(bytes.size()));
  // Spoil the compressed data after the zlib header (IDAT data follows the
  // 8-byte signature, the 25-byte IHDR chunk and the 8-byte IDAT head).
  for (size_t i = 8 + 25 + 8 + 2; i < 8 + 25 + 8 + 12; ++i) bytes[i] ^= 0x5A;
  TMemoryStream spoiled;
  spoiled.Write(bytes.data(), int32_t(bytes.size()));
  spoiled.SetPosition(0);
  TPngImagePtr image(CreateObject<TPngImage>());
  // Loading the damaged file must not raise, because the test goes on to draw it.
  image->LoadFromStream(spoiled);
  spoiled.SetPosition(0);
  // A second copy is used to show the data fails to decode, leaving `image` undecoded until it is
  // drawn.
  TPngImagePtr same(CreateObject<TPngImage>());
  same->LoadFromStream(spoiled);
  SetImageDiagnostics(true);  // the decoder's error is raised only under the diagnostic switch
  EXPECT_THROW(same->Picture().EnsureDecoded(), EPngError) << "the data really does not decode";
  SetImageDiagnostics(false);
  TTestSurface surface(TSurfaceKind::Dib32, 10, 10);
  EXPECT_NO_THROW(Draw(*image, surface.Dc(), {0, 0, 8, 8, 0, 0, 8, 8}));
  EXPECT_NO_THROW(Draw(*image, surface.Dc(), {0, 0, 8, 8, 0, 0, 8, 8, 100}));
}

// ---- Blur and copies ---------------------------------------------------------------

TEST(ImageOperations, BlurChoosesItsKernelByTheVectorLevelAndConvertsNarrowPictures) {
  // At vector level 3 the blur uses the Gaussian kernel; at any other level it uses the 3 x 3 box
  // kernel.
  const bool gaussian = ProcessorVectorLevel() == 3;
  TPngImagePtr image = MakePicture(TKind::Straight32, 20, 15, 8);
  std::vector<uint8_t> expected(4 * 20 * 15);
  // Each row is 20 pixels of 4 bytes, 80 bytes.
  for (int32_t y = 0; y < 15; ++y) std::memcpy(&expected[size_t(y) * 80], image->Picture().PixelLine(y), 80);
  BlurPixels({expected.data(), 20, 15, 80, TPixelLayout::Bgra32}, {}, 3, 2, 10, 0, 2,
             gaussian ? TBlurKernel::Gaussian : TBlurKernel::Box3x3);
  // The image's blur must give byte for byte what BlurPixels gave on the copied rows.
  image->Blur(2, 10, 2, 3, 0);
  for (int32_t y = 0; y < 15; ++y)
    EXPECT_EQ(std::memcmp(&expected[size_t(y) * 80], image->Picture().PixelLine(y), 80), 0) << "row " << y;

  TPngImagePtr palette = MakePicture(TKind::PaletteAlpha, 6, 6, 9);
  // The palette picture is converted to 32 bits before it is blurred.
  palette->Blur(1, 0, 0, 0, 0);
  EXPECT_TRUE(palette->Picture().Is32Bit()) << "converted to 32 bits first";

  try {
    // This rectangle goes outside the 20 x 15 picture, so Blur must raise with the text for an
    // invalid rectangle.
    image->Blur(1, 5, 40, 40, 5);
    ADD_FAILURE() << "a rectangle off the picture raises";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), String(u"Invalid rectangular area."));
  }
}

TEST(ImageOperations, TheErrorTableKeepsItsTenTexts) {
  const char16_t* texts[] = {u"Invalid image data.", u"Invalid device handle or regional.", u"Invalid bitmap handle.",
                             u"Invalid rectangular area.", u"Not enough memory.", u"Illegal parameters.",
                             u"Must be 32 bit image pixel format.", u"Must be 8 bit image pixel format.",
                             u"The image pixel format not supported.", u"Not invertible transformation matrix."};
  // Each text is pinned to its index, so reordering the table fails here.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(String(PixelErrorText(TPixelError(i))), String(texts[i])) << i;
}

TEST(ImageOperations, CopyImageAndConvertPixelsBetweenImages) {
  TPngImagePtr source = MakePicture(TKind::Plane24, 8, 6, 31);
  TPngImagePtr dest(CreateObject<TPngImage>());
  // The destination is 5 x 5 with alpha, smaller than the 8 x 6 source, so the copy is cut.
  dest->CreateBlank(kPngTrueColorAlpha, 8, true, false, 5, 5);
  source->SetAlphaMode(TPngAlphaMode::Premultiplied);
  ASSERT_TRUE(CopyImage(*dest, *source, 10, 10, 1, 2, 4, 1));  // clipped to 4 x 3
  EXPECT_EQ(dest->AlphaMode(), TPngAlphaMode::Premultiplied);
  // The source keeps colour 4 bytes apart with alpha in a separate line. Row 1, column 3 of the
  // source lands at row 2, column 1 of the destination.
  const uint8_t* from = source->Picture().PixelLine(1) + 3 * 4;
  const uint8_t* to = dest->Picture().PixelLine(2) + 4 * 1;
  EXPECT_EQ(std::memcmp(from, to, 3), 0);
  EXPECT_EQ(to[3], source->GetAlphaLine(1)[4]);
  EXPECT_EQ(dest->Picture().PixelLine(1)[4 * 4 + 3], 0) << "outside the copy stays";
  // The destination's last column, 4, takes source column 7 from the same source row.
  EXPECT_EQ(dest->Picture().PixelLine(2)[4 * 4 + 3], source->GetAlphaLine(1)[7]) << "last column copied";

  TConvertOptions options;
  options.Premultiply = true;
  source->SetAlphaMode(TPngAlphaMode::Straight);
  // Converts a single pixel, premultiplying a source that is now straight.
  ASSERT_TRUE(ConvertPixels(*dest, 0, 0, *source, 0, 0, 1, 1, options));
  const uint8_t a = source->GetAlphaLine(0)[0];
  // The premultiplied blue byte must equal Mul[alpha][blue] of the source pixel.
  EXPECT_EQ(dest->Picture().PixelLine(0)[0], Mul[a][source->Picture().PixelLine(0)[0]]);
  EXPECT_EQ(dest->AlphaMode(), TPngAlphaMode::Premultiplied);

  TPngImagePtr device(CreateObject<TPngImage>());
  device->CreateBlank(kPngDeviceBitmap, 8, false, true, 4, 4);
  // A device picture has no pixels for CopyImage to read, so CopyImage must return false.
  EXPECT_FALSE(CopyImage(*dest, *device, 4, 4, 0, 0, 0, 0)) << "no pixels to copy from a device picture";
}

}  // namespace
