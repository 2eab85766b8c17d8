#pragma once
// TRdCustomControl: the base of the engine's windowed skinned controls. A
// framework custom control with a skin class (AllSkin), a skin font that
// follows it and an auto-align; its paint goes through the paint
// interception (translucency, captured background, paint buffer, scale,
// blur), and while its skin class's DrawScale is not 100 its children are
// laid out and its size stored at its size at scale 100.
//
//   auto* c = new TMyControl(form);              // a TRdCustomControl with a Paint
//   c->SetParent(form);
//   c->AllSkin()->SetDrawValue(0, 160);           // drawn translucent over what lies behind

#include "engine/style/controls/skinned_window_win.h"
#include "vcl/custom_controls.h"

class TRdCustomControl : public TCustomControl {
  RD_CLASS(TRdCustomControl, TCustomControl)
  explicit TRdCustomControl(TComponent* owner);
  ~TRdCustomControl() override;

  TRdSkinClass* AllSkin() const { return skinned_.AllSkin(); }
  void SetAllSkin(TRdSkinClass* value) { skinned_.SetAllSkin(value); }
  TRdAutoAlign* AutoAlign() const { return skinned_.AutoAlign(); }

  TRect GetClientRect() const override;
  void AlignControls(TControl* control, TRect& rect) override;
  void WriteState(TWriter& writer) override;
  void Loaded() override;
  void WndProc(TMessage& message) override;

 protected:
  void WMPaint(TMessage& message) override;

 private:
  TSkinnedWindow skinned_;
};
