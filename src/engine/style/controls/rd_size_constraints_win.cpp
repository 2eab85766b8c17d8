/*
 * Keeps two more edge limits beside the inherited size constraints. They are clamped at 0, raise
 * Change only when they change, and are carried through CopyFrom and Assign between instances of
 * this class.
 */
#include "engine/style/controls/rd_size_constraints_win.h"

#include <algorithm>

RD_DEFINE_CLASS(TRdSizeConstraints,
                Prop(u"MaxRight", &TRdSizeConstraints::MaxRight, &TRdSizeConstraints::SetMaxRight).Default(0),
                Prop(u"MaxBottom", &TRdSizeConstraints::MaxBottom, &TRdSizeConstraints::SetMaxBottom).Default(0))

void TRdSizeConstraints::SetMaxRight(int32_t value) {
  // For example, -5 is stored as 0.
  value = std::max(value, 0);
  if (value == max_right_) return;
  max_right_ = value;
  Change();
}

void TRdSizeConstraints::SetMaxBottom(int32_t value) {
  value = std::max(value, 0);
  if (value == max_bottom_) return;
  max_bottom_ = value;
  Change();
}

void TRdSizeConstraints::CopyFrom(const TSizeConstraints& source) {
  TSizeConstraints::CopyFrom(source);
  if (const auto* edges = ObjectAs<TRdSizeConstraints>(&source)) {
    // The fields are copied directly, so CopyFrom raises no Change for them.
    max_right_ = edges->max_right_;
    max_bottom_ = edges->max_bottom_;
  }
}

void TRdSizeConstraints::AssignTo(TPersistent* dest) const {
  if (auto* edges = ObjectAs<TRdSizeConstraints>(dest)) {
    // The setters are used, so the destination raises Change only for a limit that differs.
    edges->SetMaxRight(max_right_);
    edges->SetMaxBottom(max_bottom_);
  }
  TSizeConstraints::AssignTo(dest);
}
