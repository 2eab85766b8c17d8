#pragma once
// What the skinned windowed controls (TRdCustomControl, TRdPanel) share:
// the skin class, skin font and auto-align they own, and the steps of
// their paint, message, layout and streaming overrides.
//
//   TRdCustomControl::TRdCustomControl(TComponent* owner)
//       : TCustomControl(owner), skinned_(*this, /*font_follows_skin=*/true) {}

#include <memory>

#include "engine/style/controls/container_mouse_win.h"
#include "engine/style/skin/skin_class_win.h"
#include "vcl/win_control.h"

class TRdAutoAlign;
class TWriter;

class TSkinnedWindow {
 public:
  // Creates the skin class (with its paint buffers) and the auto-align of
  // `control`, and gives it a skin font: one that follows the control's
  // skin class with `font_follows_skin`, else one with no parent skin class.
  TSkinnedWindow(TWinControl& control, bool font_follows_skin);
  TSkinnedWindow(const TSkinnedWindow&) = delete;
  TSkinnedWindow& operator=(const TSkinnedWindow&) = delete;

  TRdSkinClass* AllSkin() const { return all_skin_.get(); }
  void SetAllSkin(TRdSkinClass* value);
  TRdAutoAlign* AutoAlign() const { return auto_align_; }

  // The paint message: double buffered, custom-painting for the call,
  // translucent when the skin draws it so or `translucent_colours`.
  void Paint(TMessage& message, bool translucent_colours);
  // The skin's handling of a message before the control's own; keep what
  // it returns while the control handles the message (the full unscaled
  // position of a mouse message at a scale):
  //
  //   const TMousePosRecord unscaled = skinned_.BeforeMessage(message);
  //   TCustomControl::WndProc(message);
  TMousePosRecord BeforeMessage(TMessage& message);
  TRect ClientRect(const TRect& framework) const;

 private:
  TWinControl& control_;
  std::unique_ptr<TRdSkinClass> all_skin_;
  TRdAutoAlign* auto_align_ = nullptr;  // owned as a sub-component
};
