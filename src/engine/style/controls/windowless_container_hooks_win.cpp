#include "engine/style/controls/windowless_container_hooks_win.h"

#include "engine/style/controls/auto_align_hooks_win.h"
#include "engine/style/controls/container_coordinates_win.h"
#include "engine/style/controls/windowless_invalidation_win.h"
#include "vcl/replaceable.h"

namespace {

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
  if (slot.Current() == replacement) slot.Restore();
}

template <auto& slot, auto replacement>
constexpr THookRow Hook() {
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
constexpr THookRow kResize = Hook<ResizeSlot, &FollowingResize>();
constexpr THookRow kRequestAlign = Hook<RequestAlignSlot, &FollowingRequestAlign>();

// Coordinates first, then what paints and places controls, alignment
// requests, and resizing (which tells the followers) last.
constexpr THookRow kInstallOrder[] = {
    kScreenToClient, kClientToScreen,    kGetClientOrigin, kConstrainedResize, kParentToClient,
    kClientToParent, kInvalidateControl, kSetBounds,       kUpdateAnchorRules, kGetBoundsRect,
    kSetBoundsRect,  kRequestAlign,      kResize};
// Out the same way, except that resizing goes before alignment requests.
constexpr THookRow kRemoveOrder[] = {
    kScreenToClient, kClientToScreen,    kGetClientOrigin, kConstrainedResize, kParentToClient,
    kClientToParent, kInvalidateControl, kSetBounds,       kUpdateAnchorRules, kGetBoundsRect,
    kSetBoundsRect,  kResize,            kRequestAlign};

}  // namespace

bool InstallWindowlessContainerHooks() {
  for (const THookRow& row : kInstallOrder) {
    if (!row.install()) {
      RemoveWindowlessContainerHooks();
      return false;
    }
  }
  return true;
}

void RemoveWindowlessContainerHooks() {
  for (const THookRow& row : kRemoveOrder) row.remove();
}
