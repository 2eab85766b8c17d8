#pragma once
// TRdAutoAlign: keeps its control (the follower, which owns it as the
// sub-component "AutoAlign") next to another control, its Source: above,
// below, left or right of it, covering it, or moving and resizing with it,
// with anchors that say which of the source's edges it keeps to. Chains
// are allowed (A follows B follows C); a source that would close a circle,
// or one that lies inside the follower, is refused.
//
// The follower is re-placed when the source moves or resizes: the
// framework's bounds operations tell the source's followers
// (NotifyAutoAlign in auto_align_hooks_win.h, which the engine installs at
// start-up). Followers of any control are found in the source's
// free-notification list, so a framework control (a TButton) can be a source.
//
//   auto* align = new TRdAutoAlign(label);    // owned by label
//   align->SetAlign(alRight);
//   align->SetSource(edit);                   // label sits right of edit
//
// The follower's constraints are replaced by a TRdSizeConstraints.

#include <cstdint>
#include <vector>

#include "engine/style/controls/auto_align_geometry.h"
#include "vcl/control.h"

class TRdSizeConstraints;

class TRdAutoAlign : public TComponent {
  RD_CLASS(TRdAutoAlign, TComponent)
  // `owner` is the follower: a TControl (with any other owner the object
  // follows nothing). It must not own a component named "AutoAlign" yet.
  explicit TRdAutoAlign(TComponent* owner);
  // Followers of this one's control follow its source instead.
  ~TRdAutoAlign() override;

  TAlign Align() const { return align_; }
  // Takes the default anchors of the new way and re-places the follower.
  void SetAlign(TAlign value);
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors value);
  bool IsAnchorsStored() const { return anchors_ != DefaultAutoAlignAnchors(align_); }
  TControl* Source() const { return source_; }
  // Follows `value` (null: nothing) and re-places the follower. Refused
  // silently (nothing changes) when `value` is the follower, lies inside it,
  // or follows it through a chain of sources.
  void SetSource(TControl* value);

  // The follower (null when the owner was not a control).
  TControl* Control() const { return control_; }
  // The auto-aligns whose source is this one's control.
  const std::vector<TRdAutoAlign*>& Childs() const { return childs_; }
  TRdSizeConstraints* Constraints() const { return constraints_; }

  // Places the follower by the source's change since the last placement
  // (`track`: by the source's position). Nothing without a source, while
  // placing, or while the follower is being destroyed.
  void Recalculate(bool track);

  // Nothing: copies nothing; a TRdAutoAlign: its way, anchors and source.
  void Assign(const TPersistent* source) override;
  // A source that goes is replaced by what it followed itself.
  void Notification(TComponent* component, TOperation operation) override;

 private:
  bool WouldCycle(TControl* value) const;
  // The follower's own Align and anchors, so that its parent's layout does
  // not move what the source places.
  void AdjustFollower(TAlign align);
  bool Tracking() const;

  TAlign align_ = alBottom;
  TControl* source_ = nullptr;
  TAnchors anchors_;
  std::vector<TRdAutoAlign*> childs_;
  TControl* control_ = nullptr;
  TRect last_source_;
  bool busy_ = false;
  TRdSizeConstraints* constraints_ = nullptr;  // owned by the follower
};

// The auto-align a control owns, or null.
TRdAutoAlign* AutoAlignOf(const TControl& control);
