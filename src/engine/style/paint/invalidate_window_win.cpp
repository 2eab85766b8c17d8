/*
 * Routes window invalidation through the engine. For a window on the current thread that belongs
 * to an engine control, it first passes the invalidation on, unless erase is an engine code or the
 * control sits on a layered form. It then widens the area by the control's skin, clears the skin's
 * PaintStamp and adds the area to its DirtyRect. Finally it asks each translucent skinned window
 * that shows the area behind it to capture its background again: downward through
 * InvalidateChildren, and across later siblings up the parent chain through
 * InvalidateLaterSiblings, both via RefreshBehind. On a layered form, the form's own window is
 * invalidated instead, so its WM_PAINT recomposes the layer.
 */
#include "engine/style/paint/invalidate_window_win.h"

#include <algorithm>

#include "engine/style/controls/skin_class_of_win.h"
#include "engine/style/forms/rd_layer_form_win.h"
#include "engine/style/paint/paint_buffers_win.h"
#include "engine/style/redirection/platform_forward_win.h"
#include "engine/style/skin/skin_class_win.h"
#include "vcl/forms.h"
#include "vcl/win_control.h"
#include "vcl/win_geometry.h"

namespace {

bool AllMoving(const RECT* r) {
  return r && r->left == kInvalidateMoving && r->top == kInvalidateMoving && r->right == kInvalidateMoving &&
         r->bottom == kInvalidateMoving;
}

TRect Inflate(const TRect& r, int32_t by) { return {r.Left - by, r.Top - by, r.Right + by, r.Bottom + by}; }

TRect Offset(const TRect& r, TPoint by) { return {r.Left + by.X, r.Top + by.Y, r.Right + by.X, r.Bottom + by.Y}; }

// A window's client area in screen coordinates.
TRect ScreenClient(TWinControl& control) {
  RECT client{};
  ::GetClientRect(control.Handle(), &client);
  POINT corner{0, 0};
  ::ClientToScreen(control.Handle(), &corner);
  return Bounds(corner.x, corner.y, client.right, client.bottom);
}

// The area a skinned control's drawing settings spread a change to: its
// blur, and at another scale both the unscaled and the scaled place.
TRect Widened(TRect r, const TRdSkinClass& skin) {
  // Blur 3, for example, grows each side by 5.
  if (const int32_t blur = skin.Draw()->DrawBlur(); blur > 0) r = Inflate(r, blur + 2);
  // At scale 150, {10,10,20,20} becomes {10,10,31,31}: the left stays the smaller 10, and the
  // right is the larger of 20 and 21*150/100 = 31. The 64-bit product keeps large coordinates from
  // overflowing.
  if (const int32_t scale = skin.DrawScale(); scale != 100 && scale > 0) {
    auto scaled = [scale](int32_t v) { return static_cast<int32_t>(int64_t{v} * scale / 100); };
    r = {std::min(r.Left, scaled(r.Left)), std::min(r.Top, scaled(r.Top)), std::max(r.Right, scaled(r.Right + 1)),
         std::max(r.Bottom, scaled(r.Bottom + 1))};
  }
  return r;
}

bool InPaint(const TControl& control) {
  // Either flag means the control is being painted into another DC.
  return control.ControlState().Contains(csPaintCopy) || control.ControlState().Contains(csCustomPaint);
}

// A translucent skinned window `child` showing `area` (screen
// coordinates) behind it: its background is captured again there.
void RefreshBehind(TWinControl& child, const TRect& area, int32_t blur_from, int32_t erase, const TControl& by) {
  if (!child.HandleAllocated() || !child.Showing() || !IsTransparentSkinnedWindow(&child)) return;
  const TRect client = ScreenClient(child);
  TRect r = RectIntersection(client, area);
  if (r.IsEmpty()) return;
  TRdSkinClass& skin = *SkinClassOf(&child);
  // Children pass 0 and siblings pass 1, so for a sibling a background blur of 1 does not widen
  // the area. Blur 4 widens each side by 6.
  if (const int32_t blur = skin.DrawBkgBlur(); blur > blur_from) r = Inflate(r, blur + 2);
  // Converts the area to the child's client coordinates, where DirtyRect is kept.
  r = Offset(r, {-client.Left, -client.Top});
  // A zero stamp marks the cached background as stale.
  skin.BackgroundStamp = 0;
  skin.DirtyRect = RectUnion(skin.DirtyRect, r);
  const RECT rect = ToWinRect(r);
  PlatformInvalidateRect(child.Handle(), &rect, !child.ControlStyle().Contains(csOpaque));
  // With kInvalidateNoChildren, and with neither side painting into another DC, the child repaints
  // at once.
  if (erase == kInvalidateNoChildren && !InPaint(by) && !InPaint(child)) UpdateWindow(child.Handle());
}

void InvalidateChildren(TWinControl& control, const TRect& area, int32_t erase) {
  for (int32_t i = 0; i < control.ControlCount(); ++i) {
    auto* child = ObjectAs<TWinControl>(control.Controls(i));
    // A child that does not qualify is skipped together with its whole subtree.
    if (!child || !child->HandleAllocated() || !IsTransparentSkinnedWindow(child) || !child->Showing()) continue;
    RefreshBehind(*child, area, 0, erase, control);
    InvalidateChildren(*child, area, erase);
  }
}

void InvalidateLaterSiblings(TWinControl& control, const TRect& area, int32_t erase) {
  TWinControl* parent = control.Parent();
  if (!parent || !parent->HandleAllocated()) return;
  // The walk stops at a parent without a window or on another thread.
  if (GetWindowThreadProcessId(parent->Handle(), nullptr) != GetCurrentThreadId()) return;
  // The parent's own later siblings are handled first, then this control's, all the way up the
  // chain.
  InvalidateLaterSiblings(*parent, area, erase);
  bool after = false;
  for (int32_t i = 0; i < parent->ControlCount(); ++i) {
    auto* sibling = ObjectAs<TWinControl>(parent->Controls(i));
    if (!sibling) continue;
    if (sibling == &control) {
      after = true;
      continue;
    }
    // Only controls listed after this one in the parent are refreshed.
    if (after && sibling->HandleAllocated()) RefreshBehind(*sibling, area, 1, erase, control);
  }
}

}  // namespace

BOOL PlatformInvalidateRect(HWND window, const RECT* rect, bool erase) {
  // The platform receives only TRUE or FALSE.
  return Forward<&::InvalidateRect>(TRedirectedFunction::InvalidateRect)(window, rect, erase ? TRUE : FALSE);
}

// The codes run from -999 to -996. kInvalidateErase (-1) lies outside that range, so it reaches
// the platform as a non-zero erase flag.
bool IsInvalidateCode(int32_t erase) { return erase >= kInvalidateMoving && erase <= kInvalidateShowHide; }

BOOL InvalidateWindowArea(HWND window, const RECT* rect, int32_t erase) {
  const bool all_moving = AllMoving(rect);
  // A code means the platform is never called for this window.
  const bool code = IsInvalidateCode(erase) || all_moving;
  // The engine's controls live on their window's thread; from any other
  // the call is only passed on.
  TWinControl* control = nullptr;
  if (window && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) control = FindControl(window);
  // For an unknown window, a code succeeds without any call; anything else is passed on with erase
  // != 0.
  if (!control) return code ? TRUE : PlatformInvalidateRect(window, rect, erase != 0);

  RECT client{};
  ::GetClientRect(window, &client);
  if (all_moving) rect = &client;
  // A layered form's children are never painted by the system: the form
  // composes them into its layer.
  TCustomForm* form = GetParentForm(control);
  auto* layered = ObjectAs<TRdLayerForm>(form);
  // A layered form without a window counts as no layered form.
  if (layered && !layered->HandleAllocated()) layered = nullptr;
  // The control sits on a layered form but is not the form itself.
  const bool on_layer = layered && layered != control;
  const bool propagate =
      !(layered || erase == kInvalidateMoving || erase == kInvalidateNoChildren || all_moving);
  TRdSkinClass* skin = SkinClassOf(control);
  TRect area = rect ? FromWinRect(*rect) : FromWinRect(client);
  // Only an explicit rectangle is widened; a null one means the whole client area.
  if (rect && skin) area = Widened(area, *skin);
  if (!code && !on_layer) {
    const RECT widened = ToWinRect(area);
    const BOOL result = PlatformInvalidateRect(window, rect ? &widened : nullptr, erase != 0);
    // A platform failure is returned unchanged and nothing else is done.
    if (!result) return result;
  }
  // A widened {-5,-5,25,25} in a 100x50 client, for example, becomes {0,0,25,25}.
  area = RectIntersection(area, FromWinRect(client));
  if (area.IsEmpty()) return TRUE;
  if (skin) {
    skin->PaintStamp = 0;
    skin->DirtyRect = RectUnion(skin->DirtyRect, area);
  }
  // Screen coordinates let the area be compared with other windows.
  const TRect screen_area = Offset(area, ScreenClient(*control).TopLeft());
  if (propagate) InvalidateChildren(*control, screen_area, erase);
  if (on_layer) {
    const TRect form_client = ScreenClient(*layered);
    // The translucent windows of the whole form are refreshed, not only the control's children.
    InvalidateChildren(*layered, screen_area, erase);
    if (erase != kInvalidateGrowing) InvalidateLaterSiblings(*control, screen_area, erase);
    TRdSkinClass& form_skin = *layered->AllSkin();
    const TRect in_form = Offset(screen_area, {-form_client.Left, -form_client.Top});
    form_skin.DirtyRect = RectUnion(form_skin.DirtyRect, in_form);
    const RECT form_rect = ToWinRect(in_form);
    // The form's WM_PAINT then finds no DC and calls UpdateLayer, so the layer is recomposed over
    // this area.
    PlatformInvalidateRect(layered->Handle(), &form_rect, false);
  } else if (erase != kInvalidateGrowing) {
    InvalidateLaterSiblings(*control, screen_area, erase);
  }
  return TRUE;
}

BOOL WINAPI RedirectedInvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  // TRUE (1) and FALSE (0) lie outside the code range, so calls through the import are ordinary
  // invalidations.
  return InvalidateWindowArea(window, rect, static_cast<int32_t>(erase));
}
