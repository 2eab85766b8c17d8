// TControl's part of the layout: alignment and anchors as the control keeps
// them, the size checks (constraints, auto size), and scaling.
#include "vcl/control.h"

#include <algorithm>

#include "vcl/control_access.h"
#include "vcl/replaceable.h"
#include "vcl/win_control.h"

namespace {

// Marks a control as moved by the layout for one SetBounds.
class TAnchorMove {
 public:
  // Saves the flag's previous value so that nested moves put it back rather than clearing it.
  // While the flag is set, DefaultUpdateAnchorRules returns at once, so the layout's own moves
  // don't rewrite the anchor rules.
  explicit TAnchorMove(TControl& control) : control_(control), was_(TControlAccess::AnchorMove(control)) {
    TControlAccess::SetAnchorMove(control, true);
  }
  ~TAnchorMove() { TControlAccess::SetAnchorMove(control_, was_); }
  TAnchorMove(const TAnchorMove&) = delete;
  TAnchorMove& operator=(const TAnchorMove&) = delete;

 private:
  TControl& control_;
  bool was_;
};

// Only the four edge alignments count as sides; alNone, alClient and alCustom do not.
bool IsSide(TAlign align) { return align == alTop || align == alBottom || align == alLeft || align == alRight; }
bool IsHorizontalBar(TAlign align) { return align == alTop || align == alBottom; }

}  // namespace

// Moves the control as the layout, so the new position is not taken as the control's anchored
// place: the anchor rules stay as they were.
void SetBoundsByLayout(TControl& control, int32_t left, int32_t top, int32_t width, int32_t height) {
  TAnchorMove move(control);
  control.SetBounds(left, top, width, height);
}

// ---- Alignment and anchors

void TControl::SetAlign(TAlign value) {
  if (value == align_) return;
  const TAlign old = align_;
  align_ = value;
  // Any anchors set earlier are replaced by the ones AnchorAlign gives for the new alignment.
  anchors_ = AnchorAlign(value);
  // While loading, and when alCustom is involved on either side, the bounds are left as they are.
  if (!ComponentState().Contains(csLoading) && old != alCustom && value != alCustom) {
    // Example: an alTop bar 300 wide and 20 high turned to alLeft is set to 20 wide and 300 high,
    // so its thickness stays 20.
    if (IsSide(old) && IsSide(value) && IsHorizontalBar(old) != IsHorizontalBar(value)) {
      // A bar along the top turned to the left keeps its thickness.
      SetBoundsByLayout(*this, left_, top_, height_, width_);
    } else if (old != alNone && value == alNone) {
      // Back to alNone, the control returns to the bounds held in explicit_bounds_. This is a
      // plain SetBounds, not a layout move.
      const TRect e = explicit_bounds_;
      SetBounds(e.Left, e.Top, e.Width(), e.Height());
    }
  }
  // Rules are rebuilt for the new anchors before the parent is asked to realign.
  UpdateAnchorRules();
  RequestAlign();
}

void TControl::SetAnchors(TAnchors value) {
  if (value == anchors_) return;
  anchors_ = value;
  UpdateAnchorRules();
}

void TControl::UpdateAnchorRules() { UpdateAnchorRulesSlot(*this); }

// Sizes are set for the whole layout at once while loading. Moves made by the layout itself keep
// the rules they had.
void DefaultUpdateAnchorRules(TControl& control) {
  if (TControlAccess::AnchorMove(control) || control.ComponentState().Contains(csLoading)) return;
  const TAnchors anchors = control.Anchors();
  // Left and top only is the plain case and needs no rules, so both points are cleared.
  if (anchors == TAnchors{akLeft, akTop}) {
    TControlAccess::SetAnchorRules(control, {}, {});
    return;
  }
  // Anchored to both edges, the rule keeps the size. Anchored only to the far edge, it keeps the
  // position. Otherwise it keeps the centre. Example: left 10, width 100 gives 100, 10 or 60 in
  // those three cases.
  auto rule = [](bool near_edge, bool far_edge, int32_t pos, int32_t size) {
    if (far_edge) return near_edge ? size : pos;
    return pos + size / 2;
  };
  const TPoint rules{rule(anchors.Contains(akLeft), anchors.Contains(akRight), control.Left(), control.Width()),
                     rule(anchors.Contains(akTop), anchors.Contains(akBottom), control.Top(), control.Height())};
  // Stays zero without a parent; otherwise the parent fills in the size the rules are relative to.
  TPoint parent_size;
  if (control.Parent()) control.Parent()->UpdateControlOriginalParentSize(&control, parent_size);
  TControlAccess::SetAnchorRules(control, rules, parent_size);
}

void TControl::RequestAlign() { RequestAlignSlot(*this); }

void DefaultRequestAlign(TControl& control) {
  // A control without a parent has nothing to align it.
  if (control.Parent()) control.Parent()->AlignControl(&control);
}

void TControl::SetAlignWithMargins(bool value) {
  if (value == AlignWithMargins()) return;
  if (value) {
    control_style_.Include(csAlignWithMargins);
  } else {
    control_style_.Exclude(csAlignWithMargins);
  }
  RequestAlign();
}

void TControl::MarginsChanged(TObject*) {
  // Margins only affect layout while the control aligns with them.
  if (AlignWithMargins()) RequestAlign();
}

TRect TControl::MarginBounds() const {
  const TRect bounds = Bounds(left_, top_, width_, height_);
  if (!AlignWithMargins()) return bounds;
  // The margins widen the bounds outward. Example: bounds (10,10,110,60) with all margins 3 give
  // (7,7,113,63).
  return {bounds.Left - margins_->Left(), bounds.Top - margins_->Top(), bounds.Right + margins_->Right(),
          bounds.Bottom + margins_->Bottom()};
}

// ---- Size checks

void TControl::ReplaceConstraints(std::unique_ptr<TSizeConstraints> constraints) {
  // The new object takes the old one's values before the old one is released by the move. The
  // argument must not be null.
  constraints->CopyFrom(*constraints_);
  constraints_ = std::move(constraints);
}

void TControl::ConstraintsChanged(TObject*) { AdjustSize(); }

void TControl::SetAutoSize(bool value) {
  if (value == auto_size_) return;
  auto_size_ = value;
  // Turning auto size off leaves the current size as it is.
  if (value) AdjustSize();
}

// Accepts the size unchanged; it only takes part when auto_size_ is set.
bool TControl::CanAutoSize(int32_t&, int32_t&) { return true; }

void TControl::AdjustSize() {
  // Re-applies the current bounds so that SetBounds evaluates them again. Nothing happens while
  // loading.
  if (!ComponentState().Contains(csLoading)) SetBounds(left_, top_, width_, height_);
}

bool TControl::CanResize(int32_t& width, int32_t& height) {
  bool accept = true;
  // Handlers may change width and height as well as veto the resize.
  OnCanResize(this, width, height, accept);
  return accept;
}

void TControl::ConstrainedResize(int32_t& min_width, int32_t& min_height, int32_t& max_width, int32_t& max_height) {
  ConstrainedResizeSlot(*this, min_width, min_height, max_width, max_height);
}

void DefaultConstrainedResize(TControl& control, int32_t& min_width, int32_t& min_height, int32_t& max_width,
                              int32_t& max_height) {
  control.OnConstrainedResize(&control, min_width, min_height, max_width, max_height);
}

void TControl::DoConstrainedResize(int32_t& width, int32_t& height) {
  int32_t min_width = constraints_->MinWidth();
  int32_t min_height = constraints_->MinHeight();
  int32_t max_width = constraints_->MaxWidth();
  int32_t max_height = constraints_->MaxHeight();
  // Handlers may widen or narrow the limits for this one check. A limit of 0 means no limit.
  ConstrainedResize(min_width, min_height, max_width, max_height);
  // The minimum wins over a maximum below it.
  if (max_width > 0 && width > max_width) width = max_width;
  // Example: max 50 and min 80 turn width 100 into 50, then into 80.
  if (min_width > 0 && width < min_width) width = min_width;
  if (max_height > 0 && height > max_height) height = max_height;
  if (min_height > 0 && height < min_height) height = min_height;
}

bool TControl::CheckNewSize(int32_t& width, int32_t& height) {
  // Negative sizes become 0 before any handler sees them.
  int32_t w = std::max(width, 0);
  int32_t h = std::max(height, 0);
  // On false the caller's width and height are left untouched; they are written only at the end.
  if (!CanResize(w, h)) return false;
  // Sizes read from a stream are taken as stored; auto size applies once the
  // whole control is read (Loaded), when its text, font and picture are known.
  if (auto_size_ && !ComponentState().Contains(csLoading) && !CanAutoSize(w, h)) return false;
  DoConstrainedResize(w, h);
  // Clamped again because handlers may have produced negative values.
  width = std::max(w, 0);
  height = std::max(h, 0);
  return true;
}

// ---- Scaling

void TControl::ChangeScale(int32_t m, int32_t d) {
  // m == d or d == 0 leaves everything unscaled, but the scaling flags are still cleared below.
  if (m != d && d != 0) {
    // While loading, only the parts named in scaling_flags_ are scaled; otherwise all of them are.
    const TScalingFlags flags = ComponentState().Contains(csLoading)
                                    ? scaling_flags_
                                    : TScalingFlags{sfLeft, sfTop, sfWidth, sfHeight, sfFont};
    // The edges are scaled, not the sizes, so that neighbours stay neighbours
    // and a scaling and its inverse give back the same bounds.
    auto scale = [&](const TRect& r) {
      const int32_t left = flags.Contains(sfLeft) ? MulDiv(r.Left, m, d) : r.Left;
      const int32_t top = flags.Contains(sfTop) ? MulDiv(r.Top, m, d) : r.Top;
      int32_t width = r.Width();
      if (flags.Contains(sfWidth) && !control_style_.Contains(csFixedWidth)) {
        // With the left edge scaled, the width is the scaled right minus the scaled left. Example:
        // m=3, d=2, left 10, right 30 gives left 15, right 45, width 30.
        width = flags.Contains(sfLeft) ? MulDiv(r.Right, m, d) - left : MulDiv(width, m, d);
      }
      int32_t height = r.Height();
      if (flags.Contains(sfHeight) && !control_style_.Contains(csFixedHeight)) {
        height = flags.Contains(sfTop) ? MulDiv(r.Bottom, m, d) - top : MulDiv(height, m, d);
      }
      return Bounds(left, top, width, height);
    };
    // Constraints and margins are scaled first, so the SetBoundsByLayout below already meets
    // constraints at the new scale.
    WithoutChangeEvent(*constraints_, [&] { constraints_->Scale(m, d); });
    WithoutChangeEvent(*margins_, [&] { margins_->Scale(m, d); });
    // Computed from the old explicit bounds before the move and stored only after it, so the
    // scaled value replaces whatever the move leaves in explicit_bounds_.
    const TRect explicit_bounds = scale(explicit_bounds_);
    const TRect bounds = scale(Bounds(left_, top_, width_, height_));
    SetBoundsByLayout(*this, bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    explicit_bounds_ = explicit_bounds;
    // The font is scaled only when it is the control's own, not one taken from the parent or the
    // desktop.
    if (flags.Contains(sfFont) && !parent_font_ && !desktop_font_) font_->SetHeight(MulDiv(font_->Height(), m, d));
  }
  // Cleared on every call, including the no-op case.
  scaling_flags_ = {};
}
