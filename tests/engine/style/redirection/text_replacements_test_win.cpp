// The text functions' replacements on 32-bit DIB sections under Wine, inside
// the engine's start-up (which redirects the program's imports): the test's
// own DrawTextW, TextOutW and ExtTextOutW calls reach the replacements, and
// the platform's functions are called through their saved addresses for
// the reference.

#include "engine/style/redirection/text_replacements_win.h"

#include "vcl/win_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_startup.h"
#include "engine/image/picture/image_dc_registry_win.h"
#include "engine/image/picture/png_image_win.h"
#include "engine/image/picture/scratch_images_win.h"
#include "engine/image/pixels/pixel_tables.h"
#include "engine/image/pixels/text_on_pixels.h"
#include "engine/style/redirection/redirection_table_win.h"
#include "vcl/colors.h"
#include "vcl/label.h"

#include "support/dib_surface.h"

namespace {

using TF = TRedirectedFunction;

// The engine starts once for the whole suite, so every test's own DrawTextW, TextOutW and
// ExtTextOutW calls reach the replacements. It stops after the last test.
class TextRedirection : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(StartEngine()); }
  static void TearDownTestSuite() { StopEngine(); }
};

// The test surface with Tahoma 13 px selected, marked alpha-preserving
// unless asked otherwise.
class TSurface : public DibSurface {
 public:
  // An lfHeight of -13 asks GDI for a character height of 13 pixels. Without antialiasing each
  // glyph pixel is either drawn or not, which makes the platform's mask exact.
  TSurface(int32_t width, int32_t height, uint32_t fill, bool preserving = true) : DibSurface(width, height, fill) {
    LOGFONTW font{};
    font.lfHeight = -13;
    font.lfQuality = NONANTIALIASED_QUALITY;
    std::wcscpy(font.lfFaceName, L"Tahoma");
    font_ = CreateFontIndirectW(&font);
    old_font_ = SelectObject(dc(), font_);
    // In transparent mode only glyph pixels are written, so the platform's mask holds the glyphs
    // alone.
    SetBkMode(dc(), TRANSPARENT);
    // The replacements treat only registered DCs specially. A surface built with preserving =
    // false gives the forwarded path, which is both the reference and what the forwarding test
    // checks.
    if (preserving) AddAlphaPreservingDc(dc());
  }
  // Unregistering comes first, so the DC is never registered while its font is being swapped back.
  // The font is deleted only once it is no longer selected.
  ~TSurface() {
    RemoveAlphaPreservingDc(dc());
    SelectObject(dc(), old_font_);
    DeleteObject(font_);
  }

 private:
  HFONT font_ = nullptr;
  HGDIOBJ old_font_ = nullptr;
};

// The platform's own functions, for the reference drawings.
int PlatformDrawText(HDC dc, const wchar_t* text, int count, RECT* rect, UINT format) {
  // The saved platform address skips the redirected import, so the reference drawing is the
  // platform's own.
  return reinterpret_cast<decltype(&::DrawTextW)>(PlatformAddress(TF::DrawTextW))(dc, text, count, rect, format);
}
BOOL PlatformExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, const wchar_t* text, UINT count) {
  return reinterpret_cast<decltype(&::ExtTextOutW)>(PlatformAddress(TF::ExtTextOutW))(dc, x, y, options, rect, text,
                                                                                       count, nullptr);
}

// The pixels the platform's drawing touches: drawn on an opaque surface,
// where it writes alpha 0.
template <class Draw>
std::vector<bool> TouchedByPlatform(int32_t width, int32_t height, Draw&& draw) {
  // The surface is opaque white and not registered, so the replacements forward, and the
  // platform's marks show up as alpha 0.
  TSurface surface(width, height, 0xFFFFFFFF, false);
  draw(surface);
  std::vector<bool> touched;
  // 0xFFFFFFFF stays untouched, while any pixel whose top byte became 0, whatever its colour,
  // counts as touched.
  for (uint32_t pixel : surface.Pixels()) touched.push_back((pixel >> 24) == 0);
  return touched;
}

int32_t Count(const std::vector<bool>& mask) { return int32_t(std::count(mask.begin(), mask.end(), true)); }

// Every pixel of `surface`: `on` where `mask` is set, `off` elsewhere.
testing::AssertionResult PixelsAre(const TSurface& surface, const std::vector<bool>& mask, uint32_t on, uint32_t off) {
  // The pixels come in row order, so index i is at (i % width, i / width), which is what the
  // failure message prints.
  const std::vector<uint32_t> pixels = surface.Pixels();
  for (size_t i = 0; i < pixels.size(); ++i) {
    const uint32_t expected = mask[i] ? on : off;
    if (pixels[i] != expected) {
      // Only the first mismatch is reported, to keep a failing output short.
      return testing::AssertionFailure() << "pixel (" << i % surface.width() << ", " << i / surface.width()
                                         << ") is " << std::hex << pixels[i] << ", expected " << expected;
    }
  }
  return testing::AssertionSuccess();
}

TEST_F(TextRedirection, AlphaOnlyOnGlyphPixelsInTheTextColour) {
  const auto draw = [](TSurface& s) {
    SetTextColor(s.dc(), RGB(0x20, 0x40, 0xC0));
    RECT r{4, 4, 116, 26};
    DrawTextW(s.dc(), L"Glyphs only", -1, &r, DT_LEFT | DT_SINGLELINE);
  };
  const std::vector<bool> glyphs = TouchedByPlatform(120, 30, draw);
  // More than 40 glyph pixels make sure the comparison below has something to compare.
  ASSERT_GT(Count(glyphs), 40);

  TSurface transparent(120, 30, 0);
  draw(transparent);
  // RGB(0x20, 0x40, 0xC0) appears in the BGRA pixel as 0x2040C0 with full alpha. Every glyph pixel
  // takes it, and every other pixel stays fully transparent.
  EXPECT_TRUE(PixelsAre(transparent, glyphs, 0xFF2040C0, 0));

  // Over an opaque background the platform draws directly and the alpha is repaired.
  TSurface opaque(120, 30, 0xFF336699);
  draw(opaque);
  // Outside the glyphs the opaque background must keep its colour and its alpha of 0xFF.
  EXPECT_TRUE(PixelsAre(opaque, glyphs, 0xFF2040C0, 0xFF336699));

  // The same through TextOutW and ExtTextOutW.
  const auto line = [](TSurface& s) {
    SetTextColor(s.dc(), RGB(0x20, 0x40, 0xC0));
    TextOutW(s.dc(), 4, 4, L"Glyphs", 6);
    ExtTextOutW(s.dc(), 60, 4, 0, nullptr, L"only", 4, nullptr);
  };
  // The mask for the two-call line comes from the same two calls made on the forwarded,
  // unregistered surface.
  const std::vector<bool> line_glyphs = TouchedByPlatform(120, 30, line);
  TSurface line_surface(120, 30, 0);
  line(line_surface);
  EXPECT_TRUE(PixelsAre(line_surface, line_glyphs, 0xFF2040C0, 0));
}

TEST_F(TextRedirection, TextAlphaIsHonoured) {
  const auto draw = [](TSurface& s, COLORREF color) {
    SetTextColor(s.dc(), color);
    TextOutW(s.dc(), 3, 3, L"Half", 4);
  };
  // The mask is drawn in black; on an opaque surface any colour touches the same pixels.
  const std::vector<bool> glyphs = TouchedByPlatform(60, 24, [&](TSurface& s) { draw(s, 0); });
  TSurface transparent(60, 24, 0);
  draw(transparent, 0x800000FF);  // red at alpha 0x80
  EXPECT_EQ(GetTextColor(transparent.dc()), 0x800000FFu) << "colour put back";
  // Premultiplied half red: red 0xFF scaled by alpha 0x80 through MulTrunc, green and blue 0,
  // alpha 0x80.
  const uint32_t half_red = 0x80000000u | uint32_t(MulTrunc[0x80][0xFF]) << 16;
  EXPECT_TRUE(PixelsAre(transparent, glyphs, half_red, 0));

  // Over opaque white: red 255, green and blue half of white, opaque.
  TSurface white(60, 24, 0xFFFFFFFF);
  // Blending half-alpha red over opaque white keeps red at 0xFF. Green and blue become about 0xFF
  // * (1 - 0x80 / 0xFF) = 0x7F, and alpha stays 0xFF; a tolerance of 1 allows for rounding.
  draw(white, 0x800000FF);
  const std::vector<uint32_t> pixels = white.Pixels();
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (!glyphs[i]) {
      ASSERT_EQ(pixels[i], 0xFFFFFFFFu) << i;
      continue;
    }
    ASSERT_EQ(pixels[i] >> 24, 0xFFu) << i;
    ASSERT_NEAR(int(pixels[i] >> 16 & 0xFF), 0xFF, 1) << i;
    ASSERT_NEAR(int(pixels[i] & 0xFF), 0x7F, 1) << i;
  }
}

// For each format the replacement must return what the platform returns and leave the same
// rectangle. With DT_MODIFYSTRING it must also leave the same rewritten text in the buffer.
TEST_F(TextRedirection, MeasuringEllipsisAndModifiedTextMatchThePlatform) {
  struct TCase {
    const char* Name;
    const wchar_t* Text;
    UINT Format;
    RECT Rect;
  } cases[] = {
      {"calc rect, one line", L"Measure me", DT_CALCRECT | DT_SINGLELINE, {5, 5, 200, 40}},
      {"calc rect, word break", L"Measure these words in lines", DT_CALCRECT | DT_WORDBREAK, {5, 5, 80, 40}},
      {"calc rect with the shadow flag", L"Measure me", DT_CALCRECT | kTextShadowFlag, {5, 5, 200, 40}},
      {"centred", L"Centred", DT_CENTER | DT_SINGLELINE | DT_VCENTER, {5, 5, 150, 40}},
      {"bottom right", L"Corner", DT_RIGHT | DT_SINGLELINE | DT_BOTTOM, {5, 5, 150, 40}},
      {"end ellipsis", L"A caption far too long for it", DT_END_ELLIPSIS | DT_SINGLELINE, {5, 5, 90, 25}},
      {"end ellipsis, modified", L"A caption far too long for it", DT_END_ELLIPSIS | DT_SINGLELINE | DT_MODIFYSTRING,
       {5, 5, 90, 25}},
      {"word break with ellipsis", L"Several words that wrap and then do not fit",
       DT_WORDBREAK | DT_END_ELLIPSIS | DT_MODIFYSTRING, {5, 5, 90, 36}},
      {"path ellipsis, modified", L"C:\\Program Files\\Corvane\\Systavo\\Skin\\classic.dll",
       DT_PATH_ELLIPSIS | DT_SINGLELINE | DT_MODIFYSTRING, {5, 5, 140, 25}},
      {"no clip, right of an empty rectangle", L"Outside", DT_NOCLIP | DT_SINGLELINE | DT_RIGHT, {120, 10, 120, 10}},
  };
  for (const TCase& c : cases) {
    const auto run = [&](TSurface& s, bool platform, std::wstring& text, RECT& rect) {
      text.assign(c.Text);
      // DT_MODIFYSTRING writes the shortened text with its ellipsis back into the buffer, which
      // can take a few characters more than the text had. The eight NULs give that room and keep
      // both buffers the same length for the comparison.
      text.resize(text.size() + 8, L'\0');
      rect = c.Rect;
      SetTextColor(s.dc(), RGB(0, 0, 0x80));
      // The reference call has kTextShadowFlag cleared, so the shadow case checks that the flag
      // changes neither the measurement nor the result.
      return platform ? PlatformDrawText(s.dc(), text.data(), -1, &rect, c.Format & ~kTextShadowFlag)
                      : DrawTextW(s.dc(), text.data(), -1, &rect, c.Format);
    };
    std::wstring platform_text, text;
    RECT platform_rect{}, rect{};
    int platform_result = 0;
    const std::vector<bool> glyphs =
        TouchedByPlatform(220, 50, [&](TSurface& s) { platform_result = run(s, true, platform_text, platform_rect); });
    TSurface surface(220, 50, 0);
    const int result = run(surface, false, text, rect);
    EXPECT_EQ(result, platform_result) << c.Name;
    EXPECT_TRUE(EqualRect(&rect, &platform_rect)) << c.Name;
    EXPECT_EQ(text, platform_text) << c.Name;
    // DT_CALCRECT only measures and draws nothing, so pixels are compared only for the drawing
    // cases.
    if (!(c.Format & DT_CALCRECT)) {
      EXPECT_GT(Count(glyphs), 20) << c.Name;
      // RGB(0, 0, 0x80) becomes the opaque BGRA pixel 0xFF000080.
      EXPECT_TRUE(PixelsAre(surface, glyphs, 0xFF000080, 0)) << c.Name;
    }
  }
}

// One line placed by each alignment in a rectangle taller and one shorter
// than the text, in the label's, the caption's and the title's fonts: the
// engine's area holds every pixel the platform draws. Where the platform's
// black on white is not white the engine's text has alpha; without a shadow
// nowhere else, with one nothing the platform drew itself (alpha 0 with a
// colour) is left anywhere.
TEST_F(TextRedirection, AreaHoldsEveryGlyphPixelForEachPlacement) {
  struct TFont {
    int32_t Height;
    int Weight;
  };
  // There are three sizes, one of them bold, each tried with and without antialiasing below.
  const TFont fonts[] = {{13, FW_NORMAL}, {18, FW_BOLD}, {24, FW_NORMAL}};
  const UINT placements[] = {DT_LEFT | DT_TOP, DT_CENTER | DT_VCENTER, DT_RIGHT | DT_BOTTOM, DT_LEFT | DT_BOTTOM};
  // The second rectangle is 8 pixels tall, shorter than the text in every font. Centred and bottom
  // placements therefore push glyphs above its top edge.
  const RECT rects[] = {{6, 6, 150, 64}, {6, 6, 150, 14}};
  for (const TFont& f : fonts) {
    for (const bool antialiased : {false, true}) {
      LOGFONTW logfont{};
      logfont.lfHeight = -f.Height;
      logfont.lfWeight = f.Weight;
      logfont.lfQuality = antialiased ? ANTIALIASED_QUALITY : NONANTIALIASED_QUALITY;
      std::wcscpy(logfont.lfFaceName, L"Tahoma");
      HFONT font = CreateFontIndirectW(&logfont);
      for (const UINT placement : placements) {
        for (const RECT& rect : rects) {
          for (const UINT shadow : {0u, UINT(kTextShadowFlag)}) {
            const auto draw = [&](DibSurface& surface, bool platform) {
              HGDIOBJ old = SelectObject(surface.dc(), font);
              SetBkMode(surface.dc(), TRANSPARENT);
              SetTextColor(surface.dc(), 0);
              RECT r = rect;
              const UINT format = placement | DT_SINGLELINE;
              // The platform draws black on opaque white. The engine draws on a registered
              // transparent surface, with the shadow flag when it is set.
              if (platform) PlatformDrawText(surface.dc(), L"Systavo Skin", -1, &r, format);
              else DrawTextW(surface.dc(), L"Systavo Skin", -1, &r, format | shadow);
              SelectObject(surface.dc(), old);
            };
            DibSurface white(170, 80, 0xFFFFFFFF);
            draw(white, true);
            DibSurface transparent(170, 80, 0);
            // Only the engine's drawing is registered; the white reference stays on the forwarded
            // path.
            AddAlphaPreservingDc(transparent.dc());
            draw(transparent, false);
            RemoveAlphaPreservingDc(transparent.dc());
            const std::string name = std::to_string(f.Height) + (antialiased ? " antialiased" : "") + " placement " +
                                     std::to_string(placement) + " rect bottom " + std::to_string(rect.bottom) +
                                     (shadow ? " shadow" : "");
            int32_t glyphs = 0;
            for (int32_t y = 0; y < white.height(); ++y)
              for (int32_t x = 0; x < white.width(); ++x) {
                // Rgb ignores alpha, so a glyph is any pixel the platform's black changed from
                // white, antialiased edges included.
                const bool glyph = white.Rgb(x, y) != 0xFFFFFF;
                const uint32_t pixel = transparent.Pixel(x, y);
                glyphs += glyph;
                if (glyph) {
                  // Every pixel the platform coloured must have some alpha in the engine's result,
                  // so its area lost no glyph pixel.
                  ASSERT_NE(pixel >> 24, 0u) << name << " at " << x << "," << y;
                } else if (!shadow) {
                  // Without a shadow nothing but glyph pixels may change; with one, shadow pixels
                  // outside the glyphs are allowed.
                  ASSERT_EQ(pixel, 0u) << name << " at " << x << "," << y;
                }
                // A pixel with alpha 0 must be wholly 0. A colour left under alpha 0 would be raw
                // platform output outside the engine's area.
                if (pixel >> 24 == 0) {
                  ASSERT_EQ(pixel, 0u) << name << " drawn outside the area at " << x << "," << y;
                }
              }
            EXPECT_GT(glyphs, 20) << name;
          }
        }
      }
      // The font is deleted only after every placement, rectangle and shadow variant that selects
      // it has been drawn.
      DeleteObject(font);
    }
  }
}

TEST_F(TextRedirection, DrawTextExMatchesThePlatformWithItsParameters) {
  const auto run = [](TSurface& s, bool platform, std::wstring& text, DRAWTEXTPARAMS& params) {
    text.assign(L"Margins and an ellipsis at the end");
    text.resize(text.size() + 8, L'\0');
    // The fields are cbSize, a tab length of 4, a left margin of 6 and a right margin of 3.
    // uiLengthDrawn starts at 0 and is an output of the call.
    params = {sizeof(DRAWTEXTPARAMS), 4, 6, 3, 0};
    RECT rect{5, 5, 110, 25};
    SetTextColor(s.dc(), RGB(0xFF, 0xFF, 0xFF));
    // DT_TABSTOP makes the call take its tab length from the parameters. DT_END_ELLIPSIS with
    // DT_MODIFYSTRING rewrites the text, which is why the buffer is padded.
    const UINT format = DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING | DT_TABSTOP;
    if (platform) {
      return reinterpret_cast<decltype(&::DrawTextExW)>(PlatformAddress(TF::DrawTextExW))(s.dc(), text.data(), -1,
                                                                                           &rect, format, &params);
    }
    return DrawTextExW(s.dc(), text.data(), -1, &rect, format | kTextShadowFlag, &params);
  };
  std::wstring platform_text, text;
  DRAWTEXTPARAMS platform_params{}, params{};
  int platform_result = 0;
  const std::vector<bool> glyphs =
      TouchedByPlatform(120, 30, [&](TSurface& s) { platform_result = run(s, true, platform_text, platform_params); });
  TSurface surface(120, 30, 0);
  EXPECT_EQ(run(surface, false, text, params), platform_result);
  EXPECT_EQ(text, platform_text);
  // The replacement must report the same number of characters drawn as the platform.
  EXPECT_EQ(params.uiLengthDrawn, platform_params.uiLengthDrawn);
  // White glyphs where the platform put them, over a black shadow.
  const std::vector<uint32_t> pixels = surface.Pixels();
  int32_t shadow_pixels = 0;
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (glyphs[i]) {
      // Glyph pixels are fully covered white; the shadow beneath them must not show through.
      ASSERT_EQ(pixels[i], 0xFFFFFFFFu) << i;
    } else if (pixels[i] != 0) {
      // Any other drawn pixel can only be shadow: premultiplied black, so colour 0 under some
      // alpha.
      ASSERT_EQ(pixels[i] & 0xFFFFFF, 0u) << i;
      ++shadow_pixels;
    }
  }
  EXPECT_GT(Count(glyphs), 40);
  EXPECT_GT(shadow_pixels, 40);
}

TEST_F(TextRedirection, CurrentPositionMovesOnceWithAndWithoutShadow) {
  for (const UINT shadow : {0u, UINT(kTextShadowFlag)}) {
    const auto draw = [&](TSurface& s, bool platform) {
      // With TA_UPDATECP the x and y arguments are ignored. Each call draws at the current
      // position and moves it on, here with the baseline at y = 20.
      SetTextAlign(s.dc(), TA_UPDATECP | TA_BASELINE);
      MoveToEx(s.dc(), 6, 20, nullptr);
      for (const wchar_t* word : {L"One ", L"two"}) {
        const UINT length = UINT(std::wcslen(word));
        if (platform) {
          PlatformExtTextOut(s.dc(), 0, 0, 0, nullptr, word, length);
        } else {
          // Here the shadow flag is passed in ExtTextOutW's options.
          ExtTextOutW(s.dc(), 0, 0, shadow, nullptr, word, length, nullptr);
        }
      }
      POINT end{};
      GetCurrentPositionEx(s.dc(), &end);
      return end;
    };
    POINT platform_end{};
    const std::vector<bool> glyphs = TouchedByPlatform(100, 30, [&](TSurface& s) { platform_end = draw(s, true); });
    TSurface surface(100, 30, 0);
    const POINT end = draw(surface, false);
    // The second word starts where the first ended. Drawing the shadow as a separate pass must not
    // advance the position a second time.
    EXPECT_EQ(end.x, platform_end.x) << shadow;
    EXPECT_EQ(end.y, platform_end.y) << shadow;
    // The glyphs land where the platform puts them (black, over the shadow if any).
    const std::vector<uint32_t> pixels = surface.Pixels();
    for (size_t i = 0; i < pixels.size(); ++i)
      if (glyphs[i]) {
        // Glyph pixels are black and fully opaque, over the shadow when there is one.
        ASSERT_EQ(pixels[i], 0xFF000000u) << shadow << " at " << i;
      }
  }
}

TEST_F(TextRedirection, ShadowIsBlurredBlackOnePixelLower) {
  const RECT rect{10, 10, 90, 30};
  const auto draw = [&](TSurface& s, UINT flag) {
    SetTextColor(s.dc(), RGB(0xFF, 0xFF, 0xFF));
    ExtTextOutW(s.dc(), 12, 12, flag, &rect, L"IIII", 4, nullptr);
  };
  const std::vector<bool> glyphs = TouchedByPlatform(100, 40, [&](TSurface& s) {
    PlatformExtTextOut(s.dc(), 12, 12, 0, &rect, L"IIII", 4);
  });
  // The mask is 100 wide, so i / 100 is the row. The loop finds the first and last rows that hold
  // glyph pixels.
  int32_t top = 40, bottom = -1;
  for (size_t i = 0; i < glyphs.size(); ++i)
    if (glyphs[i]) top = std::min(top, int32_t(i / 100)), bottom = std::max(bottom, int32_t(i / 100));
  // The glyphs must span more than one row, so that rows above and below can be told apart.
  ASSERT_LT(top, bottom);

  TSurface plain(100, 40, 0), shadowed(100, 40, 0);
  draw(plain, 0);
  draw(shadowed, kTextShadowFlag);
  EXPECT_TRUE(PixelsAre(plain, glyphs, 0xFFFFFFFF, 0)) << "no shadow without the flag";
  // Outside the glyphs only shadow: black, premultiplied, so colour 0.
  int32_t alpha_above = 0, alpha_below = 0, farthest_below = 0;
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 100; ++x) {
      const uint32_t pixel = shadowed.Pixel(x, y);
      if (glyphs[size_t(y * 100 + x)]) {
        ASSERT_EQ(pixel, 0xFFFFFFFFu);
        continue;
      }
      // Outside the glyphs only the shadow may appear. Being black and premultiplied, it leaves
      // colour 0 under whatever alpha it has.
      ASSERT_EQ(pixel & 0xFFFFFF, 0u) << x << "," << y;
      // The alpha in the row just above the glyphs and in the row just below is summed, to compare
      // how far the shadow reaches each way.
      if (y == top - 1) alpha_above += int32_t(pixel >> 24);
      if (y == bottom + 1) alpha_below += int32_t(pixel >> 24);
      // This keeps the farthest row beneath the glyphs where any shadow alpha remains.
      if (pixel >> 24) farthest_below = std::max(farthest_below, y - bottom);
      // The blur may reach at most two rows above the glyphs.
      if (y < top - 2) {
        ASSERT_EQ(pixel, 0u) << "nothing two rows above: " << x << "," << y;
      }
    }
  // Shifted one row down, the shadow must weigh more than twice as much below the glyphs as above
  // them.
  EXPECT_GT(alpha_below, 2 * alpha_above) << "moved down";
  // Every scratch image in the pool must be back at a usage count of 1 after the shadowed drawing.
  for (int slot = 0; slot < kScratchPoolSlots; ++slot) {
    if (TPngImage* scratch = ScratchPoolSlot(slot)) {
      EXPECT_EQ(scratch->UsageCount(), 1) << "scratch " << slot << " given back";
    }
  }
  EXPECT_GT(alpha_above, 0) << "blurred";
  EXPECT_GE(farthest_below, 2) << "blurred below";
  // Below the glyphs the blur reaches at least 2 and at most 4 rows.
  EXPECT_LE(farthest_below, 4);
}

TEST_F(TextRedirection, OpaqueBackgroundsClippedAndNot) {
  // Clipped (ETO_CLIPPED | ETO_OPAQUE): the rectangle takes the background,
  // opaque, and nothing outside it changes.
  {
    TSurface surface(80, 30, 0);
    SetBkColor(surface.dc(), RGB(0, 0x80, 0));
    const RECT rect{10, 5, 50, 25};
    // ETO_OPAQUE fills the rectangle with the background colour, and ETO_CLIPPED keeps the glyphs
    // within it.
    ExtTextOutW(surface.dc(), 12, 8, ETO_CLIPPED | ETO_OPAQUE, &rect, L"Clipped text", 12, nullptr);
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 80; ++x) {
        const uint32_t pixel = surface.Pixel(x, y);
        const bool inside = x >= 10 && x < 50 && y >= 5 && y < 25;
        if (inside) {
          // Inside the rectangle a pixel is either opaque green background or a glyph in the DC's
          // default black text colour.
          ASSERT_TRUE(pixel == 0xFF008000u || pixel == 0xFF000000u) << x << "," << y << std::hex << pixel;
        } else {
          ASSERT_EQ(pixel, 0u) << x << "," << y;
        }
      }
  }
  // Opaque mode, clipped by the DrawText rectangle: the text area within it.
  {
    TSurface surface(80, 30, 0);
    SetBkMode(surface.dc(), OPAQUE);
    SetBkColor(surface.dc(), RGB(0, 0x80, 0));
    RECT rect{10, 5, 70, 25};
    DrawTextW(surface.dc(), L"Box", -1, &rect, DT_SINGLELINE);
    // The background begins exactly at the DrawText rectangle's top-left corner and not one pixel
    // before it.
    EXPECT_EQ(surface.Pixel(10, 5), 0xFF008000u);
    EXPECT_EQ(surface.Pixel(9, 5), 0u);
    EXPECT_EQ(surface.Pixel(10, 4), 0u);
    EXPECT_EQ(GetBkMode(surface.dc()), OPAQUE) << "mode put back";
  }
  // Opaque mode without clipping: the platform's own cells, opaque, and
  // nothing beside them.
  {
    const auto draw = [](TSurface& s) {
      SetBkMode(s.dc(), OPAQUE);
      SetBkColor(s.dc(), RGB(0, 0x80, 0));
      TextOutW(s.dc(), 10, 6, L"Cells", 5);
    };
    // In opaque mode the platform's touched pixels are whole character cells, background and
    // glyphs together.
    const std::vector<bool> cells = TouchedByPlatform(80, 30, draw);
    TSurface surface(80, 30, 0);
    draw(surface);
    const std::vector<uint32_t> pixels = surface.Pixels();
    for (size_t i = 0; i < pixels.size(); ++i) {
      if (cells[i]) {
        ASSERT_EQ(pixels[i] >> 24, 0xFFu) << i;
        // Each cell pixel is opaque and either the green background or the black glyph colour.
        ASSERT_TRUE((pixels[i] & 0xFFFFFF) == 0x008000 || (pixels[i] & 0xFFFFFF) == 0) << i;
      } else {
        ASSERT_EQ(pixels[i], 0u) << i;
      }
    }
  }
  // A translucent background is blended; clNone draws none.
  {
    TSurface surface(80, 30, 0);
    SetBkMode(surface.dc(), OPAQUE);
    SetBkColor(surface.dc(), 0x40008000);
    TextOutW(surface.dc(), 10, 6, L"Half", 4);
    // The background goes beyond the text origin (10, 6), out to (5, 2). Green 0x80 at alpha 0x40,
    // premultiplied, becomes 0x20, giving 0x40002000 over transparent.
    EXPECT_EQ(surface.Pixel(5, 2), 0x40002000u) << std::hex << surface.Pixel(5, 2);
    SetBkColor(surface.dc(), 0x1FFFFFFF);
    // The surface is cleared so that the second drawing is judged on its own.
    surface.Fill(0);
    TextOutW(surface.dc(), 10, 6, L"None", 4);
    EXPECT_EQ(surface.Pixel(5, 2), 0u);
    EXPECT_EQ(GetBkColor(surface.dc()), 0x1FFFFFFFu) << "colour put back";
  }
}

TEST_F(TextRedirection, ForwardedUnchangedWhenNestedOrNotPreserving) {
  const auto draw = [](TSurface& s) {
    SetTextColor(s.dc(), RGB(0x10, 0x20, 0x30));
    RECT r{2, 2, 78, 22};
    // The shadow flag is passed, yet both forwarded cases below must match the platform's drawing
    // without it.
    return DrawTextW(s.dc(), L"Forward", -1, &r, DT_SINGLELINE | kTextShadowFlag);
  };
  TSurface reference(80, 24, 0x11223344, false);
  SetTextColor(reference.dc(), RGB(0x10, 0x20, 0x30));
  RECT r{2, 2, 78, 22};
  // The reference is the platform's own drawing without the flag, on an unregistered surface of
  // the same fill.
  const int expected_result = PlatformDrawText(reference.dc(), L"Forward", -1, &r, DT_SINGLELINE);
  {
    TSurface nested(80, 24, 0x11223344);
    // While this scope is open the replacement forwards, even though the DC is registered.
    TPlatformTextDrawingScope inside_the_platform;
    EXPECT_EQ(draw(nested), expected_result);
    EXPECT_EQ(nested.Pixels(), reference.Pixels());
  }
  TSurface not_preserving(80, 24, 0x11223344, false);
  EXPECT_EQ(draw(not_preserving), expected_result);
  // Forwarded over a non-preserving DC, the platform writes alpha 0, so the pixels equal the
  // reference exactly.
  EXPECT_EQ(not_preserving.Pixels(), reference.Pixels()) << "no shadow, the platform's alpha 0";
}

TEST_F(TextRedirection, LabelOverATransparentSurface) {
  std::unique_ptr<TLabel> label(CreateObject<TLabel>(nullptr));
  label->SetTransparent(true);
  label->SetCaption(u"Skinned");
  label->Font().SetName(u"Tahoma");
  // The label's font colour carries an alpha byte, which the label's painting must pass through to
  // the engine.
  label->Font().SetColor(TColor(0x800000FF));  // red at alpha 0x80
  const auto paint = [&](HDC dc) {
    // WM_PAINT carrying a DC in its WPARAM makes the label paint onto that DC.
    TMessage message{WM_PAINT, reinterpret_cast<WPARAM>(dc), 0, 0};
    label->Dispatch(message);
  };
  TSurface surface(100, 30, 0);
  paint(surface.dc());
  int32_t glyph_pixels = 0;
  for (int32_t y = 0; y < surface.height(); ++y) {
    for (int32_t x = 0; x < surface.width(); ++x) {
      const uint32_t pixel = surface.Pixel(x, y);
      if (pixel == 0) continue;
      ++glyph_pixels;
      // Every drawn pixel must be exactly premultiplied half red, with no other colour or alpha.
      ASSERT_EQ(pixel, 0x80000000u | uint32_t(MulTrunc[0x80][0xFF]) << 16) << std::hex << pixel;
    }
  }
  EXPECT_GT(glyph_pixels, 30);

  // The same on an engine picture's own DC, which counts as alpha-preserving
  // through the image registry.
  TPngImagePtr picture(CreateObject<TPngImage>());
  picture->CreateBlank(kPngTrueColorAlpha, 8, true, true, 30, 100);
  ASSERT_NE(picture->DeviceContext(), nullptr);
  // The picture's DC is not added with AddAlphaPreservingDc here, yet it must give the same pixels
  // as the registered surface.
  paint(picture->DeviceContext());
  // GdiFlush makes pending GDI drawing reach memory before the bits are read directly.
  GdiFlush();
  for (int32_t y = 0; y < 30; ++y) {
    const uint8_t* row = picture->Picture().PixelLine(y);
    for (int32_t x = 0; x < 100; ++x) {
      uint32_t pixel;
      // memcpy reads the four bytes without assuming the row pointer is aligned for uint32_t.
      std::memcpy(&pixel, row + 4 * x, 4);
      ASSERT_EQ(pixel, surface.Pixel(x, y)) << x << "," << y;
    }
  }
}

// A 32-bit DIB section of either row order, its pixels filled by a pattern,
// with Tahoma 13 px of the quality asked for: the scene for comparing the
// text drawn on reached pixels with the text drawn through scratch images.
class TSceneSurface {
 public:
  TSceneSurface(int32_t width, int32_t height, bool bottom_up, bool antialiased) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A positive height makes a bottom-up DIB and a negative one a top-down DIB, so bits_ row 0 is
    // the bottom or the top row of the image.
    info.bmiHeader.biHeight = bottom_up ? height : -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc_ = CreateCompatibleDC(nullptr);
    bits_ = static_cast<uint8_t*>(bits);
    old_bitmap_ = SelectObject(dc_, bitmap_);
    LOGFONTW font{};
    font.lfHeight = -13;
    font.lfQuality = antialiased ? ANTIALIASED_QUALITY : NONANTIALIASED_QUALITY;
    std::wcscpy(font.lfFaceName, L"Tahoma");
    font_ = CreateFontIndirectW(&font);
    old_font_ = SelectObject(dc_, font_);
    SetBkMode(dc_, TRANSPARENT);
    // The scene is registered, so text drawn on it goes through the replacements.
    AddAlphaPreservingDc(dc_);
  }
  // The old font and bitmap are selected back before their own handles are deleted, the reverse of
  // the constructor's order.
  ~TSceneSurface() {
    RemoveAlphaPreservingDc(dc_);
    SelectObject(dc_, old_font_);
    SelectObject(dc_, old_bitmap_);
    DeleteObject(font_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
  }
  // Copying is deleted because a copy would delete the same handles twice.
  TSceneSurface(const TSceneSurface&) = delete;
  TSceneSurface& operator=(const TSceneSurface&) = delete;
  HDC dc() const { return dc_; }
  // Every pixel from `pixel(x, y, index in memory)`, premultiplied as given.
  template <class Pixel>
  void Fill(Pixel&& pixel) {
    // Pending GDI output is flushed first, so it cannot land after the direct writes and overwrite
    // them.
    GdiFlush();
    for (int32_t i = 0; i < width_ * height_; ++i) {
      // The coordinates are memory positions, so for a bottom-up surface y = 0 is the image's
      // bottom row.
      const uint32_t value = pixel(i % width_, i / width_);
      std::memcpy(bits_ + 4 * size_t(i), &value, 4);
    }
  }
  std::vector<uint8_t> Bytes() const {
    GdiFlush();
    return {bits_, bits_ + 4 * size_t(width_) * size_t(height_)};
  }

 private:
  int32_t width_, height_;
  HBITMAP bitmap_;
  HDC dc_;
  uint8_t* bits_;
  HGDIOBJ old_bitmap_, old_font_ = nullptr;
  HFONT font_;
};

TEST_F(TextRedirection, ReachedPixelsGiveTheSameAsScratchImages) {
  constexpr int32_t kWidth = 120, kHeight = 40;
  constexpr COLORREF kNoTextColor = COLORREF(clNone);
  // Backgrounds: premultiplied pixels with alpha varying across the surface,
  // opaque pixels of varying colour, and transparent ones.
  const auto translucent = [](int32_t x, int32_t y) {
    // Alpha wraps through 0 to 255 across the surface, and each colour channel stays at or below
    // alpha, so the pixels are valid premultiplied. At (10, 3) alpha is 109 and the channels are
    // 54, 36 and 21.
    const uint32_t alpha = uint32_t(x * 7 + y * 13) & 0xFF;
    return alpha << 24 | (alpha / 2) << 16 | (alpha / 3) << 8 | alpha / 5;
  };
  const auto opaque = [](int32_t x, int32_t y) {
    // Red reaches at most 238 at x = 119 and green at most 195 at y = 39, so neither spills into
    // the next byte.
    return 0xFF000000u | uint32_t(x * 2) << 16 | uint32_t(y * 5) << 8 | 0x40;
  };
  const auto transparent = [](int32_t, int32_t) { return 0u; };
  using TFill = uint32_t (*)(int32_t, int32_t);
  enum class TWay { DrawText, ExtTextOut };
  struct TCase {
    const char* Name;
    TFill Background;
    COLORREF Color;
    TWay Way;
    RECT Rect;
    UINT Format;  // DrawText's format, or ExtTextOut's options
    bool BottomUp = false;
    POINT Viewport{};
    RECT ClipRect{};          // intersected with the clip region when not empty
    bool ComplexClip = false;  // two clip rectangles: the scratch images draw
    int BackgroundMode = TRANSPARENT;
    COLORREF BackgroundColor = 0;
    bool Reached = true;  // drawn on reached pixels (without the shadow flag)
  };
  const TCase cases[] = {
      {"label on transparent", transparent, RGB(0x20, 0x20, 0x20), TWay::DrawText, {4, 4, 116, 26},
       DT_LEFT | DT_SINGLELINE},
      {"text alpha 0x80 on translucent", translucent, 0x80C04020, TWay::DrawText, {4, 4, 116, 26},
       DT_CENTER | DT_VCENTER | DT_SINGLELINE},
      {"on opaque pixels", opaque, RGB(0xF0, 0xE0, 0x10), TWay::DrawText, {4, 4, 116, 26}, DT_LEFT | DT_SINGLELINE},
      {"no text colour", translucent, kNoTextColor, TWay::DrawText, {4, 4, 116, 26}, DT_LEFT | DT_SINGLELINE},
      {"cut by its rectangle", translucent, RGB(0x10, 0x80, 0xFF), TWay::DrawText, {6, 3, 40, 14},
       DT_LEFT | DT_SINGLELINE},
      {"no clipping", translucent, RGB(0x10, 0x80, 0xFF), TWay::DrawText, {6, 3, 40, 14},
       DT_LEFT | DT_SINGLELINE | DT_NOCLIP},
      {"partly above and left of the surface", translucent, RGB(0x30, 0x60, 0x90), TWay::DrawText, {-9, -7, 70, 12},
       DT_LEFT | DT_SINGLELINE | DT_NOCLIP},
      {"partly below and right of the surface", translucent, RGB(0x30, 0x60, 0x90), TWay::DrawText,
       {80, 30, 200, 50}, DT_LEFT | DT_SINGLELINE | DT_NOCLIP},
      {"bottom-up rows", translucent, 0xC0103050, TWay::DrawText, {4, 4, 116, 36}, DT_WORDBREAK,
       /*BottomUp=*/true},
      {"viewport offset", translucent, RGB(0x90, 0x20, 0x20), TWay::DrawText, {0, 0, 100, 20},
       DT_LEFT | DT_SINGLELINE, false, {9, 6}},
      {"clip region one rectangle", translucent, RGB(0x20, 0x90, 0x20), TWay::DrawText, {4, 4, 116, 26},
       DT_LEFT | DT_SINGLELINE, false, {}, {10, 8, 60, 40}},
      {"clip region of two rectangles", translucent, RGB(0x20, 0x90, 0x20), TWay::DrawText, {4, 4, 116, 26},
       DT_LEFT | DT_SINGLELINE, false, {}, {}, true, TRANSPARENT, 0, /*Reached=*/false},
      {"opaque mode, the platform's cells", transparent, RGB(0xFF, 0xFF, 0xFF), TWay::ExtTextOut, {},
       0, false, {}, {}, false, OPAQUE, RGB(0x00, 0x40, 0x80)},
      {"opaque mode, translucent background", translucent, RGB(0xFF, 0xFF, 0xFF), TWay::DrawText,
       {4, 4, 116, 26}, DT_LEFT | DT_SINGLELINE, false, {}, {}, false, OPAQUE, 0x60004080},
      {"clipped line", translucent, RGB(0x40, 0x40, 0xA0), TWay::ExtTextOut, {8, 6, 50, 18}, ETO_CLIPPED},
  };
  for (const TCase& c : cases) {
    for (const bool antialiased : {false, true}) {
      for (const UINT shadow : {0u, UINT(kTextShadowFlag)}) {
        const auto draw = [&](bool reached, std::vector<uint8_t>& bytes) {
          // Each run builds a fresh scene, so the reached and scratch runs start from identical
          // bytes.
          TSceneSurface surface(kWidth, kHeight, c.BottomUp, antialiased);
          surface.Fill(c.Background);
          HDC dc = surface.dc();
          SetViewportOrgEx(dc, c.Viewport.x, c.Viewport.y, nullptr);
          if (!IsRectEmpty(&c.ClipRect))
            IntersectClipRect(dc, c.ClipRect.left, c.ClipRect.top, c.ClipRect.right, c.ClipRect.bottom);
          // The region is the union of two rectangles, which sends the drawing through scratch
          // images, as the case's Reached = false records.
          if (c.ComplexClip) {
            HRGN two = CreateRectRgn(0, 0, 30, 40);
            HRGN second = CreateRectRgn(50, 10, 120, 40);
            CombineRgn(two, two, second, RGN_OR);
            SelectClipRgn(dc, two);
            DeleteObject(second);
            // SelectClipRgn keeps its own copy of the region, so both handles can be deleted at
            // once.
            DeleteObject(two);
          }
          SetBkMode(dc, c.BackgroundMode);
          SetBkColor(dc, c.BackgroundColor);
          SetTextColor(dc, c.Color);
          // The choice applies to this one drawing. It is set back to true afterwards so that
          // later cases and tests get the default path.
          SetTextOnReachedPixels(reached);
          // The counter difference tells how many drawings went through the reached-pixels path.
          const uint64_t before = TextsOnReachedPixels();
          RECT rect = c.Rect;
          const int result =
              c.Way == TWay::DrawText
                  ? DrawTextW(dc, L"Shadow and glyphs", -1, &rect, c.Format | shadow)
                  : ExtTextOutW(dc, 5, 4, c.Format | shadow, &rect, L"Shadow and glyphs", 17, nullptr);
          SetTextOnReachedPixels(true);
          bytes = surface.Bytes();
          return std::pair(result, TextsOnReachedPixels() - before);
        };
        const std::string name = std::string(c.Name) + (antialiased ? ", antialiased" : "") +
                                 (shadow ? ", shadow" : "");
        std::vector<uint8_t> reached_bytes, scratch_bytes;
        const auto [reached_result, reached_count] = draw(true, reached_bytes);
        const auto [scratch_result, scratch_count] = draw(false, scratch_bytes);
        // A background colour with no alpha byte in opaque mode is drawn as the platform's own
        // cells.
        const bool platform_cells = c.BackgroundMode == OPAQUE && c.BackgroundColor <= 0xFFFFFF;
        // One drawing must go through reached pixels when the case allows it, unless the shadow
        // comes with platform cells. For example, "opaque mode, the platform's cells" with a
        // shadow expects 0.
        EXPECT_EQ(reached_count, c.Reached && !(shadow && platform_cells) ? 1u : 0u) << name;
        // With reached pixels turned off, the path is never taken.
        EXPECT_EQ(scratch_count, 0u) << name;
        EXPECT_EQ(reached_result, scratch_result) << name;
        TSceneSurface untouched(kWidth, kHeight, c.BottomUp, antialiased);
        untouched.Fill(c.Background);
        // With clNone as the text colour nothing need change, so only the other cases must differ
        // from the untouched scene.
        if (c.Color != kNoTextColor) {
          EXPECT_NE(reached_bytes, untouched.Bytes()) << name << ": nothing drawn";
        }
        const auto differs = std::mismatch(reached_bytes.begin(), reached_bytes.end(), scratch_bytes.begin());
        if (differs.first != reached_bytes.end()) {
          // Four bytes per pixel turn the byte offset into a pixel index in memory order.
          const size_t at = size_t(differs.first - reached_bytes.begin()) / 4;
          ADD_FAILURE() << name << ": pixel " << at % kWidth << "," << at / kWidth << " (in memory) differs";
        }
      }
    }
  }
}

// A text drawn while an outer drawing holds the thread's kept working
// memory takes memory of its own: neither disturbs the other.
TEST_F(TextRedirection, NestedTextDoesNotShareTheKeptWorkingMemory) {
  // The surface is drawn with the shadow flag, and the helper returns how many drawings took the
  // reached-pixels path.
  const auto draw = [](std::vector<uint8_t>& bytes) {
    TSceneSurface surface(100, 30, false, true);
    // Alpha is x + y, at most 128, with colour 0, so every background pixel is valid
    // premultiplied.
    surface.Fill([](int32_t x, int32_t y) { return uint32_t(x + y) << 24; });
    SetTextColor(surface.dc(), 0xC0204080);
    RECT rect{4, 4, 96, 26};
    const uint64_t before = TextsOnReachedPixels();
    DrawTextW(surface.dc(), L"Nested", -1, &rect, DT_SINGLELINE | kTextShadowFlag);
    bytes = surface.Bytes();
    return TextsOnReachedPixels() - before;
  };
  std::vector<uint8_t> alone, nested;
  ASSERT_EQ(draw(alone), 1u);
  // The outer work's area: saved and whitened before, put back after.
  std::vector<uint32_t> outer(8 * 4);
  // Each pixel gets its own pattern, so any disturbance from the nested drawing shows in the
  // comparison.
  for (size_t i = 0; i < outer.size(); ++i) outer[i] = uint32_t(i) * 0x01020304u;
  const std::vector<uint32_t> original = outer;
  const TPixelView outer_view{reinterpret_cast<uint8_t*>(outer.data()), 8, 4, 32, TPixelLayout::Bgra32};
  TTextPixelWork held(8, 4);
  // The outer work now holds the thread's kept working memory while the nested text draws.
  held.SaveAndWhiten(outer_view);
  // Even while that memory is held, the nested drawing must still go through reached pixels.
  ASSERT_EQ(draw(nested), 1u);
  held.PutBack(outer_view);
  EXPECT_EQ(outer, original);
  // The nested result must equal the drawing made alone, byte for byte.
  EXPECT_EQ(nested, alone);
}

}  // namespace
