/*
 * The skinned panel uses a TSkinnedWindow helper for its client rectangle, messages and paint, as
 * TRdCustomControl does, and paints a gradient from Color to ColorTo whose colours may carry
 * alpha. Outside Paint the panel keeps csParentBackground off and csOpaque on. Paint turns
 * csParentBackground on for its own span when the colours are translucent or differ, and always
 * puts the style back. With HitTest off, the panel lets the mouse through to the window beneath at
 * run time.
 */
#include "engine/style/controls/rd_panel_win.h"

#include "engine/style/controls/auto_align_win.h"
#include "engine/style/controls/drawing_helpers_win.h"
#include "engine/style/controls/edge_positions_win.h"
#include "engine/style/controls/scale_support_win.h"
#include "vcl/control_access.h"
#include "vcl/os_version.h"
#include "vcl/published_props.h"

RD_DEFINE_CLASS(TRdPanel,
                Prop(u"OnMouseWheel", &TRdPanel::OnMouseWheel, &TRdPanel::OnMouseWheel),
                Prop(u"OnMouseWheelDown", &TRdPanel::OnMouseWheelDown, &TRdPanel::OnMouseWheelDown),
                Prop(u"OnMouseWheelUp", &TRdPanel::OnMouseWheelUp, &TRdPanel::OnMouseWheelUp),
                RD_EDGE_POSITION_PROPS(TRdPanel),
                Prop(u"HitTest", &TRdPanel::HitTest, &TRdPanel::SetHitTest).Default(true),
                Prop(u"BevelOuter", &TRdPanel::BevelOuter, &TRdPanel::SetBevelOuter).Default(bvNone),
                Prop(u"ColorTo", &TRdPanel::ColorTo, &TRdPanel::SetColorTo).Type(ColorTypeInfo()).Default(clDefault),
                Prop(u"ColorToVert", &TRdPanel::ColorToVert, &TRdPanel::SetColorToVert).Default(false),
                Prop(u"OnPaint", &TRdPanel::OnPaint, &TRdPanel::OnPaint),
                Prop(u"AutoAlign", &TRdPanel::AutoAlign),
                Prop(u"AllSkin", &TRdPanel::AllSkin, &TRdPanel::SetAllSkin))

TRdPanel::TRdPanel(TComponent* owner) : TPanel(owner), skinned_(*this, false) {
  SetBevelOuter(bvNone);
  SetDoubleBuffered(true);
  // The panel is double buffered and opaque, with no parent background.
  SetControlStyle(ControlStyle() - TControlStyle{csParentBackground} + TControlStyle{csOpaque});
}

TRdPanel::~TRdPanel() { Destroying(); }

void TRdPanel::SetColorTo(TColor value) {
  if (value == color_to_) return;
  color_to_ = value;
  Invalidate();
}

void TRdPanel::SetColorToVert(bool value) {
  if (value == color_to_vert_) return;
  color_to_vert_ = value;
  Invalidate();
}

void TRdPanel::SetParentBackground(bool) {
  // Whatever value is asked for, the framework gets false and csOpaque is put back.
  TPanel::SetParentBackground(false);
  SetControlStyle(ControlStyle() + TControlStyle{csOpaque});
}

void TRdPanel::Repaint() {
  AllSkin()->BackgroundStamp = 0;
  // Both are set before the framework's repaint, so the paint it triggers sees the whole panel as
  // dirty, for example (0,0,200,100) for a 200x100 panel.
  AllSkin()->DirtyRect = Bounds(0, 0, Width(), Height());
  TPanel::Repaint();
}

TRect TRdPanel::GetClientRect() const { return skinned_.ClientRect(TPanel::GetClientRect()); }

void TRdPanel::AlignControls(TControl* control, TRect& rect) {
  THiddenWhileScaled hidden(*this, AllSkin());
  TPanel::AlignControls(control, rect);
}

void TRdPanel::WriteState(TWriter& writer) {
  TUnscaledSize unscaled(*this, AllSkin());
  TPanel::WriteState(writer);
}

void TRdPanel::Loaded() {
  AllSkin()->ApplySkinValues(true);
  TPanel::Loaded();
}

void TRdPanel::WndProc(TMessage& message) {
  const TMousePosRecord unscaled = skinned_.BeforeMessage(message);
  TPanel::WndProc(message);
}

void TRdPanel::WMPaint(TMessage& message) {
  // Either colour with alpha below 255 counts, since both feed the gradient.
  skinned_.Paint(message, ColorAlpha(Color()) < 255 || ColorAlpha(color_to_) < 255);
}

void TRdPanel::WMEraseBkgnd(TMessage& message) {
  // A nonzero result reports the background as erased, so the default erase does not run.
  message.Result = 1;
  // Systems before 6 erase only in the framework's own erase of the paint
  // buffer (both parameters the same DC); the paint fills everything else.
  if (Win32MajorVersion() >= 6 || message.WParam != static_cast<WPARAM>(message.LParam)) return;
  HDC dc = reinterpret_cast<HDC>(message.WParam);
  const RECT client{0, 0, Width(), Height()};
  FillRect(dc, &client, Brush().Handle());
}

void TRdPanel::WMNCHitTest(TMessage& message) {
  TPanel::WMNCHitTest(message);
  // Only at run time does HitTest off become HTTRANSPARENT, so at design time the panel still
  // takes the mouse.
  if (!ComponentState().Contains(csDesigning) && !hit_test_) message.Result = HTTRANSPARENT;
}

void TRdPanel::Paint() {
  // The style is saved and put back on every way out, an error included, because the steps below
  // turn csParentBackground on for this paint only.
  const TControlStyle style = ControlStyle();
  struct TRestoreStyle {
    TRdPanel& panel;
    TControlStyle style;
    ~TRestoreStyle() { panel.SetControlStyle(style); }
  } restore{*this, style};
  const TColor color = Color();
  // Translucent colours need the parent's background under the gradient.
  if (ColorAlpha(color) < 255 || ColorAlpha(color_to_) < 255) {
    SetControlStyle(ControlStyle() + TControlStyle{csParentBackground});
  }
  TCanvas& canvas = Canvas();
  if (ControlStyle().Contains(csParentBackground) ||
      (color_to_ != color && color != clDefault && color_to_ != clDefault)) {
    GradientFillAlpha(canvas, ClientRect(), color, !color_to_vert_, color_to_);
    // The flag stays on through TPanel::Paint until the style is restored after it.
    SetControlStyle(ControlStyle() + TControlStyle{csParentBackground});
  }
  if (ComponentState().Contains(csDesigning) && ControlStyle().Contains(csParentBackground) &&
      ColorAlpha(color) < 255) {
    // A dashed, inverting outline marks a see-through panel at design time.
    canvas.Pen().SetStyle(psDash);
    canvas.Pen().SetWidth(1);
    canvas.Pen().SetMode(pmNot);
    canvas.Brush().SetStyle(bsClear);
    canvas.Rectangle(Rect(0, 0, Width(), Height()));
  }
  TPanel::Paint();
  // The style is put back before OnPaint, so the handler sees the panel's usual style; the guard
  // sets it once more on leaving.
  restore.panel.SetControlStyle(style);
  canvas.SetFont(Font());
  canvas.Brush().SetColor(color);
  OnPaint(this);
}
