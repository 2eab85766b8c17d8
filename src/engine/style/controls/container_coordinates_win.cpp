/*
 * Replaces the framework's coordinate operations so they work through chains of windowless
 * containers. Anonymous helpers find a control's windowless container and its child offset.
 * ShiftFromAncestor adds up each level's position minus its offset, and WindowPosition recurses to
 * the hosting window. Each replacement falls back to the framework's original through its slot
 * when the control has no windowless container. Screen conversions apply every DrawScale on the
 * way, after or before the client origin.
 */
#include "engine/style/controls/container_coordinates_win.h"

#include "engine/style/controls/graphic_control_win.h"
#include "engine/style/controls/skin_class_of_win.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "vcl/control_access.h"
#include "vcl/replaceable.h"
#include "vcl/win_control.h"

namespace {

// Only a TRdGraphicControl that has a ParentControl counts; one placed straight on a window yields
// null, so the framework's own handling applies to it.
const TRdGraphicControl* ContainedWindowless(const TControl& control) {
  const auto* windowless = ObjectAs<TRdGraphicControl>(&control);
  return windowless && windowless->ParentControl() ? windowless : nullptr;
}

// Windowed controls contribute no offset here.
TPoint OffsetOf(const TControl& control) {
  const auto* windowless = ObjectAs<TRdGraphicControl>(&control);
  return windowless ? windowless->ChildOffset() : TPoint{};
}

[[noreturn]] void RaiseNoParent(const TControl& control) {
  throw EInvalidOperation(Format(u"Control '%s' has no parent window", {control.Name()}));
}

// What converts `ancestor`'s client coordinates into `control`'s: a point
// there minus the result is the point in the control's.
TPoint ShiftFromAncestor(const TControl& control, const TControl* ancestor) {
  const TControl* container = ContainerOf(control);
  if (!container) RaiseNoParent(control);
  if (!ancestor) ancestor = container;
  const TPoint own = OffsetOf(control);
  // The control's own child offset is subtracted too, because its client coordinates are shifted
  // by it.
  TPoint shift{control.Left() - own.X, control.Top() - own.Y};
  // Example: inner at (10, 70) with no offset, in outer at (5, 5) with offset (0, 50), with
  // ancestor outer's window: shift = (10, 70) + (5, 5 - 50) = (15, 25), so window point (15, 25)
  // becomes inner's (0, 0).
  for (const TControl* level = container; level != ancestor;) {
    const TControl* up = ContainerOf(*level);
    // Reaching the top without meeting `ancestor` means it is not above the control.
    if (!up) throw EInvalidOperation(Format(u"Parent given is not a parent of '%s'", {control.Name()}));
    const TPoint offset = OffsetOf(*level);
    shift.X += level->Left() - offset.X;
    shift.Y += level->Top() - offset.Y;
    level = up;
  }
  return shift;
}

// Where a windowless control's top-left corner lies in the client
// coordinates of the window hosting its tree.
TPoint WindowPosition(const TControl& control) {
  // A control without a windowless container already has its Left and Top in the window's
  // coordinates, which ends the recursion.
  const TRdGraphicControl* container = ContainedWindowless(control) ? ContainedWindowless(control)->ParentControl()
                                                                      : nullptr;
  if (!container) return {control.Left(), control.Top()};
  const TPoint outer = WindowPosition(*container);
  const TPoint offset = container->ChildOffset();
  return {outer.X + control.Left() - offset.X, outer.Y + control.Top() - offset.Y};
}

}  // namespace

// ---- The replacements

TPoint ContainerParentToClient(const TControl& control, TPoint point, TWinControl* ancestor) {
  return ParentToClientThrough(control, point, ancestor);
}

TPoint ContainerClientToParent(const TControl& control, TPoint point, TWinControl* ancestor) {
  return ClientToParentThrough(control, point, ancestor);
}

TPoint ContainerClientOrigin(const TControl& control) {
  const TRdGraphicControl* contained = ContainedWindowless(control);
  if (!contained) return GetClientOriginSlot.Original()(control);
  const TRdGraphicControl& container = *contained->ParentControl();
  // The control's Left and Top, taken relative to the container's scroll offset, are added to the
  // container's screen origin.
  const TPoint origin = container.ClientOrigin();
  const TPoint offset = container.ChildOffset();
  return {origin.X + control.Left() - offset.X, origin.Y + control.Top() - offset.Y};
}

namespace {

// The scales a point passes between the screen and the control's client
// coordinates: its own, and for a windowless control each container's and
// its window's. Calls `apply` with each DrawScale other than 100.
template <class Apply>
void ForEachScale(const TControl& control, Apply apply) {
  // A DrawScale of zero or less, or exactly 100, is skipped.
  auto take = [&apply](const TControl* c) {
    if (const TRdSkinClass* skin = SkinClassOf(c); skin && skin->DrawScale() > 0 && skin->DrawScale() != 100) {
      apply(skin->DrawScale());
    }
  };
  take(&control);
  const auto* windowless = ObjectAs<TRdGraphicControl>(&control);
  if (!windowless) return;
  // For a windowless control, each container up the chain adds its scale and then the hosting
  // window adds its own; a windowed control contributes only its own scale.
  for (const TRdGraphicControl* c = windowless->ParentControl(); c; c = c->ParentControl()) take(c);
  take(control.Parent());
}

int32_t ScaleBy(int32_t value, int32_t m, int32_t d) {
  // The product is taken in 64 bits so it cannot overflow, and the division truncates. Example:
  // 150 * 100 / 150 = 100.
  return static_cast<int32_t>(static_cast<int64_t>(value) * m / d);
}

}  // namespace

TPoint ContainerScreenToClient(const TControl& control, TPoint point) {
  const TPoint origin = control.ClientOrigin();
  TPoint p{point.X - origin.X, point.Y - origin.Y};
  // The origin is subtracted first, then the offset is divided by each scale. Example: 40 pixels
  // on screen at scale 200 become 20.
  ForEachScale(control, [&p](int32_t scale) { p = {ScaleBy(p.X, 100, scale), ScaleBy(p.Y, 100, scale)}; });
  return p;
}

TPoint ContainerClientToScreen(const TControl& control, TPoint point) {
  TPoint p = point;
  // The exact reverse order of ScreenToClient: the point is scaled first, then the origin is
  // added.
  ForEachScale(control, [&p](int32_t scale) { p = {ScaleBy(p.X, scale, 100), ScaleBy(p.Y, scale, 100)}; });
  const TPoint origin = control.ClientOrigin();
  return {p.X + origin.X, p.Y + origin.Y};
}

TRect ContainerGetBoundsRect(const TControl& control) {
  if (!ContainedWindowless(control)) return GetBoundsRectSlot.Original()(control);
  const TPoint at = WindowPosition(control);
  return Bounds(at.X, at.Y, control.Width(), control.Height());
}

void ContainerSetBoundsRect(TControl& control, const TRect& rect) {
  const TRdGraphicControl* contained = ContainedWindowless(control);
  if (!contained) {
    SetBoundsRectSlot.Original()(control, rect);
    return;
  }
  const TRdGraphicControl& container = *contained->ParentControl();
  const TPoint outer = WindowPosition(container);
  const TPoint offset = container.ChildOffset();
  // Inverts WindowPosition. Example: rect.Left 30 with the container shown at 10 and offset 5
  // gives Left = 30 - 10 + 5 = 25 in the container's client coordinates.
  control.SetBounds(rect.Left - outer.X + offset.X, rect.Top - outer.Y + offset.Y, rect.Width(), rect.Height());
}

void ContainerUpdateAnchorRules(TControl& control) {
  // The framework's rules are computed first. They are then redone against the windowless
  // container's size, except during an anchor move, while loading, or with the default left and
  // top anchors, which need no size.
  UpdateAnchorRulesSlot.Original()(control);
  const TRdGraphicControl* contained = ContainedWindowless(control);
  if (!contained || TControlAccess::AnchorMove(control) || control.ComponentState().Contains(csLoading) ||
      control.Anchors() == TAnchors{akLeft, akTop}) {
    return;
  }
  TPoint size;
  // `size` is filled in by the container.
  contained->ParentControl()->UpdateControlOriginalParentSize(&control, size);
  TControlAccess::SetAnchorRules(control, control.AnchorRules(), size);
}

const TControl* ContainerOf(const TControl& control) {
  if (const TRdGraphicControl* contained = ContainedWindowless(control)) return contained->ParentControl();
  return control.Parent();
}

TPoint ParentToClientThrough(const TControl& control, TPoint point, const TControl* ancestor) {
  const TPoint shift = ShiftFromAncestor(control, ancestor);
  return {point.X - shift.X, point.Y - shift.Y};
}

TPoint ClientToParentThrough(const TControl& control, TPoint point, const TControl* ancestor) {
  const TPoint shift = ShiftFromAncestor(control, ancestor);
  return {point.X + shift.X, point.Y + shift.Y};
}
