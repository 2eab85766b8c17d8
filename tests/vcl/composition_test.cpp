// The composition seam: the platform's buffered painting and layered
// updates through it, and the test seam that reports composition on and
// records what a layered window was given.

#include <gtest/gtest.h>

#include "control_fixtures.h"
#include "support/composition_recorder.h"
#include "support/dib_surface.h"
#include "support/folders_and_processes.h"
#include "vcl/composition.h"
#include "vcl/handle_owners.h"

namespace {

// Composition() returns the object currently in force. ScopedComposition installs the recorder for
// its scope and puts the platform object back afterwards. The recorder's composition_on flag
// decides what DesktopComposition reports.
TEST(Composition, TheSeamInForceAnswersAndTheScopeRestoresThePlatform) {
  TComposition& platform = Composition();
  if (RunningUnderWine()) {
    EXPECT_FALSE(platform.DesktopComposition());
  }
  {
    TCompositionRecorder recorder;
    const ScopedComposition in_force(recorder);
    EXPECT_EQ(&Composition(), &recorder);
    EXPECT_TRUE(Composition().DesktopComposition());
    recorder.composition_on = false;
    EXPECT_FALSE(Composition().DesktopComposition());
  }
  EXPECT_EQ(&Composition(), &platform);
}

TEST(Composition, BufferedPaintGivesADcWhoseDrawingReachesTheWindow) {
  TCompositionRecorder recorder;
  const ScopedComposition in_force(recorder);
  TestHost host(nullptr, 60, 40);
  host.Open();
  PumpMessages();

  {
    TWindowDC dc(host.Handle());
    const RECT area{10, 10, 30, 20};
    HDC buffer_dc = nullptr;
    // Only the area (10,10)-(30,20) is buffered; buffer_dc receives the context to draw into.
    HPAINTBUFFER buffer = Composition().BeginBufferedPaint(dc.Handle(), area, BPBF_TOPDOWNDIB, nullptr, buffer_dc);
    ASSERT_NE(buffer, nullptr);
    ASSERT_NE(buffer_dc, nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(buffer_dc, &area, red);
    DeleteObject(red);
    EXPECT_TRUE(Composition().BufferedPaintSetAlpha(buffer, &area, 255));
    // GDI's fill left alpha 0; the buffer's first pixel is the area's top left.
    DIBSECTION section{};
    // This reads the DIB section selected into the buffer context so its alpha bytes can be
    // inspected directly.
    ASSERT_EQ(GetObjectW(GetCurrentObject(buffer_dc, OBJ_BITMAP), sizeof(section), &section), int(sizeof(section)));
    // Pending GDI batches are flushed so the fill has reached the bits before they are read.
    GdiFlush();
    const auto* first_row = static_cast<const uint8_t*>(section.dsBm.bmBits);
    // A negative biHeight means rows are stored top-down. Otherwise the top row is the last one in
    // memory, so the pointer skips (height-1) strides.
    const bool top_down = section.dsBmih.biHeight < 0;
    const uint8_t* top_left =
        top_down ? first_row : first_row + size_t(section.dsBm.bmHeight - 1) * size_t(section.dsBm.bmWidthBytes);
    // Byte 3 of a 32-bit BGRA pixel is alpha, which BufferedPaintSetAlpha raised to 255.
    EXPECT_EQ(top_left[3], 255);
    // Passing true makes EndBufferedPaint copy the buffer into the window's context.
    EXPECT_TRUE(Composition().EndBufferedPaint(buffer, true));
  }

  DibSurface surface(60, 40);
  CaptureWindow(host, surface);
  // Every pixel of the buffered area must read red once the window is captured.
  EXPECT_EQ(surface.CountOther(10, 10, 30, 20, 0xFF0000), 0) << surface.Picture(0xFFFFFF);
  EXPECT_EQ(surface.CountOther(0, 0, 60, 10, 0xFFFFFF), 0) << "outside the area the window is as it was";
}

// The recorder keeps a copy of each UpdateLayeredWindow call and forwards it, so the real window
// still changes.
TEST(Composition, TheRecorderSeesEachLayeredPushAndPassesItOn) {
  TCompositionRecorder recorder;
  const ScopedComposition in_force(recorder);
  HWND window = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 100, 100, 10, 10,
                                nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  DibSurface image(40, 30, 0x80400000);  // premultiplied: half-transparent dark red
  const SIZE size{40, 30};
  const POINT origin{0, 0};
  // SourceConstantAlpha 200 scales the whole image, and AC_SRC_ALPHA tells the blend to use each
  // pixel's own alpha too.
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 200, AC_SRC_ALPHA};

  EXPECT_TRUE(Composition().UpdateLayeredWindow(window, nullptr, nullptr, &size, image.dc(), &origin, 0, &blend,
                                                ULW_ALPHA));

  ASSERT_EQ(recorder.pushes.size(), 1u);
  const TLayeredPush& push = recorder.pushes[0];
  EXPECT_EQ(push.Window, window);
  EXPECT_EQ(push.Size.cx, 40);
  EXPECT_EQ(push.Size.cy, 30);
  EXPECT_EQ(push.Blend.SourceConstantAlpha, 200);
  EXPECT_EQ(push.Blend.AlphaFormat, AC_SRC_ALPHA);
  EXPECT_EQ(push.Flags, DWORD(ULW_ALPHA));
  EXPECT_TRUE(push.Succeeded);
  // The push holds all 40x30 pixels of the source context.
  ASSERT_EQ(push.Pixels.size(), 40u * 30u);
  EXPECT_EQ(push.Pixels.front(), 0x80400000u);
  EXPECT_EQ(push.Pixels.back(), 0x80400000u);
  RECT bounds{};
  GetWindowRect(window, &bounds);
  // The window was created 10x10, so a 40x30 size here proves the push reached the platform.
  EXPECT_EQ(bounds.right - bounds.left, 40) << "the pushed size is the window's size";
  EXPECT_EQ(bounds.bottom - bounds.top, 30);
  DestroyWindow(window);
}

}  // namespace
