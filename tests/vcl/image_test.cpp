/*
 * Checks how TImage places, paints, sizes and reports its picture, and how TPaintBox hands its
 * canvas to OnPaint. Pictures are built by FillPicture as 24-bit bitmaps with a red border and
 * assigned to the image. Each paint is captured by drawing the host into a DibSurface and reading
 * pixels back as 0xRRGGBB. Other tests swap ImagePaintSlot or raise a graphic's OnProgress to see
 * what reaches the image and the screen.
 */
#include "vcl/image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control_fixtures.h"
#include "support/dib_surface.h"
#include "vcl/bitmap.h"
#include "vcl/replaceable.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;

// A picture of one colour, with a red border of `border` pixels.
void FillPicture(TPicture& picture, int32_t width, int32_t height, TColor color, int32_t border = 0) {
  // The whole bitmap is filled red first and the inner rectangle refilled in `color`, so with
  // border 2 a 20 x 10 picture is blue only in (2, 2, 18, 8).
  TBitmap bitmap(width, height, pf24bit);
  bitmap.Canvas().Brush().SetColor(clRed);
  bitmap.Canvas().FillRect(Rect(0, 0, width, height));
  bitmap.Canvas().Brush().SetColor(color);
  bitmap.Canvas().FillRect(Rect(border, border, width - border, height - border));
  picture.Assign(&bitmap);
}

struct DestCase {
  int32_t picture_w, picture_h;
  bool stretch, proportional, center;
  TRect expected;  // in a 100 x 100 control
};

TEST(ImageDestRect, EachModePlacesThePicture) {
  // Worked cases in the 100 x 100 control: 40 x 20 centred is (30, 40, 70, 60); stretched
  // proportionally it scales by 2.5 to 100 x 50; 300 x 299 shrunk gives a height of 299 * 100 /
  // 300 = 99.67, truncated to 99; 150 x 150 centred starts at (100 - 150) / 2 = -25.
  const DestCase cases[] = {
      {40, 20, false, false, false, Rect(0, 0, 40, 20)},
      {40, 20, false, false, true, Rect(30, 40, 70, 60)},
      {40, 20, true, false, false, Rect(0, 0, 100, 100)},
      {40, 20, true, true, false, Rect(0, 0, 100, 50)},
      {20, 40, true, true, true, Rect(25, 0, 75, 100)},
      {40, 20, false, true, false, Rect(0, 0, 40, 20)},  // proportional alone only shrinks
      {400, 200, false, true, false, Rect(0, 0, 100, 50)},
      {400, 200, false, true, true, Rect(0, 25, 100, 75)},
      {300, 299, false, true, false, Rect(0, 0, 100, 99)},  // truncated
      {150, 150, false, false, true, Rect(-25, -25, 125, 125)},  // larger and centred: cut on all sides
      {0, 0, false, false, true, Rect(50, 50, 50, 50)},  // no picture: empty, centred
  };
  // One image serves every case, so each case sets all three flags and its own picture and nothing
  // carries over from the one before.
  TestHost host(nullptr, 100, 100);
  auto* image = new TImage(&host);
  image->SetParent(&host);
  image->SetBounds(0, 0, 100, 100);
  for (const DestCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.picture_w) + "x" + std::to_string(c.picture_h) + (c.stretch ? " stretch" : "") +
                 (c.proportional ? " proportional" : "") + (c.center ? " center" : ""));
    if (c.picture_w > 0) {
      FillPicture(image->Picture(), c.picture_w, c.picture_h, clBlue);
    } else {
      // Assigning nullptr empties the picture, which the table expects to give a zero-sized
      // rectangle at the centre.
      image->Picture().Assign(nullptr);
    }
    image->SetStretch(c.stretch);
    image->SetProportional(c.proportional);
    image->SetCenter(c.center);
    EXPECT_EQ(image->DestRect(), c.expected);
  }
}

TEST(ImagePaint, DrawsIntoTheDestinationAndTransparentShowsTheParent) {
  struct Case {
    const char* name;
    bool stretch, center, transparent;
    TRect blue;  // where the picture's blue part lands in the 60 x 40 image at (10, 10)
  };
  // With the image at (10, 10): centred, the 20 x 10 picture sits at (20, 15) inside the 60 x 40
  // image, so its blue starts at 10 + 20 + 2 = 32; stretched, it scales 3 across and 4 down, so
  // blue runs from 10 + 2 * 3 = 16 to 10 + 18 * 3 = 64.
  const Case cases[] = {
      {"plain", false, false, false, Rect(12, 12, 28, 18)},
      {"center", false, true, false, Rect(32, 27, 48, 33)},
      {"stretch", true, false, false, Rect(16, 18, 64, 42)},
      {"transparent", false, false, true, Rect(12, 12, 28, 18)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost host(nullptr, 80, 60);
    auto* image = new TImage(&host);
    image->SetBounds(10, 10, 60, 40);
    image->SetParent(&host);
    FillPicture(image->Picture(), 20, 10, clBlue, 2);
    image->SetStretch(c.stretch);
    image->SetCenter(c.center);
    image->SetTransparent(c.transparent);
    host.Open();
    DibSurface surface(80, 60);
    host.PaintTo(surface.dc(), 0, 0);
    EXPECT_EQ(surface.CountOther(c.blue.Left, c.blue.Top, c.blue.Right, c.blue.Bottom, kBlue), 0)
        << surface.Picture(kWhite);
    const TRect dest = image->DestRect();
    // The red border: drawn, or the parent's white where it is transparent.
    const uint32_t border = c.transparent ? kWhite : kRed;
    EXPECT_EQ(surface.Rgb(10 + dest.Left, 10 + dest.Top), border);
    EXPECT_EQ(surface.Rgb(10 + dest.Right - 1, 10 + dest.Bottom - 1), border);
    // A stretched picture covers the whole image, so only the other modes leave the image's last
    // pixel (69, 49) showing the host.
    if (!c.stretch) {
      EXPECT_EQ(surface.Rgb(10 + 59, 10 + 39), kWhite) << "nothing outside the picture";
    }
    // Opaque exactly when the picture hides everything under the control.
    EXPECT_EQ(image->ControlStyle().Contains(csOpaque), c.stretch && !c.transparent);
  }
}

TEST(ImagePaint, OnGlassAPictureWithoutAlphaIsMadeOpaqueWhereItIs) {
  for (bool glass : {false, true}) {
    SCOPED_TRACE(glass ? "glass" : "no glass");
    TestHost host(nullptr, 60, 40);
    auto* image = new TImage(&host);
    image->SetBounds(10, 10, 40, 20);
    image->SetParent(&host);
    FillPicture(image->Picture(), 20, 10, clBlue);
    if (glass) image->SetControlState(image->ControlState() + TControlState{csGlassPaint});
    host.Open();
    // The surface starts all zero, alpha included, so any alpha of 255 afterwards comes from the
    // image's glass handling and not from GDI.
    DibSurface surface(40, 20, 0x00000000);  // glass: alpha 0
    // WM_PAINT carries the surface's DC in wParam, so the image paints straight into it at (0, 0)
    // without the host.
    image->Perform(WM_PAINT, reinterpret_cast<WPARAM>(surface.dc()), 0);
    EXPECT_EQ(surface.Rgb(0, 0), kBlue);
    EXPECT_EQ(surface.Pixel(19, 9) >> 24, glass ? 255u : 0u) << "GDI alone leaves alpha 0";
    EXPECT_EQ(surface.Pixel(20, 10) >> 24, 0u) << "beside the picture the glass stays";
  }
}

TEST(ImageAutoSize, TakesThePicturesSizeAndKeepsItsOwnForAnEmptyPicture) {
  TestHost host;
  auto* image = new TImage(&host);
  image->SetBounds(5, 6, 30, 30);
  image->SetParent(&host);
  FillPicture(image->Picture(), 13, 9, clBlue);
  // With auto size off, assigning a 13 x 9 picture leaves the 30 x 30 bounds alone.
  EXPECT_EQ(image->BoundsRect(), Bounds(5, 6, 30, 30)) << "auto size is off";
  image->SetAutoSize(true);
  EXPECT_EQ(image->BoundsRect(), Bounds(5, 6, 13, 9));
  FillPicture(image->Picture(), 40, 20, clBlue);
  EXPECT_EQ(image->BoundsRect(), Bounds(5, 6, 40, 20));
  image->Picture().Assign(nullptr);
  // Emptying the picture keeps the last size rather than shrinking to zero; the position stays at
  // (5, 6) throughout.
  EXPECT_EQ(image->BoundsRect(), Bounds(5, 6, 40, 20));
}

// The slot's replacement sees the image drawing and paints instead of it.
std::vector<std::string> g_slot_calls;
// Records whether the image reports Drawing() while the replacement runs, then fills the whole
// client red so the paint can be told apart from the blue picture.
void RecordingImagePaint(TImage& image) {
  g_slot_calls.push_back(image.Drawing() ? "drawing" : "not drawing");
  image.Canvas().Brush().SetColor(clRed);
  image.Canvas().FillRect(image.ClientRect());
}

TEST(ImagePaint, GoesThroughTheReplaceableSlot) {
  TestHost host(nullptr, 40, 40);
  auto* image = new TImage(&host);
  image->SetBounds(10, 10, 20, 20);
  image->SetParent(&host);
  FillPicture(image->Picture(), 20, 20, clBlue);
  host.Open();
  DibSurface surface(40, 40);
  g_slot_calls.clear();
  ASSERT_TRUE(ImagePaintSlot.Replace(&RecordingImagePaint));
  host.PaintTo(surface.dc(), 0, 0);
  // Restored before any expectation, so a failing check cannot leave the replacement in place for
  // later tests.
  ImagePaintSlot.Restore();
  EXPECT_EQ(g_slot_calls, (std::vector<std::string>{"drawing"}));
  // Host point (15, 15) is (5, 5) inside the image.
  EXPECT_EQ(surface.Rgb(15, 15), kRed);
  EXPECT_FALSE(image->Drawing());
  host.PaintTo(surface.dc(), 0, 0);
  EXPECT_EQ(surface.Rgb(15, 15), kBlue) << "the framework's own paint again";
}

struct ProgressRecorder : TObject {
  std::vector<std::string> calls;
  // Flattens one report into text, e.g. psRunning at 50 with redraw and a rect down to 20 becomes
  // "1 50 redraw 20 half".
  void Progress(TObject*, TProgressStage stage, uint8_t percent, bool redraw, const TRect& rect,
                const String& message) {
    calls.push_back(std::to_string(stage) + " " + std::to_string(percent) + (redraw ? " redraw " : " ") +
                    std::to_string(rect.Bottom) + " " + StringToUtf8(message));
  }
};

TEST(ImageProgress, IncrementalDisplayPaintsAtOnceAndOnProgressHearsEveryReport) {
  for (bool incremental : {false, true}) {
    SCOPED_TRACE(incremental ? "incremental" : "not incremental");
    TestHost host(nullptr, 40, 40);
    auto* image = new TImage(&host);
    image->SetBounds(0, 0, 40, 40);
    image->SetParent(&host);
    image->SetIncrementalDisplay(incremental);
    ProgressRecorder recorder;
    image->OnProgress = MakeEvent<&ProgressRecorder::Progress>(&recorder);
    host.Open();
    FillPicture(image->Picture(), 40, 40, clBlue);
    // Drops the pending repaint from assigning the picture, so whatever reaches the screen
    // afterwards comes from the progress report alone.
    ValidateRect(host.Handle(), nullptr);
    DibSurface surface(40, 40);
    // Copies what is on the host's window now into the surface and returns the centre pixel.
    const auto screen = [&] {
      HDC dc = GetDC(host.Handle());
      BitBlt(surface.dc(), 0, 0, 40, 40, dc, 0, 0, SRCCOPY);
      ReleaseDC(host.Handle(), dc);
      return surface.Rgb(20, 20);
    };
    EXPECT_EQ(screen(), kWhite) << "nothing painted the picture yet";
    // What a graphic's Progress reports while it loads.
    TGraphic* graphic = image->Picture().Graphic();
    // Raised by hand through the graphic's handler, as a loading graphic would call it; only
    // incremental display paints at once, but the recorder hears the report either way.
    graphic->OnProgress(graphic, psRunning, 50, true, Rect(0, 0, 40, 20), u"half");
    EXPECT_EQ(screen(), incremental ? kBlue : kWhite);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"1 50 redraw 20 half"}));
  }
}

TEST(PaintBox, OnPaintDrawsWithTheBoxsColourAndFontAtItsPlace) {
  TestHost host(nullptr, 60, 60);
  auto* box = new TPaintBox(&host);
  box->SetBounds(10, 20, 30, 30);
  box->SetParent(&host);
  box->SetColor(clBlue);
  box->Font().SetColor(clRed);
  struct Painter : TObject {
    std::vector<std::string> seen;
    void Paint(TObject* sender) {
      auto* pb = static_cast<TPaintBox*>(sender);
      seen.push_back(pb->Canvas().Brush().Color() == clBlue && pb->Canvas().Font().Color() == clRed ? "ready"
                                                                                                      : "wrong");
      // In box coordinates; with the box at (10, 20) this covers host pixels (10, 20) to (19, 29).
      pb->Canvas().FillRect(Rect(0, 0, 10, 10));
    }
  } painter;
  box->OnPaint = MakeEvent<&Painter::Paint>(&painter);
  host.Open();
  DibSurface surface(60, 60);
  painter.seen.clear();
  host.PaintTo(surface.dc(), 0, 0);
  EXPECT_EQ(painter.seen, (std::vector<std::string>{"ready"}));
  EXPECT_EQ(surface.Rgb(10, 20), kBlue);
  EXPECT_EQ(surface.Rgb(19, 29), kBlue);
  // The box does not fill its own background, so the pixel just past the OnPaint fill keeps the
  // host's white.
  EXPECT_EQ(surface.Rgb(20, 30), kWhite) << "only what OnPaint drew";
}

}  // namespace
