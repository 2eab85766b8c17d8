/*
 * A shared helper for skinned windowed controls. The constructor builds the skin class with its
 * paint buffers, a skin font and an auto-align for the control it is bound to. Later calls send
 * painting, pre-message handling and client-rect scaling through that same skin class. The helper
 * keeps a reference to its control, so it must not outlive it.
 */
#include "engine/style/controls/skinned_window_win.h"

#include "engine/style/controls/auto_align_win.h"
#include "engine/style/controls/scale_support_win.h"
#include "engine/style/fonts/rd_font_win.h"
#include "engine/style/paint/skinned_messages_win.h"
#include "engine/style/paint/skinned_paint_win.h"
#include "vcl/control_access.h"

TSkinnedWindow::TSkinnedWindow(TWinControl& control, bool font_follows_skin)
    : control_(control), all_skin_(std::make_unique<TRdSkinClass>(&control, nullptr, nullptr)) {
  all_skin_->EnsurePaintBuffers();
  control.ReplaceFont(std::make_unique<TRdFont>(&control, font_follows_skin ? all_skin_.get() : nullptr));
  auto_align_ = new TRdAutoAlign(&control);
}

void TSkinnedWindow::SetAllSkin(TRdSkinClass* value) {
  // The skin is copied in only when SameSkin reports a different one.
  if (!all_skin_->SameSkin(value)) all_skin_->Assign(value);
}

void TSkinnedWindow::Paint(TMessage& message, bool translucent_colours) {
  TControlAccess::SetDoubleBufferedField(control_, true);
  struct TCustomPaint {
    TControl& control;
    bool added;
    // Clears csCustomPaint on leaving, even when SkinnedPaint throws, but only if this call set
    // it, so a flag set by an outer caller stays.
    ~TCustomPaint() {
      if (added) control.SetControlState(control.ControlState() - TControlState{csCustomPaint});
    }
  } custom{control_, !control_.ControlState().Contains(csCustomPaint)};
  if (custom.added) control_.SetControlState(control_.ControlState() + TControlState{csCustomPaint});
  TRdSkinClass& skin = *all_skin_;
  // This is worked out again on every paint: for example, a draw scale of 90 or an alpha of 200
  // marks the skin transparent, and IsTransparentSkinnedWindow then reports it.
  skin.Transparent = skin.DrawScale() < 100 || skin.DrawAlpha() < 255 || translucent_colours;
  SkinnedPaint(control_, message, &skin);
}

TMousePosRecord TSkinnedWindow::BeforeMessage(TMessage& message) {
  // The unscaled mouse position, if any, is kept in the record next to the raw LParam.
  const std::optional<TPoint> unscaled = SkinnedWindowMessage(control_, message, all_skin_.get());
  return TMousePosRecord(control_, message.LParam, unscaled);
}

TRect TSkinnedWindow::ClientRect(const TRect& framework) const { return ScaledClientRect(all_skin_.get(), framework); }
