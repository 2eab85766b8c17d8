// The redirected fills, frames, blits, shapes, icons and image lists, called
// through the program's own (redirected) imports on 32-bit DIB sections
// under Wine. On an alpha-preserving surface the pixels a drawing touches
// must end in its colour with alpha 255 (or composed at the colour's
// alpha) and every other pixel must keep all its bytes; on any other DC
// the result must be byte for byte the platform's, which the test reaches
// through GetProcAddress.

#include "vcl/win_api.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/image/picture/image_dc_registry_win.h"
#include "engine/image/picture/image_engine_startup_win.h"
#include "engine/image/picture/scratch_images_win.h"
#include "engine/image/pixels/drawing_post_passes.h"
#include "engine/style/redirection/redirection_table_win.h"
#include "vcl/colors.h"

#include "support/dib_surface.h"

namespace {

// The surface is 24 x 18 pixels, stored row by row, so pixel index i lies at (i % kWidth, i /
// kWidth).
constexpr int kWidth = 24, kHeight = 18;
// ExpectedByMarker and OpaqueWherePlatformDraws treat any oracle pixel still equal to this value
// as one the drawing did not touch.
constexpr uint32_t kMarker = 0xFFFFFFFF;  // all bits set: device drawing never writes it

// The platform's own functions, by name.
template <auto Declared>
decltype(Declared) Platform(const char* dll, const char* name) {
  // The template argument only supplies the function type. The address comes from the DLL's export
  // through GetProcAddress, not from the program's import entry.
  return reinterpret_cast<decltype(Declared)>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(dll), name)));
}

// The test surface, optionally registered as alpha-preserving. Pixels read
// as 0xAARRGGBB.
struct TSurface : DibSurface {
  // While preserving is true, the DC is registered as alpha-preserving for the surface's lifetime,
  // and the destructor unregisters it. An unregistered surface serves as the oracle or reference.
  explicit TSurface(bool preserving) : DibSurface(kWidth, kHeight, 0), preserving_(preserving) {
    if (preserving_) AddAlphaPreservingDc(dc());
  }
  ~TSurface() {
    if (preserving_) RemoveAlphaPreservingDc(dc());
  }

  // Premultiplied pixels of every alpha, transparent and opaque ones among them.
  void FillPattern() {
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        // The multipliers spread alphas over 0..255. At (0,0) the alpha is 0, and c = 0 % 1 = 0,
        // so that pixel is fully transparent black.
        const uint32_t alpha = (x * 37 + y * 91) & 0xFF;
        // c is reduced modulo alpha + 1 so that it never exceeds alpha. Red c, green alpha - c and
        // blue c / 2 therefore all stay within alpha, which keeps the pixel a valid premultiplied
        // one. For example, at (1,0) alpha is 37 and c is 13, giving 0x250D1806.
        const uint32_t c = (x * 13 + y * 7) % (alpha + 1);
        pixels[size_t(y) * kWidth + x] = alpha << 24 | c << 16 | (alpha - c) << 8 | c / 2;
      }
    SetPixels(pixels);
  }

 private:
  bool preserving_;
};

uint32_t Opaque(COLORREF rgb) {
  // A COLORREF holds red in its low byte, while a pixel reads as 0xAARRGGBB, so red and blue swap
  // places and the COLORREF's high byte is replaced by 0xFF. For example, 0x00336699 becomes
  // 0xFF996633.
  return 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

// `rgb` composed at `alpha` over `under`, as a premultiplied pixel would be.
uint32_t Composed(uint32_t under, COLORREF rgb, uint8_t alpha) {
  uint32_t pixel = under;
  // Wraps the single pixel as a one-pixel Bgra32 image and blends the premultiplied colour over
  // it. Expectations therefore use the same blend as the engine's post passes.
  BlendPixelOver({reinterpret_cast<uint8_t*>(&pixel), 1, 1, 4, TPixelLayout::Bgra32}, 0, 0, 1, 1,
                 PremultipliedPixelOf(rgb & 0xFFFFFF, alpha));
  return pixel;
}

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", v);
  return text;
}

// Compares two surfaces' pixels, naming the first few that differ.
::testing::AssertionResult SamePixels(const std::vector<uint32_t>& actual, const std::vector<uint32_t>& expected) {
  int differing = 0;
  std::string report;
  // Every difference is counted, but only the first six are named, each with its (x, y) position
  // taken from the index.
  for (size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] == expected[i]) continue;
    if (++differing <= 6)
      report += " (" + std::to_string(i % kWidth) + "," + std::to_string(i / kWidth) + ") " + Hex(actual[i]) +
                " != " + Hex(expected[i]) + ";";
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " pixels differ:" << report;
}

// GDI objects a case selects, deleted afterwards.
struct TObjects {
  ~TObjects() {
    // Objects are deleted in the order they were owned. Own returns its argument, so a creation
    // can be wrapped inline where it is selected.
    for (HGDIOBJ o : owned) DeleteObject(o);
  }
  template <class T>
  T Own(T object) {
    owned.push_back(object);
    return object;
  }
  std::vector<HGDIOBJ> owned;
};

// The state a drawing runs in: pen, brush, mix mode, background, clip.
struct TState {
  const char* Name;
  // A pen style (PS_NULL for none) and colour; a brush kind and colour.
  int PenStyle = PS_SOLID;
  // The pen and brush colours keep their high byte, which AlphaOf reads as an alpha. The defaults
  // give an opaque solid pen and brush, a copying mix mode, a transparent background and no clip.
  int PenWidth = 1;
  COLORREF Pen = 0x00203040;
  enum TBrush { Solid, Hatched, Hollow, Pattern } Brush = Solid;
  COLORREF BrushColor = 0x00C08040;
  int Rop2 = R2_COPYPEN;
  int BkMode = TRANSPARENT;
  COLORREF Bk = 0x0000FFFF;
  // When set, Apply selects the union of two rectangles as the clip, so drawing has to honour a
  // region that is not a single box.
  bool ComplexClip = false;
};

// A monochrome 8 x 8 pattern (text colour for 0 bits, background for 1).
HBITMAP CreateCheckerBitmap() {
  // A monochrome bitmap's rows are padded to 16 bits, so each row is one WORD, of which only the
  // low 8 bits are used.
  static const WORD rows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x0F, 0xF0, 0x0F, 0xF0};
  return CreateBitmap(8, 8, 1, 1, rows);
}

// Selects the state into `dc`; `strip` drops the colours' alpha bytes (what
// the platform is shown when it is the oracle).
void Apply(HDC dc, const TState& s, TObjects& objects, bool strip) {
  // Only the high byte is removed. clNone passes through unchanged, so the oracle sees the same
  // value the redirected call gets.
  const auto colour = [strip](COLORREF c) { return strip && c != COLORREF(clNone) ? c & 0xFFFFFF : c; };
  // A null pen uses the stock pen, which is not owned and so is never deleted.
  SelectObject(dc, s.PenStyle == PS_NULL ? GetStockObject(NULL_PEN)
                                         : objects.Own(CreatePen(s.PenStyle, s.PenWidth, colour(s.Pen))));
  switch (s.Brush) {
    case TState::Solid: SelectObject(dc, objects.Own(CreateSolidBrush(colour(s.BrushColor)))); break;
    case TState::Hatched:
      SelectObject(dc, objects.Own(CreateHatchBrush(HS_DIAGCROSS, colour(s.BrushColor))));
      break;
    case TState::Hollow: SelectObject(dc, GetStockObject(NULL_BRUSH)); break;
    case TState::Pattern:
      SelectObject(dc, objects.Own(CreatePatternBrush(objects.Own(CreateCheckerBitmap()))));
      break;
  }
  SetTextColor(dc, 0x00102030);
  SetROP2(dc, s.Rop2);
  SetBkMode(dc, s.BkMode);
  SetBkColor(dc, colour(s.Bk));
  // SelectClipRgn keeps a copy of the region, so both regions can be deleted straight away.
  // Without ComplexClip, the DC's existing clip is left as it is.
  if (s.ComplexClip) {
    HRGN region = CreateRectRgn(0, 0, 9, 7);
    HRGN second = CreateRectRgn(12, 5, 22, 16);
    CombineRgn(region, region, second, RGN_OR);
    SelectClipRgn(dc, region);
    DeleteObject(second);
    DeleteObject(region);
  }
}

// A high byte of 1..0xFE is the alpha. A high byte of 0, a plain COLORREF, counts as opaque, and
// so does 0xFF. For example, 0x60203040 gives 0x60, 0x00203040 gives 255, and clNone gives 0.
uint8_t AlphaOf(COLORREF c) {
  if (c == COLORREF(clNone)) return 0;
  const uint32_t high = c >> 24;
  return high >= 1 && high <= 0xFE ? uint8_t(high) : 255;
}

using TDraw = std::function<BOOL(HDC)>;

class RedirectedDrawing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The engine is started before redirection is installed, and the two are undone in reverse
    // order, once for the whole suite.
    StartImageEngine();
    InstallDrawingRedirection();
  }
  static void TearDownTestSuite() {
    RemoveDrawingRedirection();
    StopImageEngine();
  }
  // Every scratch a drawing took went back to the pool.
  void TearDown() override {
    for (int slot = 0; slot < kScratchPoolSlots; ++slot) {
      if (TPngImage* scratch = ScratchPoolSlot(slot)) {
        // Each occupied slot must be back to a usage count of 1 once a test has finished drawing.
        EXPECT_EQ(scratch->UsageCount(), 1) << "slot " << slot;
      }
    }
  }

  // What the drawing must give on the alpha-preserving surface when its
  // colours are plain copies: the platform draws the same state (colours
  // without alpha) on a surface of all-bits-set pixels; each pixel it
  // wrote is composed in its colour at the alpha of the pen or brush whose
  // colour it has (the pen's when `pen_pixels` says so), the others stay.
  static std::vector<uint32_t> ExpectedByMarker(const TState& s, const TDraw& platform_draw,
                                                const std::vector<uint32_t>& original,
                                                const std::function<bool(uint32_t)>& pen_pixels) {
    // The oracle is not alpha-preserving, and it is filled with kMarker, so any pixel the platform
    // writes differs from the marker.
    TSurface oracle(false);
    oracle.Fill(kMarker);
    TObjects objects;
    Apply(oracle.dc(), s, objects, true);
    platform_draw(oracle.dc());
    const std::vector<uint32_t> drawn = oracle.Pixels();
    std::vector<uint32_t> expected = original;
    for (size_t i = 0; i < drawn.size(); ++i) {
      if (drawn[i] == kMarker) continue;
      const uint32_t argb = drawn[i] & 0xFFFFFF;
      // Turns the drawn 0xAARRGGBB pixel back into a COLORREF. For example, 0xFF996633 gives argb
      // 0x996633 and rgb 0x00336699.
      const COLORREF rgb = (argb >> 16 & 0xFF) | (argb & 0xFF00) | (argb & 0xFF) << 16;
      const uint8_t alpha = pen_pixels(drawn[i]) ? AlphaOf(s.Pen) : AlphaOf(s.BrushColor);
      // The expected pixel blends that colour over the original pixel at the pen's or the brush's
      // alpha. An opaque state gives alpha 255, which replaces the pixel outright.
      expected[i] = Composed(original[i], rgb, alpha);
    }
    return expected;
  }

  // What a mix mode gives: the platform's drawing on a copy of the
  // surface; every pixel it changed ends opaque in the platform's colour.
  static std::vector<uint32_t> ExpectedByCompare(const TState& s, const TDraw& platform_draw,
                                                 const std::vector<uint32_t>& original) {
    TSurface oracle(false);
    // A mix mode depends on the pixels underneath, so the oracle starts from the same pixels
    // instead of from markers.
    oracle.SetPixels(original);
    TObjects objects;
    Apply(oracle.dc(), s, objects, true);
    platform_draw(oracle.dc());
    std::vector<uint32_t> expected = oracle.Pixels();
    for (size_t i = 0; i < expected.size(); ++i)
      if (expected[i] != original[i]) expected[i] |= 0xFF000000;
    return expected;
  }
};

// ---- Shapes and lines ------------------------------------------------------------------

struct TShapeCall {
  const char* Name;
  std::function<BOOL(HDC, bool platform)> Draw;
  bool Filled;
};

std::vector<TShapeCall> ShapeCalls() {
  // Four points give three segments, one of them vertical at x = 6.
  static const POINT line[] = {{2, 3}, {20, 9}, {6, 15}, {6, 2}};
  return {
      {"Rectangle", [](HDC dc, bool p) {
         // When p is true, the call goes to the export through Platform. Otherwise it goes through
         // the name, that is, the program's own, redirected, import.
         return (p ? Platform<&::Rectangle>("gdi32.dll", "Rectangle") : &::Rectangle)(dc, 2, 2, 19, 14);
       }, true},
      {"Ellipse", [](HDC dc, bool p) {
         return (p ? Platform<&::Ellipse>("gdi32.dll", "Ellipse") : &::Ellipse)(dc, 1, 2, 21, 16);
       }, true},
      {"RoundRect", [](HDC dc, bool p) {
         return (p ? Platform<&::RoundRect>("gdi32.dll", "RoundRect") : &::RoundRect)(dc, 3, 1, 22, 17, 8, 6);
       }, true},
      {"LineTo", [](HDC dc, bool p) {
         MoveToEx(dc, 1, 16, nullptr);
         return (p ? Platform<&::LineTo>("gdi32.dll", "LineTo") : &::LineTo)(dc, 21, 2);
       }, false},
      {"Polyline", [](HDC dc, bool p) {
         return (p ? Platform<&::Polyline>("gdi32.dll", "Polyline") : &::Polyline)(dc, line, 4);
       }, false},
  };
}

TEST_F(RedirectedDrawing, ShapesGetTheirColoursAndAlphaAndLeaveTheRestOfTheSurface) {
  // The pen and brush alphas differ on purpose, so the expectation has to attribute each drawn
  // pixel to the right one.
  constexpr COLORREF kPenAlpha = 0x60203040, kBrushAlpha = 0xA0C08040;
  const std::vector<TState> states = {
      {"opaque pen and brush"},
      {"opaque, complex clip", PS_SOLID, 1, 0x00203040, TState::Solid, 0x00C08040, R2_COPYPEN, TRANSPARENT, 0, true},
      {"wide pen, hollow brush", PS_SOLID, 3, 0x00203040, TState::Hollow},
      {"hatched brush, opaque background", PS_SOLID, 1, 0x00203040, TState::Hatched, 0x00C08040, R2_COPYPEN, OPAQUE,
       0x0000FFFF},
      {"dashed pen, opaque background", PS_DASH, 1, 0x00203040, TState::Solid, 0x00C08040, R2_COPYPEN, OPAQUE,
       0x0000FFFF},
      {"null pen, alpha brush", PS_NULL, 1, 0, TState::Solid, kBrushAlpha},
      {"equal alphas", PS_SOLID, 1, 0xA0203040, TState::Solid, kBrushAlpha},
      {"pen alpha differs from brush alpha", PS_SOLID, 2, kPenAlpha, TState::Solid, kBrushAlpha},
      {"opaque pen, alpha brush, complex clip", PS_SOLID, 1, 0x00203040, TState::Solid, kBrushAlpha, R2_COPYPEN,
       TRANSPARENT, 0, true},
      {"alpha pen, hollow brush", PS_SOLID, 1, kPenAlpha, TState::Hollow},
      {"alpha pen, clNone brush", PS_SOLID, 1, kPenAlpha, TState::Solid, COLORREF(clNone)},
  };
  for (const TShapeCall& call : ShapeCalls()) {
    for (const TState& s : states) {
      // A line draws only with its pen, so a null pen would leave it nothing to draw.
      if (!call.Filled && s.PenStyle == PS_NULL) continue;
      SCOPED_TRACE(std::string(call.Name) + ", " + s.Name);
      TSurface surface(true);
      surface.FillPattern();
      const std::vector<uint32_t> original = surface.Pixels();
      const TDraw platform = [&](HDC dc) { return call.Draw(dc, true); };
      // Lines draw no brush; a filled shape's pen pixels have the pen's colour.
      const uint32_t pen_pixel = Opaque(s.Pen) & 0xFFFFFF;
      const auto expected = ExpectedByMarker(s, platform, original, [&](uint32_t drawn) {
        return !call.Filled || (drawn & 0xFFFFFF) == pen_pixel;
      });
      TObjects objects;
      // The oracle was given the alpha-stripped colours. The surface gets the full colours, so the
      // redirection sees the alphas.
      Apply(surface.dc(), s, objects, false);
      EXPECT_TRUE(call.Draw(surface.dc(), false));
      EXPECT_TRUE(SamePixels(surface.Pixels(), expected));
    }
  }
}

TEST_F(RedirectedDrawing, MixModesAndPatternsTakeThePixelsTheDrawingChanged) {
  const std::vector<TState> states = {
      {"xor pen", PS_SOLID, 1, 0x00FF00FF, TState::Solid, 0x0000FF00, R2_XORPEN},
      {"not", PS_SOLID, 1, 0x00203040, TState::Solid, 0x00C08040, R2_NOT},
      {"mask pen, complex clip", PS_SOLID, 1, 0x0080F0F0, TState::Hatched, 0x00F0F080, R2_MASKPEN, TRANSPARENT, 0,
       true},
      {"pattern brush", PS_SOLID, 1, 0x00203040, TState::Pattern, 0, R2_COPYPEN, OPAQUE, 0x00E0E0E0},
  };
  for (const TShapeCall& call : ShapeCalls()) {
    for (const TState& s : states) {
      SCOPED_TRACE(std::string(call.Name) + ", " + s.Name);
      TSurface surface(true);
      surface.FillPattern();
      const std::vector<uint32_t> original = surface.Pixels();
      // Every mix mode and pattern state is judged by comparison, because its result cannot be
      // told from a single colour.
      const auto expected = ExpectedByCompare(s, [&](HDC dc) { return call.Draw(dc, true); }, original);
      TObjects objects;
      Apply(surface.dc(), s, objects, false);
      EXPECT_TRUE(call.Draw(surface.dc(), false));
      EXPECT_TRUE(SamePixels(surface.Pixels(), expected));
    }
  }
}

TEST_F(RedirectedDrawing, ShapesWithNothingToShowOrNothingVisible) {
  for (const TShapeCall& call : ShapeCalls()) {
    SCOPED_TRACE(call.Name);
    TSurface surface(true);
    surface.FillPattern();
    const std::vector<uint32_t> original = surface.Pixels();
    TObjects objects;
    // R2_NOP, and a hollow brush with a null pen, draw nothing and succeed.
    Apply(surface.dc(), {"nop", PS_SOLID, 1, 0x00203040, TState::Solid, 0x00C08040, R2_NOP}, objects, false);
    EXPECT_TRUE(call.Draw(surface.dc(), false));
    // A clNone pen together with a hollow brush leaves nothing to draw, even under R2_XORPEN.
    Apply(surface.dc(), {"clNone pen, xor", PS_SOLID, 1, COLORREF(clNone), TState::Hollow, 0, R2_XORPEN}, objects, false);
    EXPECT_TRUE(call.Draw(surface.dc(), false));
    EXPECT_TRUE(SamePixels(surface.Pixels(), original));
    // An empty clip box: nothing, and FALSE.
    HRGN empty = CreateRectRgn(0, 0, 0, 0);
    SelectClipRgn(surface.dc(), empty);
    DeleteObject(empty);
    // Apply does not clear the clip when ComplexClip is false, so the empty region stays selected
    // and the default state draws nothing.
    Apply(surface.dc(), {"opaque"}, objects, false);
    EXPECT_FALSE(call.Draw(surface.dc(), false));
    EXPECT_TRUE(SamePixels(surface.Pixels(), original));
  }
  // A filled shape with no pen and a clNone brush clears to transparent black.
  TSurface surface(true);
  surface.FillPattern();
  std::vector<uint32_t> expected = surface.Pixels();
  TObjects objects;
  // With PS_NULL and a clNone brush, each covered pixel becomes 0, all four bytes, whatever it
  // held before.
  Apply(surface.dc(), {"clear", PS_NULL, 1, 0, TState::Solid, COLORREF(clNone)}, objects, false);
  EXPECT_TRUE(Rectangle(surface.dc(), 2, 3, 8, 9));
  for (int y = 3; y < 8; ++y)  // a rectangle without pen leaves its right and bottom edges
    for (int x = 2; x < 7; ++x) expected[y * kWidth + x] = 0;
  EXPECT_TRUE(SamePixels(surface.Pixels(), expected));
}

TEST_F(RedirectedDrawing, LineToMovesTheCurrentPositionOnEveryPath) {
  // Covers an opaque pen and a pen with alpha 0x80. Each must leave the current position at the
  // line's end point, (9, 4).
  for (COLORREF pen : {COLORREF(0x00203040), COLORREF(0x80203040)}) {
    TSurface surface(true);
    TObjects objects;
    Apply(surface.dc(), {"line", PS_SOLID, 1, pen, TState::Hollow}, objects, false);
    MoveToEx(surface.dc(), 1, 1, nullptr);
    LineTo(surface.dc(), 9, 4);
    POINT at{};
    GetCurrentPositionEx(surface.dc(), &at);
    EXPECT_EQ(at.x, 9);
    EXPECT_EQ(at.y, 4);
  }
}

// ---- Fills and frames -------------------------------------------------------------------

struct TFillCase {
  const char* Name;
  TState State;
  std::function<HBRUSH(TObjects&)> Brush;  // the brush handed to the call
};

TEST_F(RedirectedDrawing, FillRectAndFrameRectWithEachKindOfBrush) {
  // Returns a maker that creates the brush when the case runs, so each case owns a fresh brush.
  const auto solid = [](COLORREF c) { return [c](TObjects& o) { return o.Own(CreateSolidBrush(c)); }; };
  const std::vector<TFillCase> cases = {
      {"solid opaque", {"", PS_NULL, 1, 0, TState::Solid, 0x00336699}, solid(0x00336699)},
      {"solid black", {"", PS_NULL, 1, 0, TState::Solid, 0}, solid(0)},
      {"solid white, complex clip", {"", PS_NULL, 1, 0, TState::Solid, 0x00FFFFFF, R2_COPYPEN, TRANSPARENT, 0, true},
       solid(0x00FFFFFF)},
      {"solid alpha", {"", PS_NULL, 1, 0, TState::Solid, 0x80336699}, solid(0x80336699)},
      {"solid alpha, complex clip", {"", PS_NULL, 1, 0, TState::Solid, 0x40336699, R2_COPYPEN, TRANSPARENT, 0, true},
       solid(0x40336699)},
      {"hatched, transparent background", {"", PS_NULL, 1, 0, TState::Hatched, 0x00336699},
       [](TObjects& o) { return o.Own(CreateHatchBrush(HS_DIAGCROSS, 0x00336699)); }},
      {"hatched, opaque background", {"", PS_NULL, 1, 0, TState::Hatched, 0x00336699, R2_COPYPEN, OPAQUE, 0x0000FFFF},
       [](TObjects& o) { return o.Own(CreateHatchBrush(HS_DIAGCROSS, 0x00336699)); }},
      {"hatched alpha, opaque background",
       {"", PS_NULL, 1, 0, TState::Hatched, 0x70336699, R2_COPYPEN, OPAQUE, 0x0000FFFF},
       [](TObjects& o) { return o.Own(CreateHatchBrush(HS_DIAGCROSS, 0x70336699)); }},
      {"system colour number", {"", PS_NULL, 1, 0, TState::Solid, GetSysColor(COLOR_HIGHLIGHT)},
       [](TObjects&) { return reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1); }},
      {"pattern", {"", PS_NULL, 1, 0, TState::Pattern, 0, R2_COPYPEN, OPAQUE, 0x00E0E0E0},
       [](TObjects& o) { return o.Own(CreatePatternBrush(o.Own(CreateCheckerBitmap()))); }},
  };
  const auto platform_fill = Platform<&::FillRect>("user32.dll", "FillRect");
  const auto platform_frame = Platform<&::FrameRect>("user32.dll", "FrameRect");
  // A frame of one pixel has no inside.
  for (const RECT& rect : {RECT{3, 2, 20, 15}, RECT{5, 6, 6, 7}}) {
    for (const TFillCase& c : cases) {
      for (bool frame : {false, true}) {
        SCOPED_TRACE(std::string(frame ? "FrameRect, " : "FillRect, ") + c.Name + (rect.left == 5 ? ", 1 x 1" : ""));
        TSurface surface(true);
        surface.FillPattern();
        const std::vector<uint32_t> original = surface.Pixels();
        TObjects objects;
        // The same handle is given to the redirected call and, for the pattern and colour-number
        // cases, to the oracle too.
        const HBRUSH brush = c.Brush(objects);
        // The oracle fills with the brush's colour stripped of its alpha.
        const TDraw platform = [&](HDC dc) {
          TObjects own;
          // Solid and hatched brushes are rebuilt without their alpha byte. A pattern brush has no
          // colour byte to strip, so the oracle uses it as it is.
          HBRUSH plain = c.State.Brush == TState::Solid ? own.Own(CreateSolidBrush(c.State.BrushColor & 0xFFFFFF))
                         : c.State.Brush == TState::Hatched
                             ? own.Own(CreateHatchBrush(HS_DIAGCROSS, c.State.BrushColor & 0xFFFFFF))
                             : brush;
          // A brush value of at most 31 is a system colour number plus one, not a real handle, so
          // the oracle uses that colour's system brush instead.
          if (reinterpret_cast<uintptr_t>(brush) <= 31) plain = GetSysColorBrush(COLOR_HIGHLIGHT);
          return BOOL(frame ? platform_frame(dc, &rect, plain) : platform_fill(dc, &rect, plain));
        };
        // FillRect and FrameRect draw only with the brush, so every drawn pixel is composed at the
        // brush's alpha.
        const auto expected = ExpectedByMarker(c.State, platform, original, [](uint32_t) { return false; });
        // The pen is null in every case. The state still supplies the background mode and colour
        // that hatched and pattern brushes draw with, and the clip.
        Apply(surface.dc(), c.State, objects, false);
        EXPECT_TRUE(frame ? FrameRect(surface.dc(), &rect, brush) : FillRect(surface.dc(), &rect, brush));
        EXPECT_TRUE(SamePixels(surface.Pixels(), expected));
      }
    }
  }
}

TEST_F(RedirectedDrawing, FillRectWithClNoneOrHollowBrush) {
  TSurface surface(true);
  surface.FillPattern();
  std::vector<uint32_t> expected = surface.Pixels();
  HBRUSH none = CreateSolidBrush(COLORREF(clNone));
  const RECT rect{3, 2, 20, 15};
  // A solid brush of clNone must succeed for both calls and leave every pixel as it was.
  EXPECT_TRUE(FillRect(surface.dc(), &rect, none));
  EXPECT_TRUE(FrameRect(surface.dc(), &rect, none));
  DeleteObject(none);
  EXPECT_TRUE(SamePixels(surface.Pixels(), expected)) << "clNone draws nothing";
  // NULL_BRUSH is different from clNone: the whole rectangle, right and bottom edges excluded,
  // becomes 0.
  EXPECT_TRUE(FillRect(surface.dc(), &rect, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))));
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) expected[y * kWidth + x] = 0;
  EXPECT_TRUE(SamePixels(surface.Pixels(), expected)) << "a hollow brush clears to transparent black";
}

// Every pixel the platform draws (told by drawing on all-bits-set pixels)
// ends opaque in the platform's colour; the others stay.
// With `white_shows_surface`, white drawn pixels stay as they were too.
std::vector<uint32_t> OpaqueWherePlatformDraws(const TDraw& platform_draw, const std::vector<uint32_t>& original,
                                               bool white_shows_surface) {
  TSurface oracle(false);
  // No state is applied, so these calls draw only in the colours they choose themselves.
  oracle.Fill(kMarker);
  platform_draw(oracle.dc());
  const std::vector<uint32_t> drawn = oracle.Pixels();
  std::vector<uint32_t> expected = original;
  for (size_t i = 0; i < drawn.size(); ++i) {
    // The white test compares only RGB, so a white pixel is skipped whatever its alpha byte.
    if (drawn[i] == kMarker || (white_shows_surface && (drawn[i] & 0xFFFFFF) == 0xFFFFFF)) continue;
    expected[i] = drawn[i] | 0xFF000000;
  }
  return expected;
}

TEST_F(RedirectedDrawing, EdgesAndFrameControlsRepairEveryPixelTheyDraw) {
  const auto platform_edge = Platform<&::DrawEdge>("user32.dll", "DrawEdge");
  const auto platform_control = Platform<&::DrawFrameControl>("user32.dll", "DrawFrameControl");
  struct TCase {
    const char* Name;
    std::function<BOOL(HDC, bool platform)> Draw;
    bool WhiteShowsSurface = false;  // radio buttons: their white is the surface's
  };
  const auto edge = [&](UINT kind, UINT flags) {
    return [&, kind, flags](HDC dc, bool p) {
      // A fresh rectangle is made for each call because DrawEdge takes a pointer it may change,
      // and the redirected and platform calls must start alike.
      RECT r{2, 2, 21, 16};
      return (p ? platform_edge : &::DrawEdge)(dc, &r, kind, flags);
    };
  };
  const auto control = [&](UINT type, UINT state) {
    return [&, type, state](HDC dc, bool p) {
      RECT r{3, 2, 16, 15};
      return (p ? platform_control : &::DrawFrameControl)(dc, &r, type, state);
    };
  };
  const TCase cases[] = {
      // Two layers: the inner ring must be repaired as well as the outer one.
      {"raised, all sides", edge(EDGE_RAISED, BF_RECT)},
      {"sunken, left and bottom", edge(EDGE_SUNKEN, BF_LEFT | BF_BOTTOM)},
      {"outer only, top and right", edge(BDR_RAISEDOUTER, BF_TOP | BF_RIGHT)},
      {"bump with middle", edge(EDGE_BUMP, BF_RECT | BF_MIDDLE)},
      {"diagonal", edge(EDGE_ETCHED, BF_DIAGONAL_ENDBOTTOMRIGHT)},
      {"radio button", control(DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED), true},
      {"check box", control(DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED)},
      {"caption close", control(DFC_CAPTION, DFCS_CAPTIONCLOSE)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSurface surface(true);
    surface.FillPattern();
    const auto expected =
        OpaqueWherePlatformDraws([&](HDC dc) { return c.Draw(dc, true); }, surface.Pixels(), c.WhiteShowsSurface);
    EXPECT_TRUE(c.Draw(surface.dc(), false));
    EXPECT_TRUE(SamePixels(surface.Pixels(), expected));
  }
}

// ---- Blits and pixels -------------------------------------------------------------------

TEST_F(RedirectedDrawing, BlitsKeepTheSurfaceAlphaValid) {
  // A 24-bit source of known colours.
  BITMAPINFO bi{};
  // A negative height makes a top-down DIB, so row 0 is the top row. An 8 pixel row of 24 bits
  // takes 24 bytes, already a multiple of 4, so (y * 8 + x) * 3 addresses it with no padding.
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 8, -8, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  uint8_t* source_bits = nullptr;
  HBITMAP source_dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&source_bits), nullptr, 0);
  // The bytes i * 5 wrap modulo 256, which gives a spread of known channel values.
  for (int i = 0; i < 8 * 8 * 3; ++i) source_bits[i] = uint8_t(i * 5);
  HDC source = CreateCompatibleDC(nullptr);
  HGDIOBJ source_old = SelectObject(source, source_dib);
  const auto source_pixel = [&](int x, int y) {
    const uint8_t* p = source_bits + (y * 8 + x) * 3;
    // The bytes are stored blue, green, red. They are read into an opaque 0xAARRGGBB pixel,
    // because a 24-bit source has no alpha to keep.
    return 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  };

  TSurface surface(true);
  surface.FillPattern();
  std::vector<uint32_t> expected = surface.Pixels();
  EXPECT_TRUE(BitBlt(surface.dc(), 2, 3, 8, 8, source, 0, 0, SRCCOPY));
  EXPECT_TRUE(StretchBlt(surface.dc(), 12, 1, 8, 16, source, 0, 0, 8, 8, SRCCOPY));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) expected[(3 + y) * kWidth + 2 + x] = source_pixel(x, y);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) expected[(1 + y) * kWidth + 12 + x] = source_pixel(x, y / 2);
  EXPECT_TRUE(SamePixels(surface.Pixels(), expected)) << "copies from 24 bits arrive opaque";

  // BLACKNESS uses no source, so the source DC may be null. It writes opaque black, 0xFF000000.
  EXPECT_TRUE(BitBlt(surface.dc(), 1, 1, 3, 2, nullptr, 0, 0, BLACKNESS));
  for (int y = 1; y < 3; ++y)
    for (int x = 1; x < 4; ++x) expected[y * kWidth + x] = 0xFF000000;
  EXPECT_TRUE(SamePixels(surface.Pixels(), expected)) << "BLACKNESS is opaque black";

  EXPECT_TRUE(BitBlt(surface.dc(), 0, 10, 4, 4, source, 0, 0, SRCINVERT));
  {
    TSurface oracle(false);
    // The oracle starts from the expected pixels, not the original ones, because the earlier blits
    // have already changed the surface.
    oracle.SetPixels(expected);
    Platform<&::BitBlt>("gdi32.dll", "BitBlt")(oracle.dc(), 0, 10, 4, 4, source, 0, 0, SRCINVERT);
    const auto xored = oracle.Pixels();
    for (int y = 10; y < 14; ++y)
      for (int x = 0; x < 4; ++x) expected[y * kWidth + x] = xored[y * kWidth + x] | 0xFF000000;
  }
  EXPECT_TRUE(SamePixels(surface.Pixels(), expected)) << "other operations are repaired";

  // From another alpha surface, and WHITENESS: exactly the platform's.
  TSurface other(true);
  other.FillPattern();
  TSurface reference(false);
  // The reference copies the surface as it stands now, so only the two following blits can make
  // the surfaces differ.
  reference.SetPixels(surface.Pixels());
  EXPECT_TRUE(BitBlt(surface.dc(), 5, 5, 10, 10, other.dc(), 3, 3, SRCCOPY));
  EXPECT_TRUE(BitBlt(surface.dc(), 0, 0, 2, 2, nullptr, 0, 0, WHITENESS));
  const auto platform_blt = Platform<&::BitBlt>("gdi32.dll", "BitBlt");
  platform_blt(reference.dc(), 5, 5, 10, 10, other.dc(), 3, 3, SRCCOPY);
  platform_blt(reference.dc(), 0, 0, 2, 2, nullptr, 0, 0, WHITENESS);
  EXPECT_TRUE(SamePixels(surface.Pixels(), reference.Pixels()));

  // The old bitmap is selected back so the DIB is no longer in a DC when it is deleted.
  SelectObject(source, source_old);
  DeleteDC(source);
  DeleteObject(source_dib);
}

TEST_F(RedirectedDrawing, SetPixelSetsTheColourAndReturnsIt) {
  TSurface surface(true);
  surface.FillPattern();
  std::vector<uint32_t> expected = surface.Pixels();
  EXPECT_EQ(SetPixel(surface.dc(), 4, 5, 0x00336699), COLORREF(0x00336699));
  // 0x00336699 written opaque reads as 0xFF996633.
  expected[5 * kWidth + 4] = 0xFF996633;
  EXPECT_EQ(SetPixel(surface.dc(), 6, 7, 0x00000000), COLORREF(0));
  expected[7 * kWidth + 6] = 0xFF000000;
  // A colour with alpha 0x80 is composed over the pixel, and the colour is returned without its
  // alpha byte.
  EXPECT_EQ(SetPixel(surface.dc(), 8, 9, 0x80336699), COLORREF(0x00336699));
  expected[9 * kWidth + 8] = Composed(expected[9 * kWidth + 8], 0x00336699, 0x80);
  // clNone sets nothing and returns CLR_INVALID, so pixel (10,9) keeps its expected value.
  EXPECT_EQ(SetPixel(surface.dc(), 10, 9, COLORREF(clNone)), CLR_INVALID);
  // Outside the clip region nothing changes; the answer is the platform's
  // (Wine reports the colour, Windows CLR_INVALID).
  TSurface reference(false);
  HRGN clip = CreateRectRgn(0, 0, 3, 3);
  SelectClipRgn(surface.dc(), clip);
  // Both DCs get the same clip, which excludes (12,12), so the redirected answer can be checked
  // against the platform's.
  SelectClipRgn(reference.dc(), clip);
  DeleteObject(clip);
  EXPECT_EQ(SetPixel(surface.dc(), 12, 12, 0x00336699),
            Platform<&::SetPixel>("gdi32.dll", "SetPixel")(reference.dc(), 12, 12, 0x00336699));
  EXPECT_TRUE(SamePixels(surface.Pixels(), expected));
}

// ---- Icons and image lists ------------------------------------------------------------------

// An 8 x 8 icon whose left half is opaque red, right half blue at alpha 0x80
// (straight colours, as icons hold them).
HICON CreateAlphaIcon() {
  BITMAPINFO bi{};
  // A 32-bit top-down DIB. 0xFFFF0000 is opaque red, and 0x800000FF is blue at alpha 0x80, given
  // as straight, not premultiplied, colours.
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 8, -8, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  uint32_t* bits = nullptr;
  HBITMAP color = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) bits[y * 8 + x] = x < 4 ? 0xFFFF0000 : 0x800000FF;
  HBITMAP mask = CreateBitmap(8, 8, 1, 1, nullptr);
  // TRUE makes it an icon, with the hotspot fields left at 0.
  ICONINFO info{TRUE, 0, 0, mask, color};
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(mask);
  DeleteObject(color);
  return icon;
}

// An 8 x 8 icon without alpha: 24-bit green whose mask hides the top half.
HICON CreateMaskedIcon() {
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 8, -8, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  uint8_t* bits = nullptr;
  HBITMAP color = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
  for (int i = 0; i < 64; ++i) {
    bits[3 * i] = 0;
    bits[3 * i + 1] = 0xC0;
    bits[3 * i + 2] = 0;
  }
  // Rows 0..3 are 0xFF, which makes the top half transparent, and rows 4..7 are 0, which keeps the
  // bottom half opaque.
  static const WORD rows[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};  // 1: transparent
  HBITMAP mask = CreateBitmap(8, 8, 1, 1, rows);
  ICONINFO info{TRUE, 0, 0, mask, color};
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(mask);
  DeleteObject(color);
  return icon;
}

TEST_F(RedirectedDrawing, DrawIconExComposesTheIconsAlphaOrMask) {
  HICON alpha_icon = CreateAlphaIcon(), masked_icon = CreateMaskedIcon();
  ASSERT_NE(alpha_icon, nullptr);
  ASSERT_NE(masked_icon, nullptr);
  TSurface surface(true);
  surface.FillPattern();
  std::vector<uint32_t> expected = surface.Pixels();
  EXPECT_TRUE(DrawIconEx(surface.dc(), 3, 4, alpha_icon, 0, 0, 0, nullptr, DI_NORMAL));
  // Stretched to 8 x 16, each mask row covers two destination rows: rows 0..7 keep the surface,
  // and rows 8..15 turn opaque green.
  EXPECT_TRUE(DrawIconEx(surface.dc(), 13, 2, masked_icon, 8, 16, 0, nullptr, DI_NORMAL));  // stretched to 8 x 16
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      uint32_t& p = expected[(4 + y) * kWidth + 3 + x];
      // The COLORREF 0x00FF0000 is blue, matching the icon's right half at alpha 0x80. The red
      // left half is opaque, so it replaces the pixel outright.
      p = x < 4 ? 0xFFFF0000 : Composed(p, 0x00FF0000, 0x80);
    }
  for (int y = 8; y < 16; ++y)
    for (int x = 0; x < 8; ++x) expected[(2 + y) * kWidth + 13 + x] = 0xFF00C000;
  EXPECT_TRUE(SamePixels(surface.Pixels(), expected));
  DestroyIcon(masked_icon);
  DestroyIcon(alpha_icon);
}

TEST_F(RedirectedDrawing, DrawIconExThatCannotConvertIsThePlatformsCall) {
  // A handle that is no icon: the platform's answer, not a success.
  const auto platform = Platform<&::DrawIconEx>("user32.dll", "DrawIconEx");
  TSurface surface(true), reference(false);
  surface.FillPattern();
  reference.FillPattern();
  const HICON bogus = reinterpret_cast<HICON>(uintptr_t(0x5A5A0));
  // The return value must be whatever the export gives, and the surface must change only as the
  // export changes the reference.
  EXPECT_EQ(DrawIconEx(surface.dc(), 1, 1, bogus, 0, 0, 0, nullptr, DI_NORMAL),
            platform(reference.dc(), 1, 1, bogus, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_TRUE(SamePixels(surface.Pixels(), reference.Pixels()));
}

TEST_F(RedirectedDrawing, ImageListItemsKeepTheirMaskOrAlpha) {
  // A masked 24-bit list: the left half red, the right half the mask colour.
  HIMAGELIST list = ImageList_Create(8, 8, ILC_COLOR24 | ILC_MASK, 1, 1);
  ASSERT_NE(list, nullptr);
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 8, -8, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  uint32_t* bits = nullptr;
  HBITMAP image = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) bits[y * 8 + x] = x < 4 ? 0x00FF0000 : 0x00FF00FF;
  ASSERT_EQ(ImageList_AddMasked(list, image, 0x00FF00FF), 0);
  DeleteObject(image);

  TSurface surface(true);
  surface.FillPattern();
  std::vector<uint32_t> expected = surface.Pixels();
  EXPECT_TRUE(ImageList_DrawEx(list, 0, surface.dc(), 5, 6, 0, 0, CLR_NONE, CLR_NONE, ILD_NORMAL));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 4; ++x) expected[(6 + y) * kWidth + 5 + x] = 0xFFFF0000;
  EXPECT_TRUE(SamePixels(surface.Pixels(), expected));
  ImageList_Destroy(list);

  // A 32-bit list whose item has alpha of its own: composed with it.
  HICON icon = CreateAlphaIcon();
  list = ImageList_Create(8, 8, ILC_COLOR32, 1, 1);
  ASSERT_EQ(ImageList_AddIcon(list, icon), 0);
  // The surface is refilled so the second list is judged against fresh pixels.
  surface.FillPattern();
  expected = surface.Pixels();
  EXPECT_TRUE(ImageList_DrawEx(list, 0, surface.dc(), 14, 3, 0, 0, CLR_NONE, CLR_NONE, ILD_NORMAL));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      uint32_t& p = expected[(3 + y) * kWidth + 14 + x];
      p = x < 4 ? 0xFFFF0000 : Composed(p, 0x00FF0000, 0x80);
    }
  EXPECT_TRUE(SamePixels(surface.Pixels(), expected));
  ImageList_Destroy(list);
  DestroyIcon(icon);
}

// ---- Not alpha-preserving: exactly the platform -----------------------------------------------

TEST_F(RedirectedDrawing, OnOtherSurfacesEveryFunctionIsThePlatformsOwn) {
  HICON icon = CreateAlphaIcon();
  HIMAGELIST list = ImageList_Create(8, 8, ILC_COLOR32, 1, 1);
  ImageList_AddIcon(list, icon);
  HBRUSH alpha_brush = CreateSolidBrush(0x80336699);
  HBRUSH hatched = CreateHatchBrush(HS_CROSS, 0x00336699);
  const POINT line[] = {{1, 1}, {20, 15}, {3, 12}};
  struct TCall {
    const char* Name;
    // Results are widened to int64_t so that BOOL and COLORREF returns compare the same way.
    std::function<int64_t(HDC, bool platform)> Call;
  };
  const RECT rect{2, 3, 19, 14};
  const std::vector<TCall> calls = {
      {"FillRect", [&](HDC dc, bool p) {
         return int64_t((p ? Platform<&::FillRect>("user32.dll", "FillRect") : &::FillRect)(dc, &rect, alpha_brush));
       }},
      {"FrameRect", [&](HDC dc, bool p) {
         return int64_t((p ? Platform<&::FrameRect>("user32.dll", "FrameRect") : &::FrameRect)(dc, &rect, hatched));
       }},
      {"DrawEdge", [&](HDC dc, bool p) {
         RECT r = rect;
         return int64_t((p ? Platform<&::DrawEdge>("user32.dll", "DrawEdge") : &::DrawEdge)(dc, &r, EDGE_RAISED,
                                                                                            BF_RECT | BF_ADJUST));
       }},
      {"DrawFrameControl", [&](HDC dc, bool p) {
         RECT r = rect;
         return int64_t((p ? Platform<&::DrawFrameControl>("user32.dll", "DrawFrameControl") : &::DrawFrameControl)(
             dc, &r, DFC_BUTTON, DFCS_BUTTONRADIO));
       }},
      {"DrawIconEx", [&](HDC dc, bool p) {
         return int64_t((p ? Platform<&::DrawIconEx>("user32.dll", "DrawIconEx") : &::DrawIconEx)(
             dc, 4, 4, icon, 12, 12, 0, nullptr, DI_NORMAL));
       }},
      {"StretchBlt", [&](HDC dc, bool p) {
         return int64_t((p ? Platform<&::StretchBlt>("gdi32.dll", "StretchBlt") : &::StretchBlt)(
             dc, 0, 0, 12, 9, dc, 4, 4, 6, 6, SRCCOPY));
       }},
      {"SetPixel", [&](HDC dc, bool p) {
         return int64_t((p ? Platform<&::SetPixel>("gdi32.dll", "SetPixel") : &::SetPixel)(dc, 3, 3, 0x80336699));
       }},
      {"BitBlt", [&](HDC dc, bool p) {
         return int64_t((p ? Platform<&::BitBlt>("gdi32.dll", "BitBlt") : &::BitBlt)(dc, 1, 1, 5, 5, nullptr, 0, 0,
                                                                                       BLACKNESS));
       }},
      {"Rectangle", [&](HDC dc, bool p) {
         return int64_t((p ? Platform<&::Rectangle>("gdi32.dll", "Rectangle") : &::Rectangle)(dc, 2, 2, 15, 12));
       }},
      {"Ellipse", [&](HDC dc, bool p) {
         return int64_t((p ? Platform<&::Ellipse>("gdi32.dll", "Ellipse") : &::Ellipse)(dc, 2, 2, 15, 12));
       }},
      {"RoundRect", [&](HDC dc, bool p) {
         return int64_t((p ? Platform<&::RoundRect>("gdi32.dll", "RoundRect") : &::RoundRect)(dc, 2, 2, 15, 12, 5, 5));
       }},
      {"LineTo", [&](HDC dc, bool p) {
         MoveToEx(dc, 20, 1, nullptr);
         return int64_t((p ? Platform<&::LineTo>("gdi32.dll", "LineTo") : &::LineTo)(dc, 2, 16));
       }},
      {"Polyline", [&](HDC dc, bool p) {
         return int64_t((p ? Platform<&::Polyline>("gdi32.dll", "Polyline") : &::Polyline)(dc, line, 3));
       }},
      {"ImageList_DrawEx", [&](HDC dc, bool p) {
         return int64_t((p ? Platform<&::ImageList_DrawEx>("comctl32.dll", "ImageList_DrawEx") : &::ImageList_DrawEx)(
             list, 0, dc, 6, 6, 0, 0, CLR_NONE, CLR_NONE, ILD_NORMAL));
       }},
  };
  const TState states[] = {
      {"alpha pen and brush", PS_SOLID, 2, 0x60203040, TState::Solid, 0xA0C08040},
      {"xor, hatched, opaque background, complex clip", PS_DOT, 1, 0x00203040, TState::Hatched, 0x00C08040, R2_XORPEN,
       OPAQUE, 0x0000FFFF, true},
  };
  for (const TState& state : states) {
    for (const TCall& call : calls) {
      SCOPED_TRACE(std::string(call.Name) + ", " + state.Name);
      TSurface redirected(false), platform(false);
      redirected.FillPattern();
      platform.FillPattern();
      TObjects objects;
      Apply(redirected.dc(), state, objects, false);
      // Each DC gets its own pen and brush, created from the same state, so neither drawing
      // depends on the other.
      Apply(platform.dc(), state, objects, false);
      // The redirected call runs first. The two calls act on different surfaces, so the order
      // cannot affect either result.
      EXPECT_EQ(call.Call(redirected.dc(), false), call.Call(platform.dc(), true));
      EXPECT_TRUE(SamePixels(redirected.Pixels(), platform.Pixels()));
    }
  }
  DeleteObject(hatched);
  DeleteObject(alpha_brush);
  ImageList_Destroy(list);
  DestroyIcon(icon);
}

}  // namespace
