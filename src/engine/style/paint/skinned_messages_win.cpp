/*
 * Runs ahead of a skinned windowed control's own message handling. Position messages that change
 * the size, or that set bit 64 or 128 of the low flag byte, zero the skin class's background
 * stamp, mark the whole client dirty and invalidate the window, unless a full-repaint panel
 * repaints itself. A system colour change zeroes both stamps. With a skin drawn at a scale other
 * than 100, mouse positions are divided back into unscaled coordinates, written into LParam and
 * also returned in full.
 */
#include "engine/style/paint/skinned_messages_win.h"

#include "vcl/win_api.h"

#include "engine/style/controls/rd_panel_win.h"
#include "engine/style/paint/invalidate_window_win.h"
#include "engine/style/skin/skin_class_win.h"
#include "vcl/messages.h"
#include "vcl/win_control.h"

namespace {

// All three bits set: neither size, position nor z-order changes, so nothing cached can be stale.
constexpr UINT kAllFixed = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER;

bool TopLevel(TWinControl& control) { return !control.Parent() && !control.ParentWindow(); }

bool CarriesCurrentSize(TWinControl& control, const WINDOWPOS& pos) {
  return pos.cx == control.Width() && pos.cy == control.Height();
}

// The position messages that change nothing the caches depend on.
bool Unchanging(TWinControl& control, UINT msg, const WINDOWPOS& pos) {
  const UINT flags = pos.flags;
  // For a top-level window only a size change counts: SWP_NOSIZE, or a changing position whose cx
  // and cy equal the current size, leaves the caches as they are.
  if (TopLevel(control)) {
    if (flags & SWP_NOSIZE) return true;
    if (msg == WM_WINDOWPOSCHANGING && CarriesCurrentSize(control, pos)) return true;
    if (IsIconic(control.Handle()) && (flags & 0x8000)) return true;
    return msg == WM_WINDOWPOSCHANGED && (flags & 0x8000) && CarriesCurrentSize(control, pos);
  }
  // A child with size, position and z-order all fixed keeps its caches.
  if ((flags & kAllFixed) == kAllFixed) return true;
  // Also skipped is a WM_WINDOWPOSCHANGING with only flag bits below 64, size not fixed, move or
  // z-order fixed, and the current width and height. For example, SWP_NOMOVE with cx, cy equal to
  // Width(), Height().
  return msg == WM_WINDOWPOSCHANGING && flags < 64 && !(flags & SWP_NOSIZE) &&
         (flags & (SWP_NOMOVE | SWP_NOZORDER)) && CarriesCurrentSize(control, pos);
}

bool RepaintsItself(TWinControl& control) {
  const auto* panel = ObjectAs<TRdPanel>(&control);
  return panel && panel->FullRepaint();
}

void DropBackground(TRdSkinClass& skin, int32_t width, int32_t height) {
  skin.BackgroundStamp = 0;
  skin.DirtyRect = Bounds(0, 0, width, height);
}

void PositionMessage(TWinControl& control, TMessage& message, TRdSkinClass& skin) {
  const auto* pos = reinterpret_cast<const WINDOWPOS*>(message.LParam);
  if (!pos) return;
  // A WM_WINDOWPOSCHANGED whose low flag byte exceeds 63 (bit 64 or 128 set) always drops the
  // background at the current size. This happens before the handle and Unchanging checks.
  if (message.Msg == WM_WINDOWPOSCHANGED && (pos->flags & 0xFF) > 63) {
    DropBackground(skin, control.Width(), control.Height());
    if (!RepaintsItself(control) && control.HandleAllocated()) {
      InvalidateWindowArea(control.Handle(), nullptr, kInvalidateShowHide);
    }
    return;
  }
  if (!control.HandleAllocated() || Unchanging(control, message.Msg, *pos)) return;
  const bool sized = !(pos->flags & SWP_NOSIZE);
  // The size comes from the message when it changes, so the dirty rectangle covers the new area.
  // For example, cx 300 while Width() is still 200 during WM_WINDOWPOSCHANGING.
  DropBackground(skin, sized ? pos->cx : control.Width(), sized ? pos->cy : control.Height());
  if (message.Msg == WM_WINDOWPOSCHANGED && RepaintsItself(control)) return;
  control.Invalidate();
}

bool ScaledMouseMessage(const TWinControl& control, UINT msg) {
  // In the designer only moves and left-button presses are converted.
  if (control.ComponentState().Contains(csDesigning)) return msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN;
  // The wheel's position is the screen's, which no scale of the control
  // changes.
  return msg >= WM_MOUSEMOVE && msg < WM_MOUSEWHEEL;
}

}  // namespace

int32_t UnscaledCoordinate(int32_t value, int32_t scale) {
  // Widened to 64 bits so that value times 100 cannot overflow. For example, 150 at scale 150
  // gives 100, and -30 at scale 200 gives -15, truncated toward zero.
  return static_cast<int32_t>(static_cast<int64_t>(value) * 100 / scale);
}

std::optional<TPoint> SkinnedWindowMessage(TWinControl& control, TMessage& message, TRdSkinClass* skin) {
  if (!skin) return std::nullopt;
  switch (message.Msg) {
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED: PositionMessage(control, message, *skin); return std::nullopt;
    case CM_SYSCOLORCHANGE:
      skin->BackgroundStamp = 0;
      skin->PaintStamp = 0;
      skin->DirtyRect = Bounds(0, 0, control.Width(), control.Height());
      // An LParam of 2 is reset to 0 and no invalidation is made; any other value invalidates the
      // whole window when it has a handle.
      if (message.LParam == 2) {
        message.LParam = 0;
      } else if (control.HandleAllocated()) {
        InvalidateWindowArea(control.Handle(), nullptr, 0);
      }
      return std::nullopt;
    default: break;
  }
  const int32_t scale = skin->DrawScale();
  // At scale 100 the points already match. A scale of zero or below would divide by zero or flip
  // signs, so the message passes unchanged.
  if (scale == 100 || scale <= 0 || !ScaledMouseMessage(control, message.Msg)) return std::nullopt;
  const TPoint window_point = PointFromLParam(message.LParam);
  const TPoint point{UnscaledCoordinate(window_point.X, scale), UnscaledCoordinate(window_point.Y, scale)};
  // LParam gets the point cut to 16-bit halves, while the returned point keeps the full values.
  message.LParam = static_cast<LPARAM>(PointToLParam(point));
  return point;
}
