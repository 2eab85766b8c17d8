/*
 * Invalidates a control on its host window, and first makes the skinned windowless controls whose
 * cached painting includes its area capture their backgrounds again. Rectangles move between
 * coordinate spaces in two ways. BoundsInContainer handles one level and applies the scroll
 * offset. BoundsInWindow handles every level up to the host window and clips at each one.
 * RefreshSiblings climbs the windowless containers before walking each level's siblings, while
 * RefreshBackground and RefreshChildren recurse downward, clearing BackgroundStamp and widening
 * the area by each blur. WindowlessInvalidateControl runs both walks, then widens the final
 * rectangle by every blur up to the parent and invalidates it once.
 */
#include "engine/style/controls/windowless_invalidation_win.h"

#include <algorithm>

#include "engine/style/controls/graphic_control_win.h"
#include "engine/style/controls/skin_class_of_win.h"
#include "engine/style/paint/invalidate_window_win.h"
#include "vcl/control_access.h"
#include "vcl/replaceable.h"
#include "vcl/win_geometry.h"

namespace {

TRect Offset(const TRect& r, int32_t dx, int32_t dy) { return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}; }

// An empty overlap gives a default TRect rather than inverted corners: {0,0,10,10} with
// {5,5,20,20} gives {5,5,10,10}, while with {20,20,30,30} it gives TRect{}.
TRect Intersection(const TRect& a, const TRect& b) {
  const TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                std::min(a.Bottom, b.Bottom)};
  return r.IsEmpty() ? TRect{} : r;
}

TRect Inflate(const TRect& r, int32_t by) { return {r.Left - by, r.Top - by, r.Right + by, r.Bottom + by}; }

// Null for a control that is not a TRdGraphicControl or has no windowless parent, which is what
// ends the upward walks.
TRdGraphicControl* ContainerOf(const TControl& control) {
  const auto* windowless = ObjectAs<TRdGraphicControl>(&control);
  return windowless ? windowless->ParentControl() : nullptr;
}

// A child's bounds in its container's client coordinates (shifted by the
// container's scroll position).
TRect BoundsInContainer(const TControl& control) {
  const TRdGraphicControl* container = ContainerOf(control);
  const TPoint offset = container ? container->ChildOffset() : TPoint{};
  const TRect bounds = Bounds(control.Left(), control.Top(), control.Width(), control.Height());
  return Offset(bounds, -offset.X, -offset.Y);
}

// A windowless control's bounds in its window's client coordinates, cut
// by every windowless container on the way.
TRect BoundsInWindow(const TControl& control) {
  // Example: a child at 10,10 sized 50x50 in a container scrolled by 0,20 starts as
  // {10,-10,60,40}. Clipped to a 100x30 container it becomes {10,0,60,30}, and the container
  // sitting at 5,5 moves it to {15,5,65,35}.
  TRect r = BoundsInContainer(control);
  for (const TRdGraphicControl* c = ContainerOf(control); c; c = c->ParentControl()) {
    // Clipping happens in the container's client space, before the shift into the next level up.
    r = Intersection(r, Bounds(0, 0, c->Width(), c->Height()));
    const TRect outer = BoundsInContainer(*c);
    r = Offset(r, outer.Left, outer.Top);
  }
  return r;
}

bool ShowsThrough(const TRdGraphicControl& control) {
  const TRdSkinClass* skin = control.AllSkin();
  // A transparent skin, or a control style without csOpaque, means what lies behind the control
  // appears in its own painting.
  return skin->Transparent || !control.ControlStyle().Contains(csOpaque);
}

// Declared ahead because RefreshBackground and RefreshChildren call each other.
void RefreshChildren(TRdGraphicControl& container, HWND host, TRect area);

// `control`'s captured background covers `area` (its container's
// coordinates) again; its own children's too.
void RefreshBackground(TRdGraphicControl& control, HWND host, TRect& area) {
  TRdSkinClass& skin = *control.AllSkin();
  // A blurred background reaches beyond the changed pixels, so the whole control is invalidated
  // and `area` grows by blur+2 (blur 4 grows it by 6 on each side). The growth stays in the
  // caller's rectangle, so later siblings are tested against the widened area.
  if (const int32_t blur = skin.DrawBkgBlur(); blur > 0) {
    const RECT bounds = ToWinRect(BoundsInWindow(control));
    InvalidateWindowArea(host, &bounds, kInvalidateErase);
    area = Inflate(area, blur + 2);
  }
  skin.BackgroundStamp = 0;
  const TRect own = BoundsInContainer(control);
  // Children are positioned in this control's own coordinates, so its offset within the container
  // is subtracted.
  RefreshChildren(control, host, Offset(area, -own.Left, -own.Top));
}

void RefreshChildren(TRdGraphicControl& container, HWND host, TRect area) {
  for (TRdGraphicControl* child : container.Children()) {
    // An opaque child's painting does not include what lies behind it, so its background needs no
    // new capture.
    if (!child->Visible() || !ShowsThrough(*child)) continue;
    if (Intersection(BoundsInContainer(*child), area).IsEmpty()) continue;
    RefreshBackground(*child, host, area);
  }
}

// The windowless siblings that show `area` (the control's container's
// coordinates) in their background: those above the control, and the
// transparent ones below it; first those of the containers.
void RefreshSiblings(const TControl& control, HWND host, TRect area) {
  std::vector<TRdGraphicControl*> siblings;
  // Outer levels are refreshed first, with the area moved into the coordinates of the container's
  // own container.
  if (TRdGraphicControl* container = ContainerOf(control)) {
    const TRect outer = BoundsInContainer(*container);
    RefreshSiblings(*container, host, Offset(area, outer.Left, outer.Top));
    siblings = container->Children();
  } else if (const TWinControl* parent = control.Parent()) {
    for (int32_t i = 0; i < parent->ControlCount(); ++i) {
      if (auto* windowless = ObjectAs<TRdGraphicControl>(parent->Controls(i))) siblings.push_back(windowless);
    }
  }
  // Becomes true once the control itself is passed; if the control is not in the list, only
  // see-through siblings are refreshed.
  bool after = false;
  for (TRdGraphicControl* sibling : siblings) {
    if (sibling == &control) {
      after = true;
      continue;
    }
    if (!sibling->Visible() || !(after || ShowsThrough(*sibling))) continue;
    if (Intersection(BoundsInContainer(*sibling), area).IsEmpty()) continue;
    RefreshBackground(*sibling, host, area);
  }
}

}  // namespace

void WindowlessInvalidateControl(TControl& control, bool visible, bool opaque) {
  TWinControl* parent = control.Parent();
  // At design time a hidden control is still drawn unless its style has csNoDesignVisible.
  const bool shown = visible || (control.ComponentState().Contains(csDesigning) &&
                                 !control.ControlStyle().Contains(csNoDesignVisible));
  if (!shown || !parent || !parent->HandleAllocated()) return;
  HWND host = parent->Handle();
  TRect area = control.BoundsRect();
  if (auto* windowless = ObjectAs<TRdGraphicControl>(&control)) {
    TRdSkinClass& skin = *windowless->AllSkin();
    // Zeroing the stamp drops the control's own paint buffer, and DirtyRect then covers the whole
    // control in its own coordinates.
    skin.PaintStamp = 0;
    skin.DirtyRect = Bounds(0, 0, control.Width(), control.Height());
    RefreshChildren(*windowless, host, skin.DirtyRect);
    RefreshSiblings(control, host, BoundsInContainer(control));
    // From here the area is in window coordinates, clipped by every container. A fully clipped
    // control (for example, one scrolled out of view) leaves nothing to invalidate.
    area = BoundsInWindow(control);
    if (area.IsEmpty()) return;
  } else {
    // A control that is not a TRdGraphicControl has its BoundsRect already in the parent window's
    // coordinates.
    RefreshSiblings(control, host, area);
  }
  // Everything blurred on the way up spreads the change.
  auto widen_by_blur = [&area](const TControl* c) {
    if (const TRdSkinClass* skin = SkinClassOf(c); skin && skin->Draw()->DrawBlur() > 0) {
      area = Inflate(area, skin->Draw()->DrawBlur() + 2);
    }
  };
  const TControl* level = &control;
  // The walk visits the control, then each windowless container, and runs once for a control
  // without one; the parent is checked after it. Blur 3 at two levels grows the area by 5 twice.
  for (; level; level = ContainerOf(*level)) widen_by_blur(level);
  widen_by_blur(parent);
  // Erasing is requested only when neither the control nor the parent is opaque and CoveredBelow
  // returns false for the area.
  const bool erase = !(opaque || parent->ControlStyle().Contains(csOpaque) || CoveredBelow(control, area));
  const RECT rect = ToWinRect(area);
  InvalidateWindowArea(host, &rect, erase ? kInvalidateErase : 0);
}
