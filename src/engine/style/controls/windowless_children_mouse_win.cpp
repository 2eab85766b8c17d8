// TRdGraphicControl as the container of windowless children: the mouse.
// A mouse message reaches the container first (from its window, or from
// its own container); the container tells its children of the mouse's
// entering and leaving and passes the message on to the child under the
// mouse, or to the one whose subtree holds the capture.
#include <utility>

#include "engine/style/controls/container_mouse_win.h"
#include "engine/style/controls/graphic_control_win.h"
#include "vcl/control_access.h"
#include "vcl/win_control.h"

TRdGraphicControl* TRdGraphicControl::ChildHolding(TControl* control) const {
  for (auto* c = ObjectAs<TRdGraphicControl>(control); c; c = c->parent_control_) {
    if (c->parent_control_ == this) return c;
  }
  return nullptr;
}

bool TRdGraphicControl::RouteMouseToChildren(TMessage& message) {
  const bool wheel = IsWheelMessage(message.Msg);
  // Own coordinates; the screen's for a wheel.
  const TPoint pos = wheel ? PointFromLParam(message.LParam) : MouseMessagePos(*this, message);
  // The windowless control holding the capture of this tree's window. It
  // is read where the framework keeps it, so a control freed meanwhile is
  // never met here, and the framework keeps one only while its window
  // holds the platform's capture (and the window itself, holding it
  // alone, passes no message on): no need to ask the platform.
  TWinControl* window = TopControl()->Parent();
  TControl* capture = TControlAccess::CaptureControlField();
  if (capture && (!window || capture->Parent() != window)) capture = nullptr;
  if (message.Msg == WM_MOUSEMOVE) TrackMouseChild(pos, capture);
  TRdGraphicControl* target = nullptr;
  if (capture) {
    target = ChildHolding(capture);
  } else if (wheel) {
    if (!window) return false;  // no place on the screen
    target = ChildAtPos(ScreenToClient(pos), false, false, false);
  } else {
    target = ChildAtPos(pos, false, false, false);
  }
  if (!target) return false;
  const TPoint at =
      wheel ? pos : TPoint{pos.X - target->Left() + child_offset_.X, pos.Y - target->Top() + child_offset_.Y};
  // The wheel's result is final too: a child that does not handle it has
  // passed it up through its containers already.
  message.Result = DispatchMouse(*target, message.Msg, message.WParam, at);
  return true;
}

void TRdGraphicControl::TrackMouseChild(TPoint pos, TControl* capture) {
  mouse_inside_ = true;
  // Held by this control, or by a control of the window that is not of
  // this kind (and so not below it): the children stay as they are.
  if (capture == this || (capture && !capture->Is<TRdGraphicControl>())) return;
  // While a child's subtree holds the capture, that child stays the one
  // under the mouse: its leaving is told once the capture ends.
  TRdGraphicControl* holder = ChildHolding(capture);
  TRdGraphicControl* now = holder ? holder : ChildAtPos(pos, true, false, false);
  if (now == mouse_control_) return;
  TRdGraphicControl* before = mouse_control_;
  mouse_control_ = now;
  if (before && !holder) before->Perform(CM_MOUSELEAVE, 0, 0);
  // A leave handler may have moved or freed the new one.
  if (now && mouse_control_ == now) now->Perform(CM_MOUSEENTER, 0, 0);
}

void TRdGraphicControl::LeaveMouseChild() {
  mouse_inside_ = false;
  if (TRdGraphicControl* child = std::exchange(mouse_control_, nullptr)) child->Perform(CM_MOUSELEAVE, 0, 0);
}
