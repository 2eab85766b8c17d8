#pragma once
// The scale support of the skinned windowed controls (TRdCustomControl,
// TRdPanel): while the skin class's DrawScale is not 100 the control's
// children are laid out, and its size is stored, at the size the control
// has at scale 100, while its window has the scaled size (the paint
// interception draws the children scaled into it).
//
//   TRect TMyControl::GetClientRect() const {
//     return ScaledClientRect(AllSkin(), TCustomControl::GetClientRect());
//   }

#include "vcl/geometry.h"

class TRdSkinClass;
class TWinControl;

// (0, 0, unscaled width, unscaled height) at a scale other than 100, else
// `framework` (the framework's own client rectangle).
TRect ScaledClientRect(const TRdSkinClass* skin, const TRect& framework);

// For its lifetime (at a scale other than 100) the control's size fields
// hold the unscaled size, and with `hide` its showing flag is cleared, so
// that the framework lays out or stores the unscaled control without
// moving its window. Both are put back on every path, an error included:
// the showing flag always, the size while the scale is still not 100 (a
// change of scale meanwhile gave the control its size already).
class TUnscaledSize {
 public:
  TUnscaledSize(TWinControl& control, const TRdSkinClass* skin, bool hide);
  ~TUnscaledSize();
  TUnscaledSize(const TUnscaledSize&) = delete;
  TUnscaledSize& operator=(const TUnscaledSize&) = delete;

 private:
  TWinControl& control_;
  const TRdSkinClass* skin_;
  bool active_ = false;
  bool hidden_ = false;
  bool was_showing_ = false;
  int32_t width_ = 0, height_ = 0;
};
