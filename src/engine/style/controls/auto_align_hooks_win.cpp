#include "engine/style/controls/auto_align_hooks_win.h"

#include <algorithm>
#include <vector>

#include "engine/style/controls/auto_align_win.h"
#include "engine/style/controls/graphic_control_win.h"
#include "engine/style/controls/rd_size_constraints_win.h"
#include "vcl/replaceable.h"
#include "vcl/win_control.h"

void NotifyAutoAlign(TControl& control) {
  // Set once the control was ever in a free-notification pair: most
  // controls never were, and pay nothing here.
  if (!control.ComponentState().Contains(csFreeNotification)) return;
  const std::vector<TComponent*>& live = control.FreeNotifies();
  std::vector<TRdAutoAlign*> followers;
  for (TComponent* component : live) {
    auto* align = ObjectAs<TRdAutoAlign>(component);
    if (align && align->Source() == &control) followers.push_back(align);
  }
  for (TRdAutoAlign* align : followers) {
    // A follower's handlers may free or re-link others: an entry no longer
    // in the list is gone or follows another control.
    if (std::find(live.begin(), live.end(), align) == live.end() || align->Source() != &control) continue;
    align->Recalculate(false);
  }
}

void FollowingSetBounds(TControl& control, int32_t left, int32_t top, int32_t width, int32_t height) {
  const TRect before = Bounds(control.Left(), control.Top(), control.Width(), control.Height());
  SetBoundsSlot.Original()(control, left, top, width, height);
  if (control.ComponentState().Contains(csLoading)) return;
  const bool moved = control.Left() != before.Left || control.Top() != before.Top;
  const bool resized = control.Width() != before.Width() || control.Height() != before.Height();
  if (moved && !resized) NotifyAutoAlign(control);
  if (moved || resized) {
    if (auto* windowless = ObjectAs<TRdGraphicControl>(&control)) windowless->DoPosChanged();
  }
}

void FollowingResize(TControl& control) {
  NotifyAutoAlign(control);
  ResizeSlot.Original()(control);
}

namespace {

// The limit an edge sets on the size from `start`, merged into a proposed
// maximum (0 = none) as the smaller of the two.
void LimitByEdge(int32_t edge, int32_t start, int32_t& max_size) {
  if (edge <= 0) return;
  const int32_t room = std::max(edge - start, 1);
  if (max_size <= 0 || room < max_size) max_size = room;
}

}  // namespace

void EdgeConstrainedResize(TControl& control, int32_t& min_width, int32_t& min_height, int32_t& max_width,
                           int32_t& max_height) {
  if (const auto* edges = ObjectAs<TRdSizeConstraints>(control.Constraints())) {
    LimitByEdge(edges->MaxRight(), control.Left(), max_width);
    LimitByEdge(edges->MaxBottom(), control.Top(), max_height);
  }
  ConstrainedResizeSlot.Original()(control, min_width, min_height, max_width, max_height);
}

void FollowingRequestAlign(TControl& control) {
  // A windowless control inside another is aligned by that container (it
  // is in no window's control list).
  auto* windowless = ObjectAs<TRdGraphicControl>(&control);
  if (windowless && windowless->ParentControl()) {
    windowless->ParentControl()->AlignControl(&control);
  } else {
    RequestAlignSlot.Original()(control);
    if (control.Is<TWinControl>()) NotifyAutoAlign(control);
  }
  if (TRdAutoAlign* align = AutoAlignOf(control)) align->Recalculate(false);
}
