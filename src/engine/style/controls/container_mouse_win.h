#pragma once
// The mouse through windowless containers. A window passes a mouse message
// on to the windowless control under the mouse (or holding the capture);
// a TRdGraphicControl passes it on again to its child there
// (TRdGraphicControl::WndProc), down to the deepest one, each in its own
// coordinates. A message's 16-bit halves cannot hold the positions of a
// control wider or taller than 32767 pixels, so every such hand-over goes
// through DispatchMouse, which keeps the full position beside the message
// (TMousePosRecord) for the receiver's handlers; a control drawn scaled
// keeps its unscaled position there the same way. Halves are always read
// signed, so that a point left of or above a control stays outside it.
//
// The engine's versions of the framework's mouse operations
// (vcl/replaceable.h):
// - TWinControl.WndProc: the framework's own special cases (enter and
//   leave of the window's controls, capture loss), then RouteMouseToChild;
// - TControl's WM_MOUSEMOVE and WM_LBUTTONUP handlers and its mouse-down
//   and mouse-up dispatch: the position from MouseMessagePos;
// - TControl's CM_MOUSEWHEEL: a wheel nobody handles goes to the control's
//   container, windowless or windowed, and on up;
// - TWinControl's WM_SETCURSOR: the cursor of the deepest windowless child
//   under the mouse;
// - FindDragTarget (and so the hints): the deepest windowless child.
//
//   DispatchMouse(*child, WM_LBUTTONDOWN, MK_LBUTTON, {35000, 10});
//   // in the child's handler: MouseMessagePos(*child, message) == (35000, 10)

#include <optional>

#include "vcl/control.h"
#include "vcl/messages.h"

class TWinControl;

// The wheels carry screen positions, the other mouse messages the
// receiver's.
inline bool IsWheelMessage(UINT msg) { return msg == WM_MOUSEWHEEL || msg == WM_MOUSEHWHEEL; }

// For its lifetime, `point` is the full position of the mouse message
// with `lparam` that `control` handles (for a message whose position was
// worked out beyond what its 16-bit halves hold); none without a point.
// Records nest: the one before is in force again afterwards, also on an
// error. Lives on the stack of the message's handling:
//
//   const TMousePosRecord record(*this, message.LParam, full_point);
//   TCustomControl::WndProc(message);
class TMousePosRecord {
 public:
  TMousePosRecord(const TControl& control, LPARAM lparam, std::optional<TPoint> point);
  ~TMousePosRecord();
  TMousePosRecord(const TMousePosRecord&) = delete;
  TMousePosRecord& operator=(const TMousePosRecord&) = delete;

 private:
  friend TPoint MouseMessagePos(const TControl& control, const TMessage& message);
  const TControl* control_;
  LPARAM lparam_;
  TPoint point_;
  const TMousePosRecord* before_;
  bool active_;
};

// Sends the mouse message to `control` with `point` (its coordinates, or
// the screen's for a wheel) packed into LParam, keeping the full point for
// its handlers while it runs; returns the message's result. Dispatches
// nest: the one before is in force again afterwards, also on an error.
LRESULT DispatchMouse(TControl& control, UINT msg, WPARAM wparam, TPoint point);
// The position of a mouse message for `control`: the recorded point while
// a record of this message for it is in force; else, for a control beyond 16-bit
// coordinates, the cursor's; else the message's signed halves.
TPoint MouseMessagePos(const TControl& control, const TMessage& message);
// The control under a point of the screen: the framework's window there,
// its control at the point (disabled ones when allowed) and, inside a
// TRdGraphicControl, the deepest windowless child there; the window when
// no control of it is there; none outside the program's windows.
TControl* ControlAtScreenPos(TPoint screen, bool allow_disabled);
// A mouse message of `window` passed on to its windowless control under
// the mouse, or to the one whose tree holds the capture while the window
// has it; false (and nothing done) when there is none.
bool RouteMouseToChild(TWinControl& window, TMessage& message);

// The replacements (installed by windowless_container_hooks_win.h).
void ContainerWndProc(TWinControl& window, TMessage& message);
void ContainerWMMouseMove(TControl& control, TMessage& message);
void ContainerWMLButtonUp(TControl& control, TMessage& message);
void ContainerDoMouseDown(TControl& control, TMessage& message, TMouseButton button, TShiftState shift);
void ContainerDoMouseUp(TControl& control, TMessage& message, TMouseButton button);
void ContainerCMMouseWheel(TControl& control, TMessage& message);
void ContainerWMSetCursor(TWinControl& window, TMessage& message);
TControl* ContainerFindDragTarget(TPoint screen, bool allow_disabled);
