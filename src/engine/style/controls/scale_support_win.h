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
// hold the unscaled size, so that the framework stores the unscaled
// control; they are put back on every path, an error included, unless the
// scale went back to 100 meanwhile (which gave the control its size).
class TUnscaledSize {
 public:
  TUnscaledSize(TWinControl& control, const TRdSkinClass* skin);
  ~TUnscaledSize();
  TUnscaledSize(const TUnscaledSize&) = delete;
  TUnscaledSize& operator=(const TUnscaledSize&) = delete;

 private:
  TWinControl& control_;
  const TRdSkinClass* skin_;
  bool active_ = false;
  int32_t width_ = 0, height_ = 0;
};

// For its lifetime (at a scale other than 100) the control does not count
// as showing, so that laying out its children in the unscaled client
// rectangle moves no window on its account; the showing flag is always put
// back, an error or a change of scale meanwhile included. (The framework
// lays the children out in the client rectangle it is given, which is the
// unscaled one already: the size fields need no change for it.)
class THiddenWhileScaled {
 public:
  THiddenWhileScaled(TWinControl& control, const TRdSkinClass* skin);
  ~THiddenWhileScaled();
  THiddenWhileScaled(const THiddenWhileScaled&) = delete;
  THiddenWhileScaled& operator=(const THiddenWhileScaled&) = delete;

 private:
  TWinControl& control_;
  bool active_ = false;
  bool was_showing_ = false;
};
