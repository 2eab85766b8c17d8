/*
 * Implements the scale guards. Each constructor does nothing unless the skin exists and has a
 * DrawScale other than 100. Each records whether it acted, so its destructor undoes only what it
 * did.
 */
#include "engine/style/controls/scale_support_win.h"

#include "engine/style/skin/skin_class_win.h"
#include "vcl/control_access.h"

namespace {

// A null skin counts as unscaled.
bool Scaled(const TRdSkinClass* skin) { return skin && skin->DrawScale() != 100; }

}  // namespace

TRect ScaledClientRect(const TRdSkinClass* skin, const TRect& framework) {
  if (!Scaled(skin)) return framework;
  return Rect(0, 0, skin->UnscaledWidth(), skin->UnscaledHeight());
}

TUnscaledSize::TUnscaledSize(TWinControl& control, const TRdSkinClass* skin) : control_(control), skin_(skin) {
  if (!Scaled(skin)) return;
  active_ = true;
  // The scaled size is saved so the destructor can write it back.
  width_ = control.Width();
  height_ = control.Height();
  // Only the size changes; left and top stay as they are.
  TControlAccess::SetBoundsFields(control, control.Left(), control.Top(), skin->UnscaledWidth(),
                                  skin->UnscaledHeight());
}

TUnscaledSize::~TUnscaledSize() {
  if (active_ && Scaled(skin_)) {
    TControlAccess::SetBoundsFields(control_, control_.Left(), control_.Top(), width_, height_);
  }
}

THiddenWhileScaled::THiddenWhileScaled(TWinControl& control, const TRdSkinClass* skin) : control_(control) {
  if (!Scaled(skin)) return;
  active_ = true;
  // The flag it had is saved, so a control that was already hidden stays hidden afterwards.
  was_showing_ = control.Showing();
  TControlAccess::SetShowing(control, false);
}

THiddenWhileScaled::~THiddenWhileScaled() {
  if (active_) TControlAccess::SetShowing(control_, was_showing_);
}
