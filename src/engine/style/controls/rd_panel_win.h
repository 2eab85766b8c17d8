#pragma once
// TRdPanel: a skinned panel. Its background is a two-colour gradient
// (Color to ColorTo, left to right unless ColorToVert) whose colours may
// carry alpha, so that what lies behind shows through; with HitTest off
// the mouse passes through it to what lies behind at run time. It paints
// through the paint interception and supports the skin's scale like
// TRdCustomControl.
//
//   auto* panel = new TRdPanel(form);
//   panel->SetParent(form);
//   panel->SetColor(TColor(0x80FF0000));         // blue at half alpha
//   panel->SetColorTo(TColor(0x80FFFFFF));       // to half-transparent white

#include "engine/style/controls/skinned_window_win.h"
#include "vcl/panels.h"

class TRdPanel : public TPanel {
  RD_CLASS(TRdPanel, TPanel)
  explicit TRdPanel(TComponent* owner);
  ~TRdPanel() override;

  TRdSkinClass* AllSkin() const { return skinned_.AllSkin(); }
  void SetAllSkin(TRdSkinClass* value) { skinned_.SetAllSkin(value); }
  TRdAutoAlign* AutoAlign() const { return skinned_.AutoAlign(); }
  TColor ColorTo() const { return color_to_; }
  void SetColorTo(TColor value);
  bool ColorToVert() const { return color_to_vert_; }
  void SetColorToVert(bool value);
  bool HitTest() const { return hit_test_; }
  void SetHitTest(bool value) { hit_test_ = value; }
  TNotifyEvent OnPaint;

  // Stays off: the panel captures what lies behind it itself.
  void SetParentBackground(bool value) override;
  // The captured background is taken again.
  void Repaint() override;
  TRect GetClientRect() const override;
  void AlignControls(TControl* control, TRect& rect) override;
  void WriteState(TWriter& writer) override;
  void Loaded() override;
  void WndProc(TMessage& message) override;

 protected:
  void Paint() override;
  void WMPaint(TMessage& message) override;
  void WMEraseBkgnd(TMessage& message) override;
  void WMNCHitTest(TMessage& message) override;

 private:
  TColor color_to_ = clDefault;
  bool color_to_vert_ = false;
  bool hit_test_ = true;
  TSkinnedWindow skinned_;
};
