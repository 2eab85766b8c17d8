/*
 * Creates, paints and frees large numbers of controls, then requires the framework's handle counts
 * to match a snapshot taken before, and every recorded window to be destroyed. One test uses a
 * thousand custom windowed and windowless controls and mixes two ways of freeing them. The other
 * builds groups of standard controls, including native button, edit and check box windows, and
 * frees each whole group at once. Painting happens both on screen and into a memory context, so
 * those paint paths have to give back what they take.
 */
#include <gtest/gtest.h>

#include <vector>

#include "control_fixtures.h"
#include "support/dib_surface.h"
#include "vcl/bitmap.h"
#include "vcl/handle_owners.h"
#include "vcl/image.h"
#include "vcl/label.h"
#include "vcl/panels.h"
#include "vcl/std_controls.h"

namespace {

TEST(ControlLeaks, ThousandControlsGiveBackEveryWindowAndGdiObject) {
  // The snapshot is taken before the host exists, so the host's own handles must also be returned.
  const TFrameworkHandleCounts before = FrameworkHandleCounts();
  std::vector<HWND> windows;
  {
    TestHost host(nullptr, 300, 200);
    host.SetDoubleBuffered(true);
    host.Open();
    windows.push_back(host.Handle());
    DibSurface surface(300, 200);
    for (int i = 0; i < 1000; ++i) {
      // The modulo terms spread the panels across the 300x200 host so they overlap in varying
      // ways.
      auto* panel = CreateObject<PaintedWindow>(&host, "", clBlue, Bounds(i % 250, i % 150, 40, 30), nullptr);
      auto* label = CreateObject<PaintedChild>(panel, "", clRed, Rect(2, 2, 20, 20), nullptr);
      auto* loose = CreateObject<PaintedChild>(&host, "", clLime, Bounds(i % 200, 5, 10, 10), nullptr);
      windows.push_back(panel->Handle());
      // Painted on screen, into a context, and drawn on outside a paint.
      UpdateWindow(host.Handle());
      host.PaintTo(surface.dc(), 0, 0);
      // These draw on canvases outside a paint cycle, which makes the children acquire contexts of
      // their own.
      label->Canvas().FillRect(Rect(0, 0, 4, 4));
      loose->Canvas().FillRect(Rect(0, 0, 4, 4));
      // Odd i frees a panel still in the tree; even i unparents it first. Its child label is freed
      // with it, which is why ControlCount is 0 at the end.
      if (i % 2) {
        Free(panel);
      } else {
        panel->SetParent(nullptr);  // out of the tree first, then freed
        Free(panel);
      }
      Free(loose);
    }
    EXPECT_EQ(host.ControlCount(), 0);
  }
  // This check runs after the host's scope ends, so its window and buffers are gone too.
  EXPECT_EQ(FrameworkHandleCounts(), before);
  for (HWND window : windows) EXPECT_FALSE(IsWindow(window));
}

TEST(ControlLeaks, StandardControlsGiveBackEveryWindowAndDeviceContext) {
  const TFrameworkHandleCounts before = FrameworkHandleCounts();
  {
    TestHost host(nullptr, 300, 200);
    host.SetDoubleBuffered(true);
    host.Open();
    DibSurface surface(300, 200);
    TBitmap picture(20, 20, pf24bit);
    for (int i = 0; i < 50; ++i) {
      auto* group = CreateObject<TGroupBox>(&host);
      group->SetCaption(u"group");
      group->SetParent(&host);
      auto* panel = CreateObject<TPanel>(group);
      panel->SetParent(group);
      auto* label = CreateObject<TLabel>(panel);
      label->SetCaption(u"label");
      label->SetParent(panel);
      auto* image = CreateObject<TImage>(group);
      image->Picture().Assign(&picture);
      image->SetParent(group);
      for (TWinControl* native : std::initializer_list<TWinControl*>{CreateObject<TButton>(group),
                                                                      CreateObject<TEdit>(group),
                                                                      CreateObject<TCheckBox>(group)}) {
        native->SetParent(group);
        // A typed character makes each native control handle input before it is freed.
        SendMessageW(native->Handle(), WM_CHAR, u'x', 1);
      }
      UpdateWindow(host.Handle());
      host.PaintTo(surface.dc(), 0, 0);
      // Freeing the group takes its panel, label, image and native children with it.
      Free(group);
    }
  }
  EXPECT_EQ(FrameworkHandleCounts(), before);
}

}  // namespace
