#pragma once
// TRdLayerForm: a form whose whole window image, with per-pixel alpha, is
// composed in memory and pushed to the system as a layered window. It has
// no caption, border or non-client area whatever BorderStyle says; its
// background (nothing for Color clNone) and every child, windowed or not,
// are painted into a transparent 32-bit image, which replaces the window's
// content with AlphaBlendValue as a further constant alpha. It carries a
// skin class, a skin font and the scale support of the skinned windows.
//
//   auto* form = new TRdLayerForm(nullptr, TCreateNew{});
//   form->SetColor(clNone);                         // only the children show
//   form->Show();                                   // the first layer is pushed
//   form->SetAlphaBlendValue(128);                  // the blend alone changes

#include "engine/style/controls/skinned_window_win.h"
#include "vcl/forms.h"

class TRdLayerForm : public TForm {
  RD_CLASS(TRdLayerForm, TForm)
  explicit TRdLayerForm(TComponent* owner);
  TRdLayerForm(TComponent* owner, TCreateNew tag);
  ~TRdLayerForm() override;

  TRdSkinClass* AllSkin() const { return skinned_.AllSkin(); }
  void SetAllSkin(TRdSkinClass* value) { skinned_.SetAllSkin(value); }
  // The framework's own alpha blending stays off: the layer carries it
  // (published as always on, never stored, and not to be changed).
  void SetAlphaBlend(bool) override {}
  // The layer's constant alpha (the framework form's own is not used).
  uint8_t AlphaBlendValue() const { return blend_.SourceConstantAlpha; }
  // Changes only the blend of the pushed layer (no new image).
  void SetAlphaBlendValue(uint8_t value) override;

  // Composes the window image and pushes it at the window's current size
  // (nothing without a window or for an empty one).
  void UpdateLayer();
  // UpdateLayer when the size differs from the last pushed one.
  void UpdateLayerSize();
  // Adds the layered style to the window.
  virtual void MakeLayered();
  // The DC of the layer image while UpdateLayer composes it, else none:
  // children painted into it find what lies behind them already there.
  HDC LayerDC() const { return layer_dc_; }

  TRect GetClientRect() const override;
  void AlignControls(TControl* control, TRect& rect) override;
  void WriteState(TWriter& writer) override;
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
  void Resize() override;
  void Loaded() override;
  void WndProc(TMessage& message) override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DoShow() override;
  void PaintWindow(HDC dc) override;
  void WMPaint(TMessage& message) override;
  void WMEraseBkgnd(TMessage& message) override;
  void WMNCCalcSize(TMessage& message) override;
  void WMNCPaint(TMessage& message) override;

 private:
  void Initialize();

  TSkinnedWindow skinned_;
  int32_t layer_width_ = 0, layer_height_ = 0;
  BLENDFUNCTION blend_{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  HDC layer_dc_ = nullptr;
};
