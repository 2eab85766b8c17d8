/*
 * Replaces the framework's WM_WINDOWPOSCHANGING handler. Before an unskinned windowed control with
 * a handle changes place, size or visibility, its window area is invalidated with a reason flag.
 * Skinned controls, controls without a handle and messages without a WINDOWPOS go straight to the
 * framework's handler. Install and remove both work on one replaceable slot.
 */
#include "engine/style/controls/window_pos_hook_win.h"

#include "engine/style/controls/rd_custom_control_win.h"
#include "engine/style/controls/rd_panel_win.h"
#include "engine/style/forms/rd_layer_form_win.h"
#include "engine/style/paint/invalidate_window_win.h"
#include "vcl/messages.h"
#include "vcl/replaceable.h"

namespace {

bool Skinned(const TWinControl& control) {
  return ObjectAs<TRdCustomControl>(&control) || ObjectAs<TRdPanel>(&control) || ObjectAs<TRdLayerForm>(&control);
}

}  // namespace

void UnskinnedWindowPosChanging(TWinControl& control, TMessage& message) {
  WINDOWPOS* pos = TWMWindowPosMsg{message}.WindowPos();
  if (!pos || Skinned(control) || !control.HandleAllocated()) {
    WinControlWMWindowPosChangingSlot.Original()(control, message);
    return;
  }
  if (!(pos->flags & SWP_NOSIZE)) {
    int32_t width = pos->cx, height = pos->cy;
    // CheckNewSize may adjust the requested size to the control's limits; if it refuses, setting
    // SWP_NOSIZE drops only the size part of the change.
    if (control.CheckNewSize(width, height)) {
      pos->cx = width;
      pos->cy = height;
    } else {
      pos->flags |= SWP_NOSIZE;
    }
  }
  constexpr UINT kAllFixed = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER;
  HWND window = control.Handle();
  if ((pos->flags & kAllFixed) != kAllFixed) {
    if (control.Parent() || control.ParentWindow()) {
      InvalidateWindowArea(window, nullptr, kInvalidateMoving);
      // Growth is judged against the current size: from 100x50, a request for 120x50 grows and so
      // does 80x60, while 90x40 does not.
      const bool grows = !(pos->flags & SWP_NOSIZE) && (pos->cx > control.Width() || pos->cy > control.Height());
      if (grows) InvalidateWindowArea(window, nullptr, kInvalidateGrowing);
    }
  } else if (pos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) {
    InvalidateWindowArea(window, nullptr, kInvalidateShowHide);
  }
  WinControlWMWindowPosChangingSlot.Original()(control, message);
}

bool InstallWindowPosHook() { return WinControlWMWindowPosChangingSlot.Replace(&UnskinnedWindowPosChanging); }

void RemoveWindowPosHook() {
  // Restores only while the slot still holds this handler.
  if (WinControlWMWindowPosChangingSlot.Current() == &UnskinnedWindowPosChanging) {
    WinControlWMWindowPosChangingSlot.Restore();
  }
}
