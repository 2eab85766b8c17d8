#pragma once
// TRdSizeConstraints: the size constraints of a control that follows
// another (auto_align_win.h installs them), with two more limits: the
// right edge and the bottom edge the control may reach, in its parent's
// coordinates (0 = none). The ConstrainedResize replacement
// (auto_align_hooks_win.h) turns them into a maximum width and height for
// the control's current left and top.

#include <cstdint>

#include "vcl/size_constraints.h"

class TRdSizeConstraints : public TSizeConstraints {
  RD_CLASS(TRdSizeConstraints, TSizeConstraints)
  TRdSizeConstraints() = default;

  int32_t MaxRight() const { return max_right_; }
  int32_t MaxBottom() const { return max_bottom_; }
  // Negative values are taken as 0.
  void SetMaxRight(int32_t value);
  void SetMaxBottom(int32_t value);

  // The inherited limits and change event, and the edge limits of another
  // TRdSizeConstraints.
  void CopyFrom(const TSizeConstraints& source) override;

 protected:
  void AssignTo(TPersistent* dest) const override;

 private:
  int32_t max_right_ = 0;
  int32_t max_bottom_ = 0;
};
