#pragma once
// Controls for the control tests: a top-level host window, a windowless and
// a windowed child that fill themselves with a colour and write what happens
// to them into a shared log.

#include <string>
#include <vector>

#include "support/dib_surface.h"
#include "support/real_windows_win.h"
#include "vcl/custom_controls.h"
#include "vcl/label.h"

// What the controls of one test did, in order ("a:paint", "b:enter", ...).
using EventLog = std::vector<std::string>;

// A borderless top-level window at a fixed place on the screen, filled with
// its Color.
class TestHost : public TCustomControl {
 public:
  explicit TestHost(EventLog* log = nullptr, int width = 200, int height = 150);
  // Creates and shows the window.
  void Open();
  EventLog* log;

 protected:
  void CreateParams(TCreateParams& params) override;
  // Logs "host:erase".
  void WMEraseBkgnd(TMessage& message) override;
};

// Fills its area with a colour; records paints (with the clip box), mouse
// events, enter/leave, clicks and wheel turns under its name.
class PaintedChild : public TGraphicControl {
 public:
  PaintedChild(TWinControl* parent, const char* name, TColor fill, TRect bounds, EventLog* log);
  TColor fill;
  EventLog* log;
  TRect last_clip;
  bool handles_wheel = false;

  void Click() override;
  void DblClick() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseEnter() override;
  void MouseLeave() override;
  bool DoMouseWheel(TShiftState shift, int32_t delta, TPoint pos) override;

 protected:
  void Paint() override;

 private:
  void Record(const std::string& what);
};

// A windowed child that fills itself like PaintedChild and can hold children.
class PaintedWindow : public TCustomControl {
 public:
  PaintedWindow(TWinControl* parent, const char* name, TColor fill, TRect bounds, EventLog* log);
  TColor fill;
  EventLog* log;
  bool handles_wheel = false;

  bool DoMouseWheel(TShiftState shift, int32_t delta, TPoint pos) override;

 protected:
  void Paint() override;
};

// A new control of class T owned by and inside `parent`, at `bounds`.
template <class T>
T* AddControl(TWinControl& parent, TRect bounds) {
  auto* control = new T(&parent);
  control->SetBoundsRect(bounds);
  control->SetParent(&parent);
  return control;
}

inline TLabel* AddLabel(TWinControl& parent, const char16_t* caption, TRect bounds) {
  auto* label = AddControl<TLabel>(parent, bounds);
  label->SetCaption(caption);
  return label;
}

// A link's hover handlers: the underline comes with the mouse and goes with
// it; the font's other style flags stay.
struct LinkHover : TObject {
  void Enter(TObject* sender) {
    TFont& font = static_cast<TControl*>(sender)->Font();
    font.SetStyle(font.Style() + TFontStyles{fsUnderline});
  }
  void Leave(TObject* sender) {
    TFont& font = static_cast<TControl*>(sender)->Font();
    font.SetStyle(font.Style() - TFontStyles{fsUnderline});
  }
};
// "x,y" of a point, for readable logs.
std::string PointText(int32_t x, int32_t y);
