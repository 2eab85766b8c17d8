/*
 * Builds a table of install and remove pairs, one for each replaceable framework slot with the
 * engine's replacement, and runs it in two fixed orders. Installing stops at the first slot that
 * refuses and then runs the whole removal. Removal restores only slots that still hold the
 * engine's replacement, so a failed install undoes its own work and leaves other replacements
 * alone.
 */
#include "engine/style/controls/windowless_container_hooks_win.h"

#include "engine/style/controls/auto_align_hooks_win.h"
#include "engine/style/controls/container_coordinates_win.h"
#include "engine/style/controls/container_mouse_win.h"
#include "engine/style/controls/windowless_invalidation_win.h"
#include "vcl/replaceable.h"

namespace {

// One slot's install and remove functions, with the slot and the replacement fixed at compile
// time.
struct THookRow {
  bool (*install)();
  void (*remove)();
};

template <auto& slot, auto replacement>
bool InstallHook() {
  return slot.Replace(replacement);
}

template <auto& slot, auto replacement>
void RemoveHook() {
  // Restores only a slot whose current handler is this replacement; a slot already restored or
  // taken by another replacement is left as it is, so removing twice does nothing more.
  if (slot.Current() == replacement) slot.Restore();
}

template <auto& slot, auto replacement>
constexpr THookRow Hook() {
  // Instantiating both templates gives plain function pointers, which the constexpr tables can
  // hold.
  return {&InstallHook<slot, replacement>, &RemoveHook<slot, replacement>};
}

constexpr THookRow kScreenToClient = Hook<ScreenToClientSlot, &ContainerScreenToClient>();
constexpr THookRow kClientToScreen = Hook<ClientToScreenSlot, &ContainerClientToScreen>();
constexpr THookRow kGetClientOrigin = Hook<GetClientOriginSlot, &ContainerClientOrigin>();
constexpr THookRow kConstrainedResize = Hook<ConstrainedResizeSlot, &EdgeConstrainedResize>();
constexpr THookRow kParentToClient = Hook<ParentToClientSlot, &ContainerParentToClient>();
constexpr THookRow kClientToParent = Hook<ClientToParentSlot, &ContainerClientToParent>();
constexpr THookRow kInvalidateControl = Hook<InvalidateControlSlot, &WindowlessInvalidateControl>();
constexpr THookRow kSetBounds = Hook<SetBoundsSlot, &FollowingSetBounds>();
constexpr THookRow kUpdateAnchorRules = Hook<UpdateAnchorRulesSlot, &ContainerUpdateAnchorRules>();
constexpr THookRow kGetBoundsRect = Hook<GetBoundsRectSlot, &ContainerGetBoundsRect>();
constexpr THookRow kSetBoundsRect = Hook<SetBoundsRectSlot, &ContainerSetBoundsRect>();
constexpr THookRow kWMMouseMove = Hook<ControlWMMouseMoveSlot, &ContainerWMMouseMove>();
constexpr THookRow kWMLButtonUp = Hook<ControlWMLButtonUpSlot, &ContainerWMLButtonUp>();
constexpr THookRow kDoMouseDown = Hook<DoMouseDownSlot, &ContainerDoMouseDown>();
constexpr THookRow kDoMouseUp = Hook<DoMouseUpSlot, &ContainerDoMouseUp>();
constexpr THookRow kWMSetCursor = Hook<WinControlWMSetCursorSlot, &ContainerWMSetCursor>();
constexpr THookRow kCMMouseWheel = Hook<ControlCMMouseWheelSlot, &ContainerCMMouseWheel>();
constexpr THookRow kResize = Hook<ResizeSlot, &FollowingResize>();
constexpr THookRow kRequestAlign = Hook<RequestAlignSlot, &FollowingRequestAlign>();
constexpr THookRow kFindDragTarget = Hook<FindDragTargetSlot, &ContainerFindDragTarget>();
constexpr THookRow kWndProc = Hook<WinControlWndProcSlot, &ContainerWndProc>();

// Coordinates first, then what paints and places controls, the mouse
// (its handlers before the cursor and the wheel), alignment requests, the
// control under a point, the windows' own routing of the mouse, and
// resizing (which tells the followers) last.
constexpr THookRow kInstallOrder[] = {
    kScreenToClient, kClientToScreen, kGetClientOrigin, kConstrainedResize, kParentToClient, kClientToParent,
    kInvalidateControl, kSetBounds, kUpdateAnchorRules, kGetBoundsRect, kSetBoundsRect,
    kWMMouseMove, kWMLButtonUp, kDoMouseDown, kDoMouseUp, kWMSetCursor, kCMMouseWheel,
    kRequestAlign, kFindDragTarget, kWndProc, kResize};
// Out: coordinates, the cursor, the wheel and the mouse handlers, what
// paints and places controls, then resizing, alignment requests, the
// windows' routing and the control under a point.
constexpr THookRow kRemoveOrder[] = {
    kScreenToClient, kClientToScreen, kGetClientOrigin, kConstrainedResize, kParentToClient, kClientToParent,
    kWMSetCursor, kCMMouseWheel, kWMMouseMove, kWMLButtonUp, kDoMouseDown, kDoMouseUp,
    kInvalidateControl, kSetBounds, kUpdateAnchorRules, kGetBoundsRect, kSetBoundsRect,
    kResize, kRequestAlign, kWndProc, kFindDragTarget};

}  // namespace

bool InstallWindowlessContainerHooks() {
  for (const THookRow& row : kInstallOrder) {
    // Removal then visits every row, including those not yet installed; RemoveHook skips them
    // because their slots do not hold the replacement.
    if (!row.install()) {
      RemoveWindowlessContainerHooks();
      return false;
    }
  }
  return true;
}

void RemoveWindowlessContainerHooks() {
  // Both tables list the same 21 rows, so every installed replacement is visited.
  for (const THookRow& row : kRemoveOrder) row.remove();
}
