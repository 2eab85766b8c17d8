/*
 * Sends the windowed skinned control's client rectangle, messages and paint through its
 * TSkinnedWindow helper. Child layout and streaming are wrapped in the scale guards, so both use
 * the unscaled size.
 */
#include "engine/style/controls/rd_custom_control_win.h"

#include "engine/style/controls/drawing_helpers_win.h"
#include "engine/style/controls/edge_positions_win.h"
#include "engine/style/controls/scale_support_win.h"
#include "vcl/published_props.h"

RD_DEFINE_CLASS(TRdCustomControl,
                Prop(u"OnResize", &TRdCustomControl::OnResize, &TRdCustomControl::OnResize),
                RD_EDGE_POSITION_PROPS(TRdCustomControl))

TRdCustomControl::TRdCustomControl(TComponent* owner) : TCustomControl(owner), skinned_(*this, true) {}

TRdCustomControl::~TRdCustomControl() { Destroying(); }

TRect TRdCustomControl::GetClientRect() const { return skinned_.ClientRect(TCustomControl::GetClientRect()); }

void TRdCustomControl::AlignControls(TControl* control, TRect& rect) {
  THiddenWhileScaled hidden(*this, AllSkin());
  TCustomControl::AlignControls(control, rect);
}

void TRdCustomControl::WriteState(TWriter& writer) {
  TUnscaledSize unscaled(*this, AllSkin());
  TCustomControl::WriteState(writer);
}

void TRdCustomControl::Loaded() {
  // The skin values are applied before the framework's Loaded runs.
  AllSkin()->ApplySkinValues(true);
  TCustomControl::Loaded();
}

void TRdCustomControl::WndProc(TMessage& message) {
  // The record is held in a named local, so it lives until the framework has handled the message.
  const TMousePosRecord unscaled = skinned_.BeforeMessage(message);
  TCustomControl::WndProc(message);
}

// The second argument is true when Color carries alpha below 255, for example 160.
void TRdCustomControl::WMPaint(TMessage& message) { skinned_.Paint(message, ColorAlpha(Color()) < 255); }
