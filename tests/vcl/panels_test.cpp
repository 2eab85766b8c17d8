/*
 * Checks TGroupBox and TPanel painting and what a panel repaints on a resize. Controls are placed
 * on a TestHost and painted into a DibSurface, then single pixels are compared with fixed colours
 * or with system colours read through SystemRgb. LineHeight gives the text height the group box
 * frame line depends on.
 */
#include "vcl/panels.h"

#include <gtest/gtest.h>

#include "control_fixtures.h"
#include "support/dib_surface.h"
#include "vcl/handle_owners.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kYellow = 0xFFFF00;

// A system colour as the surface reads it back (0xRRGGBB).
uint32_t SystemRgb(int index) {
  const COLORREF c = GetSysColor(index);
  // GetSysColor gives 0x00BBGGRR; reordered into 0xRRGGBB as surface.Rgb reads pixels.
  return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

int32_t LineHeight(const TFont& font) {
  TWindowDC screen(nullptr);
  HGDIOBJ old = SelectObject(screen.Handle(), font.Handle());
  SIZE size{};
  // The height of one "0" in the font, which the frame line's place is derived from.
  GetTextExtentPoint32W(screen.Handle(), L"0", 1, &size);
  SelectObject(screen.Handle(), old);
  return size.cy;
}

TEST(GroupBox, PaintsItsFrameCaptionAndWindowlessChildren) {
  TestHost host(nullptr, 220, 140);
  auto* group = AddControl<TGroupBox>(host, Rect(10, 10, 210, 130));
  group->SetCaption(u"make skin");
  new PaintedChild(group, "child", clRed, Rect(20, 30, 60, 70), nullptr);
  host.Open();
  DibSurface surface(220, 140);
  host.PaintTo(surface.dc(), 0, 0);

  // The child's (20, 30) is inside the group box, so it lands at host (30, 40).
  EXPECT_EQ(surface.Rgb(10 + 20, 10 + 30), kRed) << "the child at its place inside the group box";
  EXPECT_EQ(surface.Rgb(10 + 59, 10 + 69), kRed);
  EXPECT_EQ(surface.Rgb(10 + 60, 10 + 70), kWhite) << "the group box shows its parent around the child";
  // The frame line runs half a text line down, broken by the caption (its
  // colour is the theme's, or the etched edge's shadow without one).
  const int32_t frame_y = 10 + LineHeight(group->Font()) / 2 - 1;
  const uint32_t frame = surface.Rgb(10 + 180, frame_y);
  EXPECT_NE(frame, kWhite) << surface.Picture(kWhite);
  EXPECT_EQ(surface.Rgb(10 + 100, frame_y), frame);
  EXPECT_EQ(surface.Rgb(10, 10 + 60), frame) << "left edge";
  EXPECT_EQ(surface.Rgb(10 + 14, frame_y - 1), kWhite) << "no frame above the line";
  EXPECT_NE(surface.Rgb(10 + 14, frame_y), frame) << "the caption interrupts the frame";
  // The caption's area right of the frame's start, reaching a few rows below the line, must hold
  // more than 20 non-white pixels.
  EXPECT_GT(surface.CountOther(10 + 8, 10, 10 + 60, frame_y + 6, kWhite), 20) << "caption text";
  EXPECT_EQ(surface.CountOther(10 + 8, 10 + 30, 10 + 18, 10 + 70, kWhite), 0) << "nothing else inside";
}

TEST(Panel, BevelsAndItsColourOrItsParentsBackground) {
  TestHost host(nullptr, 200, 120);
  host.SetColor(clRed);
  // A windowless sibling under the panel: part of the parent's background.
  new PaintedChild(&host, "under", clBlue, Rect(0, 0, 60, 120), nullptr);
  auto* panel = AddControl<TPanel>(host, Rect(40, 20, 160, 100));
  // Only the inner bevel is set, so the outer one keeps its raised default; with width 2 each
  // bevel takes two pixels on every side and the panel's colour starts 4 pixels in.
  panel->SetBevelWidth(2);
  panel->SetBevelInner(bvLowered);
  panel->SetColor(clYellow);
  new PaintedChild(panel, "inside", clLime, Rect(60, 30, 80, 50), nullptr);
  host.Open();
  DibSurface surface(200, 120);

  panel->SetParentBackground(false);
  host.PaintTo(surface.dc(), 0, 0);
  const uint32_t light = SystemRgb(COLOR_BTNHIGHLIGHT);
  const uint32_t shadow = SystemRgb(COLOR_BTNSHADOW);
  struct Expected {
    int x, y;
    uint32_t rgb;
    const char* what;
  };
  // The panel spans (40, 20) to (160, 100): the outer bevel is x 40-41 and 158-159, the inner x
  // 42-43 and 156-157, and its windowless child at (60, 30) lands at host (100, 50).
  const Expected bevels[] = {
      {40, 20, light, "outer raised, top left"},     {41, 50, light, "outer raised, second pixel"},
      {159, 99, shadow, "outer raised, bottom right"}, {42, 50, shadow, "inner lowered, top left"},
      {43, 22, shadow, "inner lowered, second row"},  {156, 96, light, "inner lowered, bottom right"},
      {44, 24, kYellow, "inside: the panel's colour"}, {100, 60, kGreen, "the panel's windowless child"},
  };
  for (const Expected& e : bevels) EXPECT_EQ(surface.Rgb(e.x, e.y), e.rgb) << e.what;

  panel->SetParentBackground(true);
  host.PaintTo(surface.dc(), 0, 0);
  // With the parent's background, the panel's inside shows what the host draws there, including
  // the blue sibling below x = 60.
  EXPECT_EQ(surface.Rgb(50, 60), kBlue) << "the sibling under the panel shows through";
  EXPECT_EQ(surface.Rgb(120, 60), kRed) << "and the parent's colour";
  EXPECT_EQ(surface.Rgb(100, 60), kGreen);
  // The bevels are still drawn over the parent's background.
  EXPECT_EQ(surface.Rgb(40, 20), light);
}

TEST(Panel, FullRepaintDecidesWhatAResizeRepaints) {
  struct Case {
    bool full_repaint;
    const char16_t* caption;
    bool centre_repainted;
  };
  const Case cases[] = {{true, u"", true}, {false, u"", false}, {false, u"caption", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.full_repaint ? "full repaint" : c.caption[0] ? "caption" : "bevels only");
    TestHost host(nullptr, 200, 120);
    auto* panel = AddControl<TPanel>(host, Rect(10, 10, 110, 90));
    panel->SetFullRepaint(c.full_repaint);
    panel->SetCaption(c.caption);
    host.Open();
    // Clears the pending paint so the update region holds only what the resize invalidates.
    ValidateRect(panel->Handle(), nullptr);
    panel->SetWidth(140);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(panel->Handle(), region, FALSE);
    // Panel client coordinates: the centre needs repainting with full repaint, or with a caption,
    // whose centred place moves as the width grows.
    EXPECT_EQ(PtInRegion(region, 50, 40) != 0, c.centre_repainted);
    // The old width was 100, so x = 99 was the old right bevel, now inside the panel.
    EXPECT_TRUE(PtInRegion(region, 99, 40)) << "the old right bevel";
    EXPECT_TRUE(PtInRegion(region, 130, 40)) << "what the resize uncovered";
    DeleteObject(region);
  }
}

}  // namespace
