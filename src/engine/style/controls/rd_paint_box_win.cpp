/*
 * Gives the framework's paint box a skin class it owns, a skin font bound to that class, an
 * auto-align sub-component and a switch that makes hit tests answer 0 when it is off.
 */
#include "engine/style/controls/rd_paint_box_win.h"

#include "engine/style/controls/auto_align_win.h"
#include "engine/style/controls/edge_positions_win.h"
#include "engine/style/fonts/rd_font_win.h"

RD_DEFINE_CLASS(TRdPaintBox,
                Prop(u"HitTest", &TRdPaintBox::HitTest, &TRdPaintBox::SetHitTest).Default(true),
                Prop(u"OnResize", &TRdPaintBox::OnResize, &TRdPaintBox::OnResize),
                RD_EDGE_POSITION_PROPS(TRdPaintBox),
                Prop(u"AutoAlign", &TRdPaintBox::AutoAlign),
                Prop(u"AllSkin", &TRdPaintBox::AllSkin, &TRdPaintBox::SetAllSkin))

TRdPaintBox::TRdPaintBox(TComponent* owner)
    : TPaintBox(owner), all_skin_(std::make_unique<TRdSkinClass>(this, nullptr, nullptr)) {
  // The skin class is made in the initialiser list first, so the font can be bound to it here.
  ReplaceFont(std::make_unique<TRdFont>(this, all_skin_.get()));
  auto_align_ = new TRdAutoAlign(this);
}

// The auto-align goes with the owned components, before the skin class.
TRdPaintBox::~TRdPaintBox() = default;

void TRdPaintBox::SetAllSkin(TRdSkinClass* value) {
  // Assign runs only for a different skin, so setting the same skin again changes nothing.
  if (!all_skin_->SameSkin(value)) all_skin_->Assign(value);
}

void TRdPaintBox::Loaded() {
  all_skin_->ApplySkinValues(true);
  TPaintBox::Loaded();
}

void TRdPaintBox::CMHitTest(TMessage& message) {
  TPaintBox::CMHitTest(message);
  // The framework answers first; its result is then replaced by 0 when HitTest is off.
  if (!hit_test_) message.Result = 0;
}
