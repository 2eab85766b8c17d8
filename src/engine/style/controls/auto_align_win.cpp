/*
 * Implements the auto-align component. It is owned by the follower control, links to a source
 * control through free notification, and re-places the follower with AutoAlignBounds whenever the
 * hooks report that the source moved or resized. last_source_ holds the source's bounds from the
 * previous placement, which the geometry needs in order to measure the move. Each auto-align also
 * keeps, in childs_, the auto-aligns whose source is its own control. This lets a chain in which C
 * follows B and B follows A be re-linked as C follows A when B's link goes away.
 */
#include "engine/style/controls/auto_align_win.h"

#include <algorithm>
#include <memory>

#include "engine/style/controls/rd_size_constraints_win.h"
#include "rtl/scoped_flag.h"
#include "vcl/win_control.h"

RD_DEFINE_CLASS(TRdAutoAlign,
                Prop(u"Align", &TRdAutoAlign::Align, &TRdAutoAlign::SetAlign).Default(alBottom),
                Prop(u"Source", &TRdAutoAlign::Source, &TRdAutoAlign::SetSource),
                Prop(u"Anchors", &TRdAutoAlign::Anchors, &TRdAutoAlign::SetAnchors)
                    .Stored(&TRdAutoAlign::IsAnchorsStored))

namespace {

TRect BoundsOf(const TControl& control) {
  return Bounds(control.Left(), control.Top(), control.Width(), control.Height());
}

TRect MarginsOf(const TControl& control) {
  // Zeros when the control does not align with margins, so the geometry leaves no gap.
  if (!control.AlignWithMargins()) return {};
  const TMargins& m = *control.Margins();
  return {m.Left(), m.Top(), m.Right(), m.Bottom()};
}

}  // namespace

// Finds the auto-align a control owns for itself, by a linear search through the control's
// components.
TRdAutoAlign* AutoAlignOf(const TControl& control) {
  for (int32_t i = 0; i < control.ComponentCount(); ++i) {
    auto* align = ObjectAs<TRdAutoAlign>(control.Components(i));
    if (align && align->Control() == &control) return align;
  }
  return nullptr;
}

// The size constraints are replaced with TRdSizeConstraints only when the owner is a control;
// constraints_ keeps a plain pointer to what the control then owns.
TRdAutoAlign::TRdAutoAlign(TComponent* owner)
    : TComponent(nullptr), anchors_(DefaultAutoAlignAnchors(alBottom)), control_(ObjectAs<TControl>(owner)) {
  SetName(u"AutoAlign");
  if (owner) owner->InsertComponent(this);
  SetSubComponent(true);
  if (!control_) return;
  auto constraints = std::make_unique<TRdSizeConstraints>();
  constraints_ = constraints.get();
  control_->ReplaceConstraints(std::move(constraints));
}

TRdAutoAlign::~TRdAutoAlign() {
  if (control_ && source_) {
    // Copied: each one leaves this list as it changes its source.
    const std::vector<TRdAutoAlign*> dependents = childs_;
    // Each dependent that followed this control is re-linked to this follower's own source, so C
    // following B following A becomes C following A.
    for (auto it = dependents.rbegin(); it != dependents.rend(); ++it) {
      TRdAutoAlign* child = *it;
      // A re-link can remove other entries from childs_; entries already gone are skipped.
      if (std::find(childs_.begin(), childs_.end(), child) == childs_.end()) continue;
      if (child->source_ == control_ && child->control_) child->SetSource(source_);
    }
  }
  // Removes this from the source's free-notification list and from the childs_ list of the
  // source's auto-align.
  SetSource(nullptr);
  control_ = nullptr;
  childs_.clear();
  constraints_ = nullptr;
}

bool TRdAutoAlign::Tracking() const {
  if (!control_) return false;
  const TComponentState state = control_->ComponentState();
  // Tracking is design time outside streaming; only then does the follower copy the source's
  // position instead of moving by the source's change.
  return state.Contains(csDesigning) && !state.Contains(csLoading) && !state.Contains(csReading);
}

void TRdAutoAlign::AdjustFollower(TAlign align) {
  // With alNone the parent's alignment no longer places the follower; the auto-align does that
  // instead.
  control_->SetAlign(alNone);
  control_->SetAnchors(FollowerControlAnchors(align, control_->Anchors()));
}

void TRdAutoAlign::SetAlign(TAlign value) {
  if (value != alNone && source_ && control_) AdjustFollower(value);
  if (value == align_) {
    // Setting the same align again at design time re-places the follower by copying the source's
    // position.
    if (Tracking()) Recalculate(true);
    return;
  }
  align_ = value;
  // Changing the align resets the anchors to that align's defaults, discarding custom anchors.
  anchors_ = DefaultAutoAlignAnchors(value);
  if (control_) control_->AdjustSize();
  Recalculate(Tracking());
}

void TRdAutoAlign::SetAnchors(TAnchors value) {
  if (value == anchors_) return;
  anchors_ = value;
  if (control_) control_->AdjustSize();
  Recalculate(false);
}

bool TRdAutoAlign::WouldCycle(TControl* value) const {
  if (!control_) return false;
  const auto* container = ObjectAs<TWinControl>(control_);
  // Every control on the chain is visited once, so a circle that is
  // already there (not through the follower) ends the walk too.
  std::vector<const TControl*> visited;
  // If the proposed source follows, through its chain, this follower or a control inside it, the
  // walk reaches it and the link is refused: with A following B and B following this control,
  // choosing A as source would close a circle.
  for (const TControl* link = value; link; ) {
    if (link == control_ || (container && container->ContainsControl(link))) return true;
    if (std::find(visited.begin(), visited.end(), link) != visited.end()) return false;
    visited.push_back(link);
    const TRdAutoAlign* align = AutoAlignOf(*link);
    link = align ? align->source_ : nullptr;
  }
  return false;
}

void TRdAutoAlign::SetSource(TControl* value) {
  if (value == source_) return;
  // A refused source leaves the current link unchanged and raises no error.
  if (value && WouldCycle(value)) return;
  if (source_) {
    source_->RemoveFreeNotification(this);
    if (TRdAutoAlign* old = AutoAlignOf(*source_)) std::erase(old->childs_, this);
  }
  if (align_ != alNone && value && control_) AdjustFollower(align_);
  source_ = value;
  if (!value) return;
  value->FreeNotification(this);
  if (TRdAutoAlign* parent = AutoAlignOf(*value)) parent->childs_.push_back(this);
  // The source's current bounds become the reference, so the first placement sees no movement: for
  // alBottom the follower only goes under the source and keeps its horizontal position.
  last_source_ = BoundsOf(*value);
  Recalculate(false);
}

void TRdAutoAlign::Recalculate(bool track) {
  // busy_ stops re-entry, because the SetBounds below can reach the hooks, which may call
  // Recalculate on this follower again.
  if (!source_ || busy_ || !control_ || control_->ComponentState().Contains(csDestroying)) return;
  const TRect source = BoundsOf(*source_);
  const TRect old_source = last_source_;
  // Updated before placing, so any nested or later call measures the change from these bounds.
  last_source_ = source;
  const TRect to = AutoAlignBounds({align_, anchors_, track}, BoundsOf(*control_), old_source, source,
                                   MarginsOf(*control_));
  TScopedFlag busy(busy_);
  control_->SetBounds(to.Left, to.Top, to.Width(), to.Height());
}

void TRdAutoAlign::Assign(const TPersistent* source) {
  if (!source) {
    SetSource(nullptr);
    return;
  }
  if (const auto* other = ObjectAs<TRdAutoAlign>(source)) {
    // Unlinked first, so that setting the align and anchors does not re-place the follower against
    // the old source; linking the new source then places it once.
    SetSource(nullptr);
    SetAlign(other->align_);
    SetAnchors(other->anchors_);
    SetSource(other->source_);
    return;
  }
  TComponent::Assign(source);
}

void TRdAutoAlign::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // Only the removal of the current source matters here.
  if (operation != opRemove || !component || component != source_) return;
  // Skip the vanishing link: follow what it followed, unless that goes too.
  const TRdAutoAlign* vanishing = AutoAlignOf(*source_);
  TControl* next = vanishing ? vanishing->source_ : nullptr;
  // A next source that is itself being destroyed is dropped, which leaves the follower unlinked.
  if (next && next->ComponentState().Contains(csDestroying)) next = nullptr;
  // Unlinking first detaches this from the vanishing source's notification list and its
  // auto-align's childs_ before linking to the next source.
  SetSource(nullptr);
  SetSource(next);
}
