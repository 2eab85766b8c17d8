// The alpha-keeping device operations on 32-bit surfaces (reached directly
// and through the device), alpha-preserving DCs registered and not, and one
// picture painted into a window on the screen and captured.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../pixels/pixel_test_support.h"
#include "engine/image/picture/device_surface_win.h"
#include "engine/image/picture/image_dc_registry_win.h"
#include "engine/image/picture/png_image_win.h"
#include "engine/image/picture/raster_ops_win.h"
#include "engine/image/pixels/convert.h"
#include "engine/image/pixels/compose_picture.h"
#include "test_surface_win.h"

namespace {

// Pixels whose alpha runs through 0, 255 and values between, colours fixed.
std::vector<uint8_t> AlphaRamp(int32_t count) {
  // Four bytes per pixel, alpha in the fourth. Alpha is i*37 kept to 8 bits, so it wraps: i=0
  // gives 0, i=6 gives 222, i=7 gives 259-256=3. The colour bytes only stay unwrapped while count
  // is at most 56; the tests here use 16 and 32.
  std::vector<uint8_t> bytes(4 * size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    uint8_t* p = &bytes[4 * size_t(i)];
    p[0] = uint8_t(10 + i), p[1] = uint8_t(100 + i), p[2] = uint8_t(200 - i), p[3] = uint8_t(i * 37);
  }
  return bytes;
}

TEST(RasterOps, FixAlphaAfterGdiInvertsOrFillsTheAlphaOnlyInsideTheClipRegion) {
  constexpr int32_t kWidth = 8, kHeight = 4;
  // Reached directly, and through the device operations (a world transform
  // hides the bits from direct access).
  for (bool through_device : {false, true})
    for (bool copy_source : {false, true}) {
      TTestSurface surface(TSurfaceKind::Dib32, kWidth, kHeight);
      const std::vector<uint8_t> start = AlphaRamp(kWidth * kHeight);
      surface.Write(start);
      // The advanced graphics mode makes ReachDeviceBits fail, which the next check confirms, so
      // FixAlphaAfterGdi has to go through the device operations.
      if (through_device) SetGraphicsMode(surface.Dc(), GM_ADVANCED);
      TDeviceBits bits;
      EXPECT_EQ(ReachDeviceBits(surface.Dc(), bits), !through_device);
      // The clip keeps columns 0 to 5. The 10-wide span asked for from column 1 is cut at column
      // 6, so only rows 1 and 2, columns 1 to 5, may change.
      HRGN clip = CreateRectRgn(0, 0, 6, 4);
      SelectClipRgn(surface.Dc(), clip);
      // SelectClipRgn keeps its own copy of the region, so the handle can be deleted at once.
      DeleteObject(clip);
      FixAlphaAfterGdi(surface.Dc(), 1, 1, 10, 2, false, copy_source);
      SelectClipRgn(surface.Dc(), nullptr);
      std::vector<uint8_t> expected = start;
      for (int32_t y = 1; y < 3; ++y)
        for (int32_t x = 1; x < 6; ++x) {
          uint8_t& alpha = expected[4 * size_t(y * kWidth + x) + 3];
          // For example, pixel (1,1) is ramp index 9, with alpha 333-256=77. It becomes 255 when
          // copying the source, or 178 when inverted.
          alpha = copy_source ? 255 : uint8_t(255 - alpha);
        }
      EXPECT_EQ(PixelDifferences(expected, surface.Read(), kWidth, true), "")
          << (through_device ? "device operations" : "direct") << (copy_source ? ", copy source" : ", inverted");
    }
}

// The advanced mode again forces the device path, which selects a brush of its own. The caller's
// brush must be selected again afterwards.
TEST(RasterOps, FixAlphaAfterGdiPutsTheCallersBrushBack) {
  TTestSurface surface(TSurfaceKind::Dib32, 4, 4);
  SetGraphicsMode(surface.Dc(), GM_ADVANCED);  // through the device operations
  HBRUSH own = CreateSolidBrush(RGB(1, 2, 3));
  HGDIOBJ before = SelectObject(surface.Dc(), own);
  FixAlphaAfterGdi(surface.Dc(), 0, 0, 4, 4, false, true);
  EXPECT_EQ(GetCurrentObject(surface.Dc(), OBJ_BRUSH), own);
  SelectObject(surface.Dc(), before);
  DeleteObject(own);
}

// A 24-bit source: what the device copies carries no alpha.
struct TSource {
  // AlphaRamp's fourth bytes go into a 24-bit surface, so copies taken from it bring no alpha of
  // their own.
  TTestSurface Surface{TSurfaceKind::Dib24, 4, 4};
  TSource() { Surface.Write(AlphaRamp(16)); }
};

TEST(RasterOps, StretchCopyKeepAlphaRepairsOnlyWhereTheDestinationsAlphaCounts) {
  TSource source;
  TTestSurface alpha_source(TSurfaceKind::Dib32, 4, 4);
  std::vector<uint8_t> nine = AlphaRamp(16);
  // Every alpha is set to 9, a value no repair produces, so it shows when the source's alpha
  // reaches the destination.
  for (size_t i = 3; i < nine.size(); i += 4) nine[i] = 9;
  alpha_source.Write(nine);
  // What a plain device copy gives, to compare the unrepaired cases with.
  TTestSurface plain(TSurfaceKind::Dib32, 8, 8);
  plain.Write(std::vector<uint8_t>(4 * 64, 77));
  // This StretchBlt is the reference for cases that expect no repair; ExpectedAlpha -1 compares
  // against the alpha it left in the first pixel.
  StretchBlt(plain.Dc(), 0, 0, 8, 8, source.Surface.Dc(), 0, 0, 4, 4, SRCCOPY);
  const uint8_t plain_alpha = plain.Read()[3];

  struct TCase {
    const char* Name;
    bool Registered;
    bool FromAlphaSurface;
    DWORD Rop;
    int ExpectedAlpha;  // -1: what the plain copy gave
  } cases[] = {
      {"no operation onto an alpha surface: repaired", false, false, 0, 255},
      {"source copy onto an unregistered surface: plain", false, false, SRCCOPY, -1},
      {"source copy onto a registered surface: repaired", true, false, SRCCOPY, 255},
      {"from an alpha surface: its alpha comes along", true, true, SRCCOPY, 9},
      {"other operation onto a registered surface: alpha 255", true, false, SRCPAINT, 255},
  };
  // Each case starts from a fresh 8×8 destination whose bytes are all 77.
  for (const TCase& c : cases) {
    TTestSurface dest(TSurfaceKind::Dib32, 8, 8);
    dest.Write(std::vector<uint8_t>(4 * 64, 77));
    // The DC is registered only around the call and removed before the surface goes away, so the
    // registry is left with no handle to a deleted DC.
    if (c.Registered) AddAlphaPreservingDc(dest.Dc());
    HDC from = c.FromAlphaSurface ? alpha_source.Dc() : source.Surface.Dc();
    EXPECT_TRUE(StretchCopyKeepAlpha(dest.Dc(), 0, 0, 8, 8, from, 0, 0, 4, 4, c.Rop)) << c.Name;
    if (c.Registered) RemoveAlphaPreservingDc(dest.Dc());
    const std::vector<uint8_t> after = dest.Read();
    int wrong = 0;
    // Counts every pixel whose alpha differs from the expected value; the message reports the
    // first pixel's alpha.
    for (size_t i = 3; i < after.size(); i += 4) wrong += after[i] != (c.ExpectedAlpha < 0 ? plain_alpha : c.ExpectedAlpha);
    EXPECT_EQ(wrong, 0) << c.Name << " (alpha of the first pixel " << int(after[3]) << ")";
    // Source pixel 0 has blue 10. SRCPAINT ORs it into the 77 already there, giving 79. Every
    // other case, including operation 0, leaves the plain copy's 10.
    EXPECT_EQ(after[0], c.Rop == SRCPAINT ? (77 | 10) : 10) << c.Name << ": colours copied";
  }
}

TEST(RasterOps, AnImagesDcIsAlphaPreservingUnlessItsAlphaIsInvalid) {
  TSource source;
  for (TPngAlphaMode mode : {TPngAlphaMode::Straight, TPngAlphaMode::Invalid}) {
    TPngImagePtr image(CreateObject<TPngImage>());
    image->CreateBlank(kPngTrueColorAlpha, 8, true, true, 8, 8);
    image->SetAlphaMode(mode);
    HDC dc = image->DeviceContext();
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(IsAlphaSurface(dc));
    // An image whose alpha mode is Invalid still counts as an alpha surface but not as one whose
    // alpha is preserved.
    EXPECT_EQ(IsAlphaPreservingSurface(dc), mode != TPngAlphaMode::Invalid);
    StretchCopyKeepAlpha(dc, 0, 0, 8, 8, source.Surface.Dc(), 0, 0, 4, 4, SRCCOPY);
    // GDI may batch the drawing, so it is flushed before the image's pixels are read back.
    GdiFlush();
    if (mode == TPngAlphaMode::Straight) {
      // Copied from a 24-bit source onto a preserving DC, the first pixel of row 3 must come out
      // opaque.
      EXPECT_EQ(image->Picture().PixelLine(3)[3], 255);
    }
  }
  // A 24-bit DIB is neither an alpha surface nor an alpha-preserving one.
  TTestSurface surface(TSurfaceKind::Dib24, 2, 2);
  EXPECT_FALSE(IsAlphaSurface(surface.Dc()));
  EXPECT_FALSE(IsAlphaPreservingSurface(surface.Dc()));
}

// ---- A picture on the screen ------------------------------------------------------

TPngImage* g_shown = nullptr;

// Paints the whole client area white, then draws g_shown with DrawEx. The window procedure has no
// other way to reach the picture than the global.
LRESULT CALLBACK ShowingWindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT all;
    GetClientRect(window, &all);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    g_shown->DrawEx(dc, 10, 0, psfDefault, false, 200, 12, 16, 0, 0, 12, 16, 8);
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcW(window, message, w, l);
}

TEST(ImageOnScreen, APictureInAShownWindowLooksAsComposed) {
  TByteSource random(12);
  TPngImagePtr image(CreateObject<TPngImage>());
  image->CreateBlank(kPngTrueColorAlpha, 8, true, false, 12, 16);
  // Each of the 12 rows gets 64 random bytes, that is 16 pixels of four bytes.
  for (int32_t y = 0; y < 12; ++y) random.Fill(image->Picture().PixelLine(y), 64);
  g_shown = image.get();
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = ShowingWindowProc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"RdImageOnScreen";
  RegisterClassW(&window_class);
  constexpr int32_t kLeft = 120, kTop = 90, kWidth = 40, kHeight = 30;
  // A topmost popup without a frame, so the screen area at kLeft, kTop holds only the client area
  // and nothing covers it.
  HWND window = CreateWindowExW(WS_EX_TOPMOST, L"RdImageOnScreen", L"", WS_POPUP | WS_VISIBLE, kLeft, kTop, kWidth,
                                kHeight, nullptr, nullptr, window_class.hInstance, nullptr);
  ASSERT_NE(window, nullptr);

  // White, and the picture at alpha 200 blended as the device way blends it.
  std::vector<uint8_t> expected(4 * kWidth * kHeight, 255);
  std::vector<uint8_t> premultiplied(4 * 16 * 12);
  const TPixelView copy{premultiplied.data(), 16, 12, 64, TPixelLayout::Bgra32};
  TConvertOptions options;
  options.Premultiply = true;
  // ComposePicture is told the source is premultiplied, so the straight pixels are converted into
  // a premultiplied copy first.
  ConvertPixels(copy, 0, 0, PictureSourceOf(image->Picture()), 0, 0, 16, 12, options);
  TPictureSource source;
  source.Pixels = copy;
  TComposeParams blend;
  blend.Alpha = 200;
  blend.Premultiplied = true;
  // A view into the expected white image with its top-left at column 10, row 8 and a stride of one
  // 40-pixel row. The 16×12 picture is composed there at alpha 200.
  const TPixelView at{&expected[4 * size_t(8 * kWidth + 10)], 16, 12, 4 * kWidth, TPixelLayout::Bgra32};
  ComposePicture(at, source, {0, 0, 16, 12, 16, 12, 0, 0}, psfDefault, blend);

  // The window reaches the screen when the system gets round to it: repaint
  // and look again until it shows there (or a generous time has passed).
  TTestSurface captured(TSurfaceKind::Dib32, kWidth, kHeight);
  std::string differences;
  // A 30-second deadline. The loop leaves early as soon as the capture matches.
  const ULONGLONG give_up = GetTickCount64() + 30000;
  do {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC screen = GetDC(nullptr);
    BitBlt(captured.Dc(), 0, 0, kWidth, kHeight, screen, kLeft, kTop, SRCCOPY);
    ReleaseDC(nullptr, screen);
    // False leaves the alpha bytes out of the comparison, since a screen capture carries no
    // meaningful alpha.
    differences = PixelDifferences(expected, captured.Read(), kWidth, false, 3);
    if (differences.empty()) break;
    Sleep(10);
  } while (GetTickCount64() < give_up);
  // The window, class and global are cleaned up before the check, so a failing comparison leaves
  // nothing behind for the tests that follow.
  DestroyWindow(window);
  UnregisterClassW(L"RdImageOnScreen", window_class.hInstance);
  g_shown = nullptr;
  EXPECT_EQ(differences, "");
}

}  // namespace
