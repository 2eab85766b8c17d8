/*
 * These tests bind a TCanvas to the device context of a 40x30 DibSurface, draw through it, and
 * read the pixels back as 0xRRGGBB to check fills, frames, shapes, lines, pattern brushes, pen
 * modes, text and bitmap copies. The fixture hands the surface's context to the canvas on
 * construction and takes it back before the surface is destroyed. Untouched pixels read white, so
 * CountOther(..., kWhite) measures exactly what a call drew. Tests outside the fixture check
 * change events, locking across threads, drawing without a handle, brush reuse, and a control
 * canvas that fetches a window's context on demand.
 */
#include "vcl/canvas.h"

#include <gtest/gtest.h>
#include "vcl/win_api.h"

#include <thread>

#include "support/dib_surface.h"
#include "vcl/bitmap.h"
#include "vcl/handle_owners.h"

namespace {

// The surface reads back this colour wherever nothing was drawn, and CountOther counts every pixel
// that differs from it.
constexpr uint32_t kWhite = 0xFFFFFF;

class CanvasTest : public ::testing::Test {
 protected:
  // The surface is declared before the canvas, so its context already exists when SetHandle runs.
  CanvasTest() : surface(40, 30) { canvas.SetHandle(surface.dc()); }
  // Detaching here runs before either member is destroyed, so the canvas never holds a context
  // whose surface is gone.
  ~CanvasTest() override { canvas.SetHandle(nullptr); }

  DibSurface surface;
  TCanvas canvas;
};

// Right and bottom are exclusive: Rect(5,4,15,10) covers x 5..14 and y 4..9, which is 10 by 6 = 60
// pixels.
TEST_F(CanvasTest, FillRectCoversExactlyTheRectangle) {
  canvas.Brush().SetColor(clRed);
  canvas.FillRect(Rect(5, 4, 15, 10));
  EXPECT_EQ(surface.Rgb(5, 4), 0xFF0000u);
  EXPECT_EQ(surface.Rgb(14, 9), 0xFF0000u);
  EXPECT_EQ(surface.Rgb(15, 9), kWhite);
  EXPECT_EQ(surface.Rgb(14, 10), kWhite);
  EXPECT_EQ(surface.CountOther(0, 0, 40, 30, kWhite), 10 * 6) << surface.Picture(kWhite);
}

// The 4x2 red bitmap has pixel (3,1) set to the transparent colour, so 7 of its 8 pixels draw.
// Drawn at (2,3), that pixel lands on (5,4). At opacity 128, white blends to about 0x7F in green
// and blue while red stays 0xFF.
TEST_F(CanvasTest, DrawWithOpacityBlendsAnyGraphicOverTheCanvas) {
  TBitmap red(4, 2, pf24bit);
  red.Canvas().Brush().SetColor(clRed);
  red.Canvas().FillRect(Rect(0, 0, 4, 2));
  red.SetTransparentColor(clBlack);
  red.Canvas().SetPixels(3, 1, clBlack);
  red.SetTransparent(true);
  struct TCase {
    uint8_t Opacity;
    uint32_t Drawn;  // RGB where the bitmap is red
  };
  // Opacity 0 leaves the surface white, so the expected count is 0 rather than 7.
  for (const TCase& c : {TCase{0, kWhite}, TCase{128, 0xFF7F7F}, TCase{255, 0xFF0000}}) {
    SCOPED_TRACE(int(c.Opacity));
    // Each case blends over the existing pixels, so the surface is reset to white first.
    surface.Fill(0xFFFFFFFF);
    canvas.Draw(2, 3, &red, c.Opacity);
    // The low (blue) byte may differ by one through rounding, and the red byte is compared exactly
    // on the next line.
    EXPECT_NEAR(int(surface.Rgb(2, 3) & 0xFF), int(c.Drawn & 0xFF), 1);
    EXPECT_EQ(surface.Rgb(2, 3) >> 16, c.Drawn >> 16);
    EXPECT_EQ(surface.Rgb(5, 4), kWhite) << "the transparent colour stays transparent";
    EXPECT_EQ(surface.CountOther(0, 0, 40, 30, kWhite), c.Opacity ? 7 : 0) << surface.Picture(kWhite);
  }
}

// FrameRect uses the brush colour. For a 10x6 rectangle, the top and bottom rows give 10 pixels
// each and the side columns give 4 each between them, 28 in all.
TEST_F(CanvasTest, FrameRectDrawsAOnePixelBorder) {
  canvas.Brush().SetColor(clBlue);
  canvas.FrameRect(Rect(2, 2, 12, 8));
  EXPECT_EQ(surface.Rgb(2, 2), 0x0000FFu);
  EXPECT_EQ(surface.Rgb(11, 7), 0x0000FFu);
  EXPECT_EQ(surface.Rgb(5, 5), kWhite);  // inside untouched
  EXPECT_EQ(surface.CountOther(0, 0, 40, 30, kWhite), 2 * 10 + 2 * 4) << surface.Picture(kWhite);
}

// The edge is at 1 and 10 on each axis; 11 lies outside because right and bottom are exclusive.
TEST_F(CanvasTest, RectangleUsesPenForTheEdgeAndBrushInside) {
  canvas.Pen().SetColor(clBlack);
  canvas.Brush().SetColor(clLime);
  canvas.Rectangle(1, 1, 11, 11);
  EXPECT_EQ(surface.Rgb(1, 1), 0x000000u);
  EXPECT_EQ(surface.Rgb(10, 10), 0x000000u);
  EXPECT_EQ(surface.Rgb(5, 5), 0x00FF00u);
  EXPECT_EQ(surface.Rgb(11, 11), kWhite);
  // A clear brush leaves the inside alone.
  canvas.Brush().SetStyle(bsClear);
  canvas.Rectangle(20, 1, 30, 11);
  EXPECT_EQ(surface.Rgb(20, 5), 0x000000u);
  EXPECT_EQ(surface.Rgb(25, 5), kWhite);
}

// With a clear pen only the brush fills. (1,1) lies outside the ellipse's curve, and (22,0) lies
// in RoundRect's rounded corner while (31,0), mid-top, is filled.
TEST_F(CanvasTest, EllipseAndRoundRectFillTheirMiddleNotTheirCorners) {
  canvas.Pen().SetStyle(psClear);
  canvas.Brush().SetColor(clNavy);
  canvas.Ellipse(0, 0, 20, 20);
  EXPECT_EQ(surface.Rgb(10, 10), 0x000080u);
  EXPECT_EQ(surface.Rgb(1, 1), kWhite);
  canvas.RoundRect(22, 0, 40, 20, 10, 10);
  EXPECT_EQ(surface.Rgb(31, 10), 0x000080u);
  EXPECT_EQ(surface.Rgb(22, 0), kWhite);
  EXPECT_EQ(surface.Rgb(31, 0), 0x000080u);
}

// Total count: the first line covers x 2..11, which is 10 pixels. The polyline adds 10 down and 10
// across: the shared corner is drawn once and the final point (30,20) is left out.
TEST_F(CanvasTest, LinesFollowThePenPosition) {
  canvas.Pen().SetColor(clRed);
  canvas.MoveTo(2, 3);
  canvas.LineTo(12, 3);
  EXPECT_EQ(canvas.PenPos(), Point(12, 3));
  EXPECT_EQ(surface.Rgb(2, 3), 0xFF0000u);
  EXPECT_EQ(surface.Rgb(11, 3), 0xFF0000u);
  EXPECT_EQ(surface.Rgb(12, 3), kWhite);  // the end point is not drawn
  const TPoint points[] = {{20, 10}, {20, 20}, {30, 20}};
  canvas.Pen().SetWidth(1);
  canvas.Pen().SetColor(clBlue);
  canvas.Polyline(points);
  EXPECT_EQ(surface.Rgb(20, 15), 0x0000FFu);
  EXPECT_EQ(surface.Rgb(25, 20), 0x0000FFu);
  EXPECT_EQ(surface.CountOther(0, 0, 40, 30, kWhite), 10 + 20) << surface.Picture(kWhite);
}

// Pixels where x+y is odd are red and the rest blue. The brush tiles every 8 pixels, so (9,0)
// matches (1,0) and (9,9) matches (1,1).
TEST_F(CanvasTest, PatternBrushRepeatsItsBitmap) {
  TBitmap pattern(8, 8, pf24bit);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) pattern.Canvas().SetPixels(x, y, (x + y) % 2 ? clRed : clBlue);
  }
  canvas.Brush().SetBitmap(&pattern);
  EXPECT_EQ(canvas.Brush().Bitmap(), &pattern);
  canvas.FillRect(Rect(0, 0, 16, 16));
  EXPECT_EQ(surface.Rgb(0, 0), 0x0000FFu);
  EXPECT_EQ(surface.Rgb(1, 0), 0xFF0000u);
  EXPECT_EQ(surface.Rgb(9, 0), 0xFF0000u);
  EXPECT_EQ(surface.Rgb(9, 9), 0x0000FFu);
  // A colour ends the pattern.
  canvas.Brush().SetColor(clLime);
  EXPECT_EQ(canvas.Brush().Bitmap(), nullptr);
  canvas.FillRect(Rect(0, 0, 2, 2));
  EXPECT_EQ(surface.Rgb(1, 0), 0x00FF00u);
}

// XOR of white over the white surface clears every bit, giving black.
TEST_F(CanvasTest, PenModeXorInvertsWhatIsUnder) {
  canvas.Pen().SetColor(clWhite);
  canvas.Pen().SetMode(pmXor);
  canvas.MoveTo(0, 0);
  canvas.LineTo(10, 0);
  EXPECT_EQ(surface.Rgb(5, 0), 0x000000u);
}

// No clip region has been set, so ClipRect spans the whole 40x30 surface.
TEST_F(CanvasTest, PixelsReadAndWrite) {
  canvas.SetPixels(3, 4, clFuchsia);
  EXPECT_EQ(surface.Rgb(3, 4), 0xFF00FFu);
  EXPECT_EQ(canvas.Pixels(3, 4), clFuchsia);
  EXPECT_EQ(canvas.Pixels(0, 0), clWhite);
  EXPECT_EQ(canvas.ClipRect(), Rect(0, 0, 40, 30));
}

// A negative height asks for a character height of 13 pixels. The ASSERT bounds only rule out an
// empty or absurd extent before pixels are counted. The clear brush keeps the text background from
// being filled, so every changed pixel should be glyph ink inside the extent.
TEST_F(CanvasTest, TextOutDrawsTahomaInsideItsExtent) {
  surface.Fill(0xFFFFFFFF);
  canvas.Font().SetName(u"Tahoma");
  canvas.Font().SetHeight(-13);
  canvas.Font().SetColor(clBlack);
  canvas.Brush().SetStyle(bsClear);
  const TSize extent = canvas.TextExtent(u"Hi");
  ASSERT_GT(extent.cx, 4);
  ASSERT_GT(extent.cy, 8);
  ASSERT_LT(extent.cx, 30);
  canvas.TextOut(2, 2, u"Hi");
  wchar_t face[LF_FACESIZE] = {};
  // This reads back the face selected into the context by TextOut.
  GetTextFaceW(surface.dc(), LF_FACESIZE, face);
  EXPECT_STREQ(face, L"Tahoma");  // the real font, not a substitute
  const int inside = surface.CountOther(2, 2, 2 + extent.cx, 2 + extent.cy, kWhite);
  EXPECT_GT(inside, 10) << surface.Picture(kWhite);
  EXPECT_EQ(surface.CountOther(0, 0, 40, 30, kWhite), inside) << surface.Picture(kWhite);
  // The pen moved to the end of the text.
  EXPECT_EQ(canvas.PenPos(), Point(2 + extent.cx, 2));
  // A bigger font is selected anew and measures bigger.
  canvas.Font().SetHeight(-20);
  EXPECT_GT(canvas.TextHeight(u"Hi"), extent.cy);
}

// The brush fills the 10x7 rectangle with yellow and the text is clipped to it, so all 70 pixels
// change and nothing outside does.
TEST_F(CanvasTest, TextRectClipsAndFillsItsRectangle) {
  canvas.Font().SetHeight(-16);
  canvas.Font().SetColor(clBlack);
  canvas.Brush().SetColor(clYellow);
  canvas.TextRect(Rect(5, 5, 15, 12), 5, 5, u"WWWWWW");
  // Everything outside the rectangle stays white; the rectangle is filled.
  EXPECT_EQ(surface.CountOther(0, 0, 40, 5, kWhite), 0) << surface.Picture(kWhite);
  EXPECT_EQ(surface.CountOther(15, 0, 40, 30, kWhite), 0) << surface.Picture(kWhite);
  EXPECT_EQ(surface.CountOther(0, 12, 40, 30, kWhite), 0) << surface.Picture(kWhite);
  EXPECT_EQ(surface.CountOther(5, 5, 15, 12, kWhite), 70);
}

// DT_CALCRECT only grows the rectangle to fit the text; the three checks confirm the measured
// width, a non-zero height, and an untouched surface.
TEST_F(CanvasTest, TextRectWithCalcRectMeasuresWithoutDrawing) {
  TRect rect = Rect(0, 0, 100, 0);
  canvas.TextRect(rect, u"Hello", DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(rect.Width(), canvas.TextWidth(u"Hello"));
  EXPECT_GT(rect.Height(), 0);
  EXPECT_EQ(surface.CountOther(0, 0, 40, 30, kWhite), 0);
}

// Stretching 2x2 to 8x8 turns each source pixel into a 4x4 block: red at 0..3/0..3, lime at
// 4..7/0..3, blue at 0..3/4..7 and black at 4..7/4..7.
TEST_F(CanvasTest, StretchDrawAndCopyRect) {
  TBitmap bitmap(2, 2, pf24bit);
  bitmap.Canvas().SetPixels(0, 0, clRed);
  bitmap.Canvas().SetPixels(1, 0, clLime);
  bitmap.Canvas().SetPixels(0, 1, clBlue);
  bitmap.Canvas().SetPixels(1, 1, clBlack);
  canvas.StretchDraw(Rect(0, 0, 8, 8), &bitmap);
  EXPECT_EQ(surface.Rgb(0, 0), 0xFF0000u);
  EXPECT_EQ(surface.Rgb(3, 3), 0xFF0000u);
  EXPECT_EQ(surface.Rgb(4, 0), 0x00FF00u);
  EXPECT_EQ(surface.Rgb(7, 3), 0x00FF00u);
  EXPECT_EQ(surface.Rgb(0, 4), 0x0000FFu);
  EXPECT_EQ(surface.Rgb(7, 7), 0x000000u);
  EXPECT_EQ(surface.Rgb(8, 8), kWhite);
  // Unscaled, source pixel (1,0) lands at (21,20), and (22,20) lies past the bitmap.
  canvas.Draw(20, 20, &bitmap);
  EXPECT_EQ(surface.Rgb(21, 20), 0x00FF00u);
  EXPECT_EQ(surface.Rgb(22, 20), kWhite);

  // Copy the red quarter onto another canvas, halved.
  DibSurface other(10, 10);
  TCanvas target;
  target.SetHandle(other.dc());
  // The 4x4 red block is squeezed into 2x2.
  target.CopyRect(Rect(0, 0, 2, 2), canvas, Rect(0, 0, 4, 4));
  EXPECT_EQ(other.Rgb(0, 0), 0xFF0000u);
  EXPECT_EQ(other.Rgb(1, 1), 0xFF0000u);
  EXPECT_EQ(other.Rgb(2, 2), kWhite);
  // With another copy mode: SRCINVERT of red over white gives cyan.
  target.SetCopyMode(SRCINVERT);
  target.CopyRect(Rect(5, 5, 6, 6), canvas, Rect(0, 0, 1, 1));
  EXPECT_EQ(other.Rgb(5, 5), 0x00FFFFu);
  target.SetHandle(nullptr);
}

// FillRect and LineTo each fire OnChanging once and OnChange once, hence 2 of each.
TEST_F(CanvasTest, ChangesAreAnnouncedAroundDrawing) {
  struct Counter : TObject {
    void Changing(TObject*) { ++changing; }
    void Changed(TObject*) { ++changed; }
    int changing = 0, changed = 0;
  } counter;
  canvas.OnChanging = MakeEvent<&Counter::Changing>(&counter);
  canvas.OnChange = MakeEvent<&Counter::Changed>(&counter);
  canvas.FillRect(Rect(0, 0, 1, 1));
  canvas.LineTo(3, 3);
  EXPECT_EQ(counter.changing, 2);
  EXPECT_EQ(counter.changed, 2);
}

TEST(Canvas, WithoutAHandleDrawingRaises) {
  TCanvas canvas;
  EXPECT_FALSE(canvas.HandleAllocated());
  EXPECT_THROW(canvas.FillRect(Rect(0, 0, 1, 1)), EInvalidOperation);
}

// The main thread holds the lock, so TryLock on another thread fails. After Unlock it succeeds,
// and that thread unlocks again so the canvas is not left held.
TEST(Canvas, LockSerialisesThreads) {
  TCanvas canvas;
  canvas.Lock();
  EXPECT_EQ(canvas.LockCount(), 1);
  bool other_got_it = true;
  std::thread([&] { other_got_it = canvas.TryLock(); }).join();
  EXPECT_FALSE(other_got_it);
  canvas.Unlock();
  std::thread([&] {
    other_got_it = canvas.TryLock();
    if (other_got_it) canvas.Unlock();
  }).join();
  EXPECT_TRUE(other_got_it);
}

// The loop alternates colours and ends red at i = 49. The context ends up holding the same brush
// object as the first red fill, so equal colours map to one GDI brush.
TEST(Canvas, RepeatedPaintingReusesTheSameHandles) {
  DibSurface surface(10, 10);
  TCanvas canvas;
  canvas.SetHandle(surface.dc());
  canvas.Brush().SetColor(clRed);
  canvas.FillRect(Rect(0, 0, 2, 2));
  HGDIOBJ brush = GetCurrentObject(surface.dc(), OBJ_BRUSH);
  for (int i = 0; i < 50; ++i) {
    canvas.Brush().SetColor(i % 2 ? clRed : clBlue);  // ends red
    canvas.FillRect(Rect(0, 0, 2, 2));
  }
  EXPECT_EQ(GetCurrentObject(surface.dc(), OBJ_BRUSH), brush);
  // A second canvas with the same colour uses the very same brush.
  TCanvas second;
  // A separate canvas asking for red gets that same brush handle.
  second.SetHandle(surface.dc());
  second.Brush().SetColor(clRed);
  EXPECT_EQ(second.Brush().Handle(), static_cast<HBRUSH>(brush));
  second.SetHandle(nullptr);
  canvas.SetHandle(nullptr);
}

// A control stand-in: a real window's device context.
class WindowSource : public TDeviceContextSource {
 public:
  // The popup has no WS_VISIBLE style, so it is never shown; it only supplies a real device
  // context.
  WindowSource() : window(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr, nullptr, nullptr)) {}
  ~WindowSource() { DestroyWindow(window); }
  // Every call is counted. The context is taken out of the TWindowDC wrapper through Release() and
  // returned to the caller, which is left to give it back.
  HDC GetDeviceContext(HWND& handle) override {
    ++requests;
    handle = window;
    return TWindowDC(window).Release();
  }
  HWND window;
  int requests = 0;
};

// Two drawing calls cause one request, so the canvas keeps the context between calls.
// FreeDeviceContexts drops it, and the next draw has to ask again.
TEST(ControlCanvas, TakesTheControlsContextOnceAndGivesItBack) {
  WindowSource source;
  ASSERT_NE(source.window, nullptr);
  TControlCanvas canvas;
  canvas.SetControl(&source);
  canvas.FillRect(Rect(0, 0, 5, 5));
  canvas.FillRect(Rect(0, 0, 5, 5));
  EXPECT_EQ(source.requests, 1);
  EXPECT_TRUE(canvas.HandleAllocated());
  FreeDeviceContexts();
  EXPECT_FALSE(canvas.HandleAllocated());
  canvas.FillRect(Rect(0, 0, 5, 5));
  EXPECT_EQ(source.requests, 2);
}

}  // namespace
