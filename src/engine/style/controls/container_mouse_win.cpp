#include "engine/style/controls/container_mouse_win.h"

#include "engine/style/controls/container_coordinates_win.h"
#include "engine/style/controls/graphic_control_win.h"
#include "vcl/application.h"
#include "vcl/application_hooks.h"
#include "vcl/control_access.h"
#include "vcl/replaceable.h"
#include "vcl/win_control.h"

namespace {

// The record in force. Main thread only, like the controls; none at rest.
const TMousePosRecord* g_record = nullptr;

// The control of a windowless tree that sits in its window's control list.
TControl* TopOfTree(TControl* control) {
  auto* windowless = ObjectAs<TRdGraphicControl>(control);
  return windowless ? windowless->TopControl() : control;
}

}  // namespace

TMousePosRecord::TMousePosRecord(const TControl& control, LPARAM lparam, std::optional<TPoint> point)
    : control_(&control), lparam_(lparam), point_(point.value_or(TPoint{})), before_(g_record),
      active_(point.has_value()) {
  if (active_) g_record = this;
}

TMousePosRecord::~TMousePosRecord() {
  if (active_) g_record = before_;
}

LRESULT DispatchMouse(TControl& control, UINT msg, WPARAM wparam, TPoint point) {
  const LPARAM lparam = PointToLParam(point);
  const TMousePosRecord record(control, lparam, point);
  return control.Perform(msg, wparam, lparam);
}

TPoint MouseMessagePos(const TControl& control, const TMessage& message) {
  // Only for the recorded position: a handler may send its control
  // another mouse message meanwhile. (Not by the message's number, which
  // the framework may change on the way: a double click becomes a press
  // for a control that takes none.)
  if (g_record && g_record->control_ == &control && g_record->lparam_ == message.LParam) return g_record->point_;
  return TControlAccess::MousePosition(control, message);
}

TControl* ControlAtScreenPos(TPoint screen, bool allow_disabled) {
  TWinControl* window = FindVCLWindow(screen);
  if (!window) return nullptr;
  TControl* control = window->ControlAtPos(window->ScreenToClient(screen), allow_disabled);
  if (!control) return window;
  auto* container = ObjectAs<TRdGraphicControl>(control);
  if (!container) return control;
  TRdGraphicControl* deepest = container->ChildAtPos(container->ScreenToClient(screen), allow_disabled, false, true);
  return deepest ? deepest : control;
}

bool RouteMouseToChild(TWinControl& window, TMessage& message) {
  const bool wheel = IsWheelMessage(message.Msg);
  // The wheel's position is the screen's, which 16 bits hold.
  TPoint pos = wheel ? PointFromLParam(message.LParam) : MouseMessagePos(window, message);
  TControl* target = nullptr;
  if (window.HandleAllocated() && GetCapture() == window.Handle()) {
    // The capture is read where the framework keeps it, so a control
    // freed meanwhile is never met here.
    TControl* holder = TopOfTree(TControlAccess::CaptureControlField());
    if (holder && holder->Parent() == &window) target = holder;
  } else {
    target = window.ControlAtPos(wheel ? window.ScreenToClient(pos) : pos, false);
  }
  if (!target) return false;
  // The wheel keeps its screen position; the others get the control's.
  if (!wheel) pos = {pos.X - target->Left(), pos.Y - target->Top()};
  message.Result = DispatchMouse(*target, message.Msg, message.WParam, pos);
  return true;
}

// ---- The replacements

void ContainerWndProc(TWinControl& window, TMessage& message) {
  if (TControlAccess::WinControlSpecialCases(window, message)) return;
  if (message.Msg >= WM_MOUSEFIRST && message.Msg <= WM_MOUSELAST && RouteMouseToChild(window, message)) {
    // The wheel has bubbled up through the containers already.
    if (message.Result == 0 && window.HandleAllocated() && !IsWheelMessage(message.Msg)) {
      message.Result = DefWindowProcW(window.Handle(), message.Msg, message.WParam, message.LParam);
    }
    return;
  }
  TControlAccess::ControlWndProc(window, message);
}

void ContainerWMMouseMove(TControl& control, TMessage& message) {
  TControlAccess::MouseMoveAt(control, message, MouseMessagePos(control, message));
}

void ContainerWMLButtonUp(TControl& control, TMessage& message) {
  TControlAccess::LButtonUpAt(control, message, MouseMessagePos(control, message));
}

void ContainerDoMouseDown(TControl& control, TMessage& message, TMouseButton button, TShiftState shift) {
  TControlAccess::MouseDownAt(control, message, button, shift, MouseMessagePos(control, message));
}

void ContainerDoMouseUp(TControl& control, TMessage& message, TMouseButton button) {
  TControlAccess::MouseUpAt(control, message, button, MouseMessagePos(control, message));
}

void ContainerCMMouseWheel(TControl& control, TMessage& message) {
  TControlAccess::MouseWheelOrPass(control, message, const_cast<TControl*>(ContainerOf(control)));
}

void ContainerWMSetCursor(TWinControl& window, TMessage& message) {
  const auto framework = WinControlWMSetCursorSlot.Original();
  const TWMSetCursor set_cursor{message};
  if (!window.HandleAllocated() || set_cursor.CursorWnd() != window.Handle()) {
    framework(window, message);
    return;
  }
  if (set_cursor.HitTest() == HTERROR) {
    // A click on a window that a modal one disables: show the program.
    if (set_cursor.MouseMsg() == WM_LBUTTONDOWN &&
        GetLastActivePopup(Application()->Handle()) != GetForegroundWindow()) {
      Application()->BringToFront();
    }
    framework(window, message);
    return;
  }
  if (set_cursor.HitTest() != HTCLIENT) {
    framework(window, message);
    return;
  }
  TCursor cursor = ScreenCursor;
  if (cursor == crDefault) {
    POINT screen{};
    GetCursorPos(&screen);
    const TPoint client = window.ScreenToClient({screen.x, screen.y});
    TControl* under = window.ControlAtPos(client, false);
    if (auto* container = ObjectAs<TRdGraphicControl>(under)) {
      const TPoint own{client.X - container->Left(), client.Y - container->Top()};
      if (TRdGraphicControl* deepest = container->ChildAtPos(own, false, false, true)) under = deepest;
    }
    auto shape = [](const TControl& c) { return c.ComponentState().Contains(csDesigning) ? crArrow : c.Cursor(); };
    if (under) cursor = shape(*under);
    if (cursor == crDefault) cursor = shape(window);
  }
  if (cursor == crDefault) {
    framework(window, message);
    return;
  }
  ::SetCursor(CursorHandleHook(cursor));
  message.Result = 1;
}

TControl* ContainerFindDragTarget(TPoint screen, bool allow_disabled) {
  return ControlAtScreenPos(screen, allow_disabled);
}
