/*
 * Implements the image button's state, layout, hit testing and published properties. The
 * constructor wires change handlers for every picture, the design rect, the constraints and the
 * fade timer. Property setters go through ChangeValue, which does nothing for an equal value and
 * otherwise runs the chosen mix of relayout and repaint. Layout always runs as UpdateLayout →
 * MeasuringPass on a memory DC under the measuring_ flag: it sizes to text or picture, then lays
 * out the caption into found_. Invalidate clears the cached check box rect, and enabling or
 * disabling the control saves and restores the button state.
 */
#include "engine/button/image_button_win.h"

#include <memory>

#include "engine/button/caption_text_device_win.h"
#include "engine/image/design/design_rect.h"
#include "engine/image/rdg/rdg_image_win.h"
#include "engine/style/controls/auto_align_win.h"
#include "engine/style/controls/container_mouse_win.h"
#include "engine/style/controls/edge_positions_win.h"
#include "engine/support/rd_timer.h"
#include "rtl/scoped_flag.h"
#include "vcl/published_props.h"

// The icon and check box variants always relayout but repaint only while that part is shown, since
// a hidden part changes nothing visible.
template <class T>
void TRdImageButton::ChangeValue(T& field, const T& value, TAfter after) {
  if (field == value) return;
  field = value;
  switch (after) {
    case TAfter::kNothing:
      return;
    case TAfter::kRepaint:
      Invalidate();
      return;
    case TAfter::kLayout:
      UpdateLayout();
      return;
    case TAfter::kLayoutRepaint:
      UpdateLayout();
      Invalidate();
      return;
    case TAfter::kLayoutRepaintIfIcon:
      UpdateLayout();
      if (icon_layout_.visible) Invalidate();
      return;
    case TAfter::kLayoutRepaintIfCheckBox:
      UpdateLayout();
      if (show_check_box_) Invalidate();
      return;
    case TAfter::kRepaintIfCheckBox:
      if (show_check_box_) Invalidate();
      return;
  }
}

// The value type is the accessor's result with reference and const removed. The getter casts away
// const because the accessor takes a mutable button. The setter goes through ChangeValue, so
// writing an equal value neither relayouts nor repaints.
template <class Access>
auto TRdImageButton::ValueProp(const char16_t* name, Access access, TAfter after) {
  using V = std::remove_cvref_t<decltype(access(std::declval<TRdImageButton&>()))>;
  return Prop(
      name, [access](const TRdImageButton& b) { return access(const_cast<TRdImageButton&>(b)); },
      [access, after](TRdImageButton& b, V value) { b.ChangeValue(access(b), value, after); });
}

// The setter copies through SetPicture, so the button keeps its own TPicture and a null value
// leaves it unchanged.
auto TRdImageButton::PictureProp(const char16_t* name, TPictureRole role) {
  return Prop(
      name, [role](const TRdImageButton& b) { return b.Picture(role); },
      [role](TRdImageButton& b, TPicture* value) { b.SetPicture(role, value); });
}

#define RD_BUTTON_FIELD(expr) [](TRdImageButton& b) -> auto& { return b.expr; }

RD_DEFINE_CLASS(
    TRdImageButton, RD_ENABLED_VISIBLE_PROPS(TRdImageButton),
    Prop(u"Font", [](const TRdImageButton& b) { return &b.Font(); },
         [](TRdImageButton& b, TFont* font) {
           // A null font leaves the current font unchanged.
           if (font) b.SetFont(*font);
         }).Stored([](const TRdImageButton& b) { return b.IsFontStored(); }),
    Prop(u"ParentFont", &TRdImageButton::ParentFont, &TRdImageButton::SetParentFont).Default(true),
    Prop(u"FontAntialiased", [](const TRdImageButton& b) { return b.SkinFont().Antialiased(); },
         [](TRdImageButton& b, bool v) { b.SkinFont().SetAntialiased(v); }).Default(false).Stored(false),
    RD_MOUSE_EVENT_PROPS(TRdImageButton),
    Prop(u"OnMouseExit", &TRdImageButton::OnMouseLeave, &TRdImageButton::OnMouseLeave).Stored(false),
    Prop(u"OnContextPopup", &TRdImageButton::OnContextPopup, &TRdImageButton::OnContextPopup),
    Prop(u"OnDragDrop", &TRdImageButton::OnDragDrop, &TRdImageButton::OnDragDrop),
    Prop(u"OnDragOver", &TRdImageButton::OnDragOver, &TRdImageButton::OnDragOver),
    Prop(u"OnStartDock", &TRdImageButton::OnStartDock, &TRdImageButton::OnStartDock),
    Prop(u"OnStartDrag", &TRdImageButton::OnStartDrag, &TRdImageButton::OnStartDrag),
    Prop(u"OnEndDock", &TRdImageButton::OnEndDock, &TRdImageButton::OnEndDock),
    Prop(u"OnEndDrag", &TRdImageButton::OnEndDrag, &TRdImageButton::OnEndDrag),
    Prop(u"AutoAlign", &TRdImageButton::AutoAlign),
    Prop(u"AllSkin", &TRdImageButton::AllSkin, &TRdImageButton::SetAllSkin),
    Prop(u"Caption", [](const TRdImageButton& b) { return b.Caption(); }, &TRdImageButton::SetCaption),
    ValueProp(u"FontHoverColor", RD_BUTTON_FIELD(font_colors_.hover), TAfter::kNothing)
        .Type(ColorTypeInfo()).Default(kColorNotSet),
    ValueProp(u"FontDownColor", RD_BUTTON_FIELD(font_colors_.down), TAfter::kNothing)
        .Type(ColorTypeInfo()).Default(kColorNotSet),
    ValueProp(u"FontSelectedColor", RD_BUTTON_FIELD(font_colors_.selected), TAfter::kRepaint)
        .Type(ColorTypeInfo()).Default(kColorNotSet),
    Prop(u"FontCheckedColor", [](const TRdImageButton& b) { return b.font_colors_.checked; },
         [](TRdImageButton& b, TColor v) {
           // A checked-colour change repaints only while the button is checked, because only then
           // is that colour in use.
           if (v == b.font_colors_.checked) return;
           b.font_colors_.checked = v;
           if (b.Checked()) b.Invalidate();
         }).Type(ColorTypeInfo()).Default(kColorNotSet),
    ValueProp(u"FontDisabledColor", RD_BUTTON_FIELD(font_colors_.disabled), TAfter::kRepaint)
        .Type(ColorTypeInfo()).Default(static_cast<TColor>(0xFF000015)),
    PictureProp(u"ImageNormal", kImageNormal), PictureProp(u"ImageDown", kImageDown),
    PictureProp(u"ImageOver", kImageOver), PictureProp(u"ImageSelected", kImageSelected),
    PictureProp(u"ImageDisabled", kImageDisabled), PictureProp(u"ImageRange", kImageRange),
    Prop(u"ImageOption", [](const TRdImageButton& b) { return b.ImageOption(); }, &TRdImageButton::SetImageOption),
    Prop(u"Expand", &TRdImageButton::Expand, &TRdImageButton::SetExpand).Default(false),
    PictureProp(u"ExpandImage", kExpandImage), PictureProp(u"UpNormalIcon", kUpNormalIcon),
    PictureProp(u"UpDownIcon", kUpDownIcon), PictureProp(u"UpHoverIcon", kUpHoverIcon),
    PictureProp(u"UpDisableIcon", kUpDisableIcon), PictureProp(u"UpSelectedIcon", kUpSelectedIcon),
    PictureProp(u"DnNormalIcon", kDnNormalIcon), PictureProp(u"DnDownIcon", kDnDownIcon),
    PictureProp(u"DnHoverIcon", kDnHoverIcon), PictureProp(u"DnDisableIcon", kDnDisableIcon),
    PictureProp(u"DnSelectedIcon", kDnSelectedIcon),
    ValueProp(u"IconVisible", RD_BUTTON_FIELD(icon_layout_.visible), TAfter::kLayoutRepaint).Default(true),
    ValueProp(u"IconAlign", RD_BUTTON_FIELD(icon_layout_.align), TAfter::kLayoutRepaintIfIcon)
        .Default(taRightJustify),
    ValueProp(u"IconAlignY", RD_BUTTON_FIELD(icon_layout_.align_y), TAfter::kLayoutRepaintIfIcon)
        .Default(taVerticalCenter),
    ValueProp(u"IconAlignByText", RD_BUTTON_FIELD(icon_layout_.align_by_text), TAfter::kLayoutRepaintIfIcon)
        .Default(false),
    ValueProp(u"IconAlignYByText", RD_BUTTON_FIELD(icon_layout_.align_y_by_text), TAfter::kLayoutRepaintIfIcon)
        .Default(false),
    ValueProp(u"IconOffset", RD_BUTTON_FIELD(icon_layout_.offset), TAfter::kLayoutRepaintIfIcon).Default(10),
    ValueProp(u"IconOffsetY", RD_BUTTON_FIELD(icon_layout_.offset_y), TAfter::kLayoutRepaintIfIcon).Default(0),
    Prop(u"IconOnClick", &TRdImageButton::IconOnClick, &TRdImageButton::IconOnClick),
    ValueProp(u"IconCursor", RD_BUTTON_FIELD(icon_cursor_), TAfter::kNothing).Type(CursorTypeInfo()).Default(0),
    ValueProp(u"IconLockBySelected", RD_BUTTON_FIELD(icon_lock_by_selected_), TAfter::kNothing).Default(true),
    ValueProp(u"IconFullClick", RD_BUTTON_FIELD(icon_full_click_), TAfter::kNothing).Default(false),
    ValueProp(u"IconHint", RD_BUTTON_FIELD(icon_hint_), TAfter::kNothing),
    Prop(u"ShowCheckBox", &TRdImageButton::ShowCheckBox, &TRdImageButton::SetShowCheckBox).Default(false),
    Prop(u"Checked", &TRdImageButton::Checked, &TRdImageButton::SetChecked).Default(false),
    Prop(u"CheckState", &TRdImageButton::CheckState, &TRdImageButton::SetCheckState)
        .Stored([](const TRdImageButton& b) { return b.CheckState() == cbGrayed; }),
    PictureProp(u"CheckBoxNormalImage", kCheckBoxNormalImage),
    PictureProp(u"CheckBoxUnCheckedHoverImage", kCheckBoxUnCheckedHoverImage),
    PictureProp(u"CheckBoxGrayedImage", kCheckBoxGrayedImage),
    PictureProp(u"CheckBoxCheckedImage", kCheckBoxCheckedImage),
    PictureProp(u"CheckBoxCheckedHoverImage", kCheckBoxCheckedHoverImage),
    PictureProp(u"CheckBoxCheckedGrayedImage", kCheckBoxCheckedGrayedImage),
    PictureProp(u"CheckBoxHalfCheckedImage", kCheckBoxHalfCheckedImage),
    PictureProp(u"CheckBoxHalfCheckedHoverImage", kCheckBoxHalfCheckedHoverImage),
    PictureProp(u"CheckBoxHalfCheckedGrayedImage", kCheckBoxHalfCheckedGrayedImage),
    ValueProp(u"CheckBoxFullClick", RD_BUTTON_FIELD(check_box_full_click_), TAfter::kRepaintIfCheckBox)
        .Default(true),
    ValueProp(u"CheckBoxAlignX", RD_BUTTON_FIELD(check_box_layout_.align_x), TAfter::kLayoutRepaintIfCheckBox)
        .Default(taLeftJustify),
    ValueProp(u"CheckBoxAlignXByText", RD_BUTTON_FIELD(check_box_layout_.align_x_by_text),
              TAfter::kLayoutRepaintIfCheckBox)
        .Default(false),
    ValueProp(u"CheckBoxAlignY", RD_BUTTON_FIELD(check_box_layout_.align_y), TAfter::kLayoutRepaintIfCheckBox)
        .Default(taVerticalCenter),
    ValueProp(u"CheckBoxAlignYByFont", RD_BUTTON_FIELD(check_box_layout_.align_y_by_font),
              TAfter::kLayoutRepaintIfCheckBox)
        .Default(false),
    ValueProp(u"CheckBoxAlignYByFontLine", RD_BUTTON_FIELD(check_box_layout_.align_y_by_font_line),
              TAfter::kLayoutRepaintIfCheckBox)
        .Default(tlBottom),
    ValueProp(u"CheckBoxOffset", RD_BUTTON_FIELD(check_box_layout_.offset), TAfter::kLayoutRepaintIfCheckBox)
        .Default(10),
    ValueProp(u"CheckBoxOffsetY", RD_BUTTON_FIELD(check_box_layout_.offset_y), TAfter::kLayoutRepaintIfCheckBox)
        .Default(0),
    ValueProp(u"CheckBoxCursor", RD_BUTTON_FIELD(check_box_cursor_), TAfter::kNothing)
        .Type(CursorTypeInfo()).Default(0),
    ValueProp(u"CheckBoxHint", RD_BUTTON_FIELD(check_box_hint_), TAfter::kNothing),
    Prop(u"CheckBoxBeforeClick", &TRdImageButton::CheckBoxBeforeClick, &TRdImageButton::CheckBoxBeforeClick),
    Prop(u"CheckBoxOnClick", &TRdImageButton::CheckBoxOnClick, &TRdImageButton::CheckBoxOnClick),
    ValueProp(u"ButtonCaptionAlignment", RD_BUTTON_FIELD(caption_settings_.alignment), TAfter::kLayoutRepaint)
        .Default(taCenter),
    ValueProp(u"TextAlignY", RD_BUTTON_FIELD(caption_settings_.align_y), TAfter::kLayoutRepaint)
        .Default(taVerticalCenter),
    ValueProp(u"TextOffset", RD_BUTTON_FIELD(caption_settings_.text_offset), TAfter::kLayoutRepaint).Default(20),
    ValueProp(u"TextTopOffset", RD_BUTTON_FIELD(caption_settings_.top_offset), TAfter::kLayoutRepaint).Default(0),
    ValueProp(u"TextLeftMargin", RD_BUTTON_FIELD(caption_settings_.left_margin), TAfter::kLayoutRepaint).Default(0),
    ValueProp(u"TextRightMargin", RD_BUTTON_FIELD(caption_settings_.right_margin), TAfter::kLayoutRepaint)
        .Default(0),
    ValueProp(u"TextTopMargin", RD_BUTTON_FIELD(caption_settings_.top_margin), TAfter::kLayoutRepaint).Default(0),
    ValueProp(u"TextBottomMargin", RD_BUTTON_FIELD(caption_settings_.bottom_margin), TAfter::kLayoutRepaint)
        .Default(0),
    ValueProp(u"TextMaxLine", RD_BUTTON_FIELD(caption_settings_.max_lines), TAfter::kLayoutRepaint).Default(0),
    ValueProp(u"TextWarpAlign", RD_BUTTON_FIELD(caption_settings_.wrap_align), TAfter::kLayoutRepaint)
        .Default(taLeftJustify),
    ValueProp(u"WordWrap", RD_BUTTON_FIELD(caption_settings_.word_wrap), TAfter::kLayoutRepaint).Default(false),
    ValueProp(u"ShowAccelChar", RD_BUTTON_FIELD(caption_settings_.show_accel_char), TAfter::kLayoutRepaint)
        .Default(false),
    ValueProp(u"EllipsisByHeight", RD_BUTTON_FIELD(caption_settings_.ellipsis_by_height), TAfter::kRepaint)
        .Default(true),
    ValueProp(u"AutoHideText", RD_BUTTON_FIELD(caption_settings_.auto_hide), TAfter::kRepaint).Default(false),
    ValueProp(u"AutoSizeByText", RD_BUTTON_FIELD(auto_size_by_text_), TAfter::kLayout).Default(false),
    Prop(u"AutoShowHint", [](const TRdImageButton& b) { return b.auto_show_hint_; },
         [](TRdImageButton& b, bool v) {
           // Any change of the flag turns ShowHint on, whichever value is set.
           if (v == b.auto_show_hint_) return;
           b.auto_show_hint_ = v;
           b.SetShowHint(true);
         }).Default(false),
    ValueProp(u"HoverEffect", RD_BUTTON_FIELD(hover_effect_), TAfter::kNothing).Default(ibeNone),
    ValueProp(u"SubCaption", RD_BUTTON_FIELD(sub_caption_), TAfter::kRepaint),
    ValueProp(u"SubCaptionData", RD_BUTTON_FIELD(sub_caption_data_), TAfter::kRepaint),
    ValueProp(u"SubCaptionOffset", RD_BUTTON_FIELD(sub_caption_offset_), TAfter::kRepaint).Default(50),
    Prop(u"SubCaptionFont", [](const TRdImageButton& b) { return b.sub_caption_font_.get(); },
         [](TRdImageButton& b, TRdFont* f) {
           // The incoming font is copied into the font the button owns, and the pointer the getter
           // returns stays the same.
           b.sub_caption_font_->Assign(f);
           b.Invalidate();
         }).Stored(false),
    Prop(u"SubCaptionDataFont", [](const TRdImageButton& b) { return b.sub_caption_data_font_.get(); },
         [](TRdImageButton& b, TRdFont* f) {
           b.sub_caption_data_font_->Assign(f);
           b.Invalidate();
         }).Stored(false),
    Prop(u"FoundTextEllipsis", &TRdImageButton::FoundTextEllipsis).Stored(false),
    Prop(u"FoundTextWordBreak", &TRdImageButton::FoundTextWordBreak).Stored(false),
    Prop(u"FoundTextDrawLine", &TRdImageButton::FoundTextDrawLine).Stored(false),
    Prop(u"OnCheckedChanged", &TRdImageButton::OnCheckedChanged, &TRdImageButton::OnCheckedChanged),
    Prop(u"OnCaptionChanged", &TRdImageButton::OnCaptionChanged, &TRdImageButton::OnCaptionChanged),
    Prop(u"OnPaintImage", &TRdImageButton::OnPaintImage, &TRdImageButton::OnPaintImage),
    Prop(u"OnPaintEnd", &TRdImageButton::OnPaintEnd, &TRdImageButton::OnPaintEnd),
    Prop(u"OnShowHint", &TRdImageButton::OnShowHint, &TRdImageButton::OnShowHint))

#undef RD_BUTTON_FIELD

void RegisterImageButtonClass() { RegisterClasses({&TRdImageButton::StaticClass()}); }

TRdImageButton::TRdImageButton(TComponent* owner) : TRdGraphicControl(owner) {
  // The previous handler is kept so that ConstraintsChanged can chain to it and the destructor can
  // put it back.
  saved_constraints_change_ = Constraints()->OnChange;
  Constraints()->OnChange = TNotifyEvent::Bind<&TRdImageButton::ConstraintsChanged>(this);
  // csSetCaption is removed, so a new name does not set the caption by itself; SetName decides
  // when the caption follows the name.
  SetControlStyle(ControlStyle() + TControlStyle{csCaptureMouse} - TControlStyle{csSetCaption});
  for (size_t i = 0; i < pictures_.size(); ++i) {
    pictures_[i] = std::make_unique<TPicture>();
    TNotifyEvent handler;
    // kImageRange is tested first, so it gets NothingChanged whatever its place in the role order.
    // The other roles are split by order: up to kImageDisabled go to PictureChanged, then up to
    // the check box images go to IconPictureChanged, and the rest go to CheckBoxPictureChanged.
    if (i == kImageRange) {
      handler = TNotifyEvent::Bind<&TRdImageButton::NothingChanged>(this);
    } else if (i <= kImageDisabled) {
      handler = TNotifyEvent::Bind<&TRdImageButton::PictureChanged>(this);
    } else if (i < kCheckBoxNormalImage) {
      handler = TNotifyEvent::Bind<&TRdImageButton::IconPictureChanged>(this);
    } else {
      handler = TNotifyEvent::Bind<&TRdImageButton::CheckBoxPictureChanged>(this);
    }
    pictures_[i]->OnChange = handler;
  }
  sub_caption_font_ = std::make_unique<TRdFont>();
  sub_caption_data_font_ = std::make_unique<TRdFont>();
  image_option_ = std::make_unique<TDesignRect>();
  // Design-rect changes share PictureChanged, which tells them apart by the sender.
  image_option_->OnChange = TNotifyEvent::Bind<&TRdImageButton::PictureChanged>(this);
  // An empty mask at start counts as a hit everywhere in MaskHitTest until UpdateRangeMask builds
  // one.
  range_mask_.reset(new TPngImage());
  // The timer is owned through the component owner and stays off until a fade starts, ticking
  // every 10 ms once enabled.
  fade_timer_ = new TRdTimer(this);
  fade_timer_->SetEnabled(false);
  fade_timer_->SetInterval(10);
  fade_timer_->SetOnTimer(TNotifyEvent::Bind<&TRdImageButton::FadeTick>(this));
}

TRdImageButton::~TRdImageButton() {
  fade_timer_->SetEnabled(false);
  // Restoring the saved handler stops the constraints object from calling back into this button
  // after it is gone.
  Constraints()->OnChange = saved_constraints_change_;
}

bool TRdImageButton::LoadingOrReading() const {
  return ComponentState().Contains(csLoading) || ComponentState().Contains(csReading);
}

void TRdImageButton::SetPicture(TPictureRole role, const TPicture* value) {
  // Assign fires the picture's OnChange, which reaches the handler the constructor chose for this
  // role.
  if (value) pictures_[role]->Assign(value);
}

void TRdImageButton::SetImageOption(const TDesignRect* value) { image_option_->Assign(value); }

void TRdImageButton::SetCaption(const String& value) {
  if (value == caption_) return;
  caption_ = value;
  // The layout runs before OnCaptionChanged, so a handler already sees the new found_ values.
  UpdateLayout();
  OnCaptionChanged(this);
  Invalidate();
}

void TRdImageButton::SetExpand(bool value) { ChangeValue(expand_, value, TAfter::kRepaint); }

void TRdImageButton::SetShowCheckBox(bool value) { ChangeValue(show_check_box_, value, TAfter::kLayoutRepaint); }

void TRdImageButton::SetCheckState(TCheckBoxState value) {
  if (value == check_state_) return;
  check_state_ = value;
  // The event fires on any change of state, but the control repaints only while the box is shown.
  OnCheckedChanged(this);
  if (show_check_box_) Invalidate();
}

void TRdImageButton::SetButtonState(TButtonState value) {
  const TButtonState old = state_;
  state_ = value;
  // The icon follows selection only when both icon_lock_by_selected_ and icon_full_click_ are set.
  // Entering selected sets iisSelected unless the icon is disabled. Going from selected back to
  // normal restores iisNormal only if the icon is still selected.
  if (value == ibsSelected && icon_lock_by_selected_ && icon_full_click_ && icon_state_ != iisDisabled) {
    SetIconState(iisSelected);
  } else if (value == ibsNormal && old == ibsSelected && icon_lock_by_selected_ && icon_full_click_ &&
             icon_state_ == iisSelected) {
    SetIconState(iisNormal);
  }
  if (value != old) Invalidate();
}

void TRdImageButton::SetIconState(TIconState value) {
  if (value == icon_state_) return;
  // The control repaints only when the visible graphic really changes. If both states fall back to
  // the same normal icon, nothing is redrawn; a missing graphic on either side also skips the
  // repaint.
  TGraphic* before = icon_layout_.visible ? IconForState()->Graphic() : nullptr;
  icon_state_ = value;
  TGraphic* after = icon_layout_.visible ? IconForState()->Graphic() : nullptr;
  if (before && after && before != after) Invalidate();
}

void TRdImageButton::SetHover(bool value) {
  if (value == hover_) return;
  hover_ = value;
  // Hover repaints only when it can change the look: the control is disabled, an over picture
  // exists, or a hover font colour is set.
  if (!Enabled() || Picture(kImageOver)->Graphic() || font_colors_.hover != kColorNotSet) Invalidate();
}

void TRdImageButton::PictureChanged(TObject* sender) {
  TPicture* normal = Picture(kImageNormal);
  if (sender == image_option_.get() && image_option_->SettingNotEmpty()) {
    // The margins are a third of the normal picture. For example, 90×60 gives x = 30 and y = 20,
    // so SetMargins(30, 20, 20, 30).
    const int32_t x = normal->Width() / 3;
    const int32_t y = normal->Height() / 3;
    image_option_->SetMargins(x, y, y, x);
  } else {
    // PNG copies of the normal and over pictures, made once per change, so
    // that the fade and the paint draw engine pictures (an RDG picture is
    // drawn through its own).
    auto refresh_copy = [&](TPictureRole role, TPngImagePtr& copy) {
      if (sender != Picture(role)) return;
      TGraphic* graphic = Picture(role)->Graphic();
      if (!graphic || graphic->Is<TRdgImage>()) {
        copy.reset();
        return;
      }
      if (!copy) copy.reset(new TPngImage());
      copy->Assign(graphic);
    };
    refresh_copy(kImageNormal, normal_copy_);
    refresh_copy(kImageOver, over_copy_);
    if (AutoSize() && normal->Width() > 0 && normal->Height() > 0) {
      const TAnchors a = Anchors();
      // An edge is kept only when the button is anchored to that side and not to the opposite one.
      AutoSizeToPicture(a.Contains(akRight) && !a.Contains(akLeft), a.Contains(akBottom) && !a.Contains(akTop));
    }
  }
  if (LoadingOrReading()) return;
  // A new disabled picture is not visible while the control is enabled, so no repaint is needed.
  if (sender == Picture(kImageDisabled) && Enabled()) return;
  Invalidate();
}

void TRdImageButton::IconPictureChanged(TObject* sender) {
  // The expand image matters only while expand_ is set; every other icon matters only while icons
  // are visible.
  const bool acts = sender == Picture(kExpandImage) ? expand_ : icon_layout_.visible;
  if (!acts) return;
  UpdateLayout();
  Invalidate();
}

void TRdImageButton::CheckBoxPictureChanged(TObject*) {
  if (!show_check_box_) return;
  UpdateLayout();
  Invalidate();
}

// Constraints keep the edge that a right-aligned caption or a bottom-aligned
// text is anchored to, then the caption is measured again.
void TRdImageButton::ConstraintsChanged(TObject* sender) {
  // The edges are recorded before the chained handler may resize the button. That handler runs
  // under measuring_, so any layout it triggers is skipped; the single UpdateLayout below then
  // does the work.
  const int32_t right = Left() + Width();
  const int32_t bottom = Top() + Height();
  {
    TScopedFlag measuring(measuring_);
    saved_constraints_change_(sender);
  }
  if (caption_settings_.alignment == taRightJustify) SetLeft(right - Width());
  if (caption_settings_.align_y == taAlignBottom) SetTop(bottom - Height());
  UpdateLayout();
}

void TRdImageButton::AutoSizeToPicture(bool keep_right, bool keep_bottom) {
  const int32_t w = Picture(kImageNormal)->Width();
  const int32_t h = Picture(kImageNormal)->Height();
  // For example, Left 100, Width 80 and a picture 120 wide with keep_right gives left = 100 + 80 −
  // 120 = 60, so the right edge stays at 180.
  const int32_t left = keep_right ? Left() + Width() - w : Left();
  const int32_t top = keep_bottom ? Top() + Height() - h : Top();
  SetBounds(left, top, w, h);
}

void TRdImageButton::UpdateLayout() {
  // The measuring_ check stops layout from re-entering itself through the resizes it causes.
  // Layout skipped during loading runs once from Loaded.
  if (measuring_ || ComponentState().Contains(csDestroying) || LoadingOrReading()) return;
  MeasuringPass(true);
}

void TRdImageButton::MeasuringPass(bool auto_size) {
  // The DC is a memory DC compatible with the screen. TDcOwner deletes it on every exit, and it is
  // declared before the canvas, so it is destroyed after the canvas.
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return;
  struct TDcOwner {
    HDC dc;
    ~TDcOwner() { DeleteDC(dc); }
  } owner{dc};
  TCanvas canvas;
  canvas.SetHandle(dc);
  canvas.SetFont(Font());
  TScopedFlag measuring(measuring_);
  // Resize passes false, so a layout started by a resize does not size the button again.
  if (auto_size) {
    const TAnchors a = Anchors();
    if (auto_size_by_text_) {
      AutoSizeToText(canvas);
    } else if (AutoSize() && Picture(kImageNormal)->Width() > 0 && Picture(kImageNormal)->Height() > 0) {
      AutoSizeToPicture(caption_settings_.alignment == taRightJustify || (a.Contains(akRight) && !a.Contains(akLeft)),
                        caption_settings_.align_y == taAlignBottom || (a.Contains(akBottom) && !a.Contains(akTop)));
    }
  }
  LayOutAndDrawCaption(canvas);
  // The handle is detached before the canvas is destroyed, so the canvas no longer refers to the
  // DC that owner deletes.
  canvas.SetHandle(nullptr);
}

void TRdImageButton::AutoSizeToText(TCanvas& canvas) {
  const TAnchors a = Anchors();
  const bool keep_right = caption_settings_.alignment == taRightJustify || (a.Contains(akRight) && !a.Contains(akLeft));
  const bool keep_bottom = caption_settings_.align_y == taAlignBottom || (a.Contains(akBottom) && !a.Contains(akTop));
  const int32_t right = Left() + Width();
  const int32_t bottom = Top() + Height();
  const int32_t max_width = Constraints()->MaxWidth();
  // The width is first set to MaxWidth, keeping the right edge when needed, so the text is
  // measured against the widest allowed box before the button shrinks to fit it.
  if (max_width != 0) {
    if (keep_right) {
      SetBounds(right - max_width, Top(), max_width, Height());
    } else {
      SetWidth(max_width);
    }
  }
  const TRect client = ClientRect();
  TRect box = client;
  TCanvasTextDevice device(canvas);
  TLineHeight lh(device);
  TPicture* icon = icon_layout_.visible ? IconForState() : nullptr;
  const TRect icon_rect =
      icon ? GetIconPlacement(icon_layout_, client, found_.text_rect, icon->Width(), icon->Height(), true) : TRect{};
  TRect t = CalcTextRect(device, EffectiveCaptionSettings(), caption_, box, true, lh, icon_rect).text_rect;
  // Whatever the box ends short of the client's right edge is added to the text's right. For
  // example, a client right of 200 and a box right of 180 adds 20.
  t.Right += client.Right - box.Right;
  int32_t extra = 0;
  if (show_check_box_) {
    TPicture* box_picture = Picture(kCheckBoxNormalImage);
    t.Bottom = std::max(box_picture->Height() + check_box_layout_.offset_y, t.Bottom);
    extra = box_picture->Width() + check_box_layout_.offset;
    const TAlignment caption = caption_settings_.alignment;
    const TAlignment side = check_box_layout_.align_x;
    // A box placed by the text on the opposite side from the caption needs its width added to the
    // text's right edge.
    if (check_box_layout_.align_x_by_text && ((side == taLeftJustify && caption == taRightJustify) ||
                                              (side == taRightJustify && caption == taLeftJustify))) {
      t.Right += extra;
    }
  }
  if (icon && icon->Width() > 0) {
    // Centred icons need the offset above and below. For example, a 16-pixel icon with offset_y 4
    // needs 24 when centred and 20 otherwise.
    const int32_t needed = icon->Height() + (icon_layout_.align_y == taVerticalCenter ? 2 : 1) * icon_layout_.offset_y;
    t.Bottom = std::max(needed, t.Bottom);
    extra = std::max(icon->Width() + icon_layout_.offset, extra);
  }
  const int32_t new_width = std::max(extra, t.Right);
  const int32_t new_height = t.Bottom;
  int32_t left = Left(), top = Top(), width = Width(), height = Height();
  const TAlign align = Align();
  // An align of alLeft or alRight sets the height from outside, so only the width changes; alTop
  // and alBottom change only the height; alNone changes both.
  if (align == alNone || align == alLeft || align == alRight) {
    // A right-aligned caption keeps its right edge. For example, width 100 growing to 140 moves
    // left by −40.
    if (caption_settings_.alignment == taRightJustify) left += width - new_width;
    width = new_width;
  }
  if (align == alNone || align == alTop || align == alBottom) {
    if (keep_bottom) top -= new_height - height;
    height = new_height;
  }
  // A kept edge overrides the shifts above, so the edge recorded before any resizing stays where
  // it was.
  if (keep_right) left = right - width;
  if (keep_bottom) top = bottom - height;
  SetBounds(left, top, width, height);
}

TRect TRdImageButton::GetIconRect() {
  // Unlike LayOutAndDrawCaption, this does not check icon visibility.
  TPicture* icon = IconForState();
  return GetIconPlacement(icon_layout_, ClientRect(), found_.text_rect, icon->Width(), icon->Height(), false);
}

TRect TRdImageButton::GetCheckBoxRect() {
  if (!show_check_box_) return TRect{};
  // Invalidate sets the rect to −1 on every side. It is then computed here from the normal check
  // box picture, while Paint stores one sized from the picture it actually draws.
  if (check_box_rect_ == TRect{-1, -1, -1, -1}) {
    TPicture* box = Picture(kCheckBoxNormalImage);
    check_box_rect_ = GetCheckBoxPlacement(check_box_layout_, ClientRect(), found_.text_rect, box->Width(),
                                           box->Height(), FontLinesOfFont());
  }
  return check_box_rect_;
}

bool TRdImageButton::MaskHitTest(int32_t x, int32_t y) {
  auto* range = dynamic_cast<TRdGraphic*>(Picture(kImageRange)->Graphic());
  // A range picture that is missing, empty or not a TRdGraphic makes the whole button hit.
  if (!range || range->Empty()) return true;
  TRdGraphic* tested = range;
  // With a design rect in use the range picture is scaled at paint time, so the mask built at
  // client size is tested instead.
  if (!image_option_->GetEmpty()) {
    // No mask could be made for this size: the whole button hits.
    if (range_mask_->Empty()) return true;
    tested = range_mask_.get();
  }
  if (x < 0 || y < 0 || x >= tested->Width() || y >= tested->Height()) return false;
  const std::optional<uint8_t> alpha = tested->GetPixelAlpha(x, y);
  // A fully transparent pixel is a miss. Otherwise any non-black colour in the low 24 bits is a
  // hit.
  if (alpha && *alpha == 0) return false;
  return (tested->GetPixel(x, y) & 0xFFFFFF) != 0;
}

bool TRdImageButton::FadeAllowed() const {
  auto has = [](const TPicture* p) { return p->Graphic() && !p->Graphic()->Empty(); };
  // Fading needs both the normal and the over pictures to have content. It is also refused while
  // disabled, with a check box, while expanded or during measuring.
  return Enabled() && hover_effect_ != ibeNone && !show_check_box_ && !measuring_ && !expand_ &&
         has(Picture(kImageNormal)) && has(Picture(kImageOver));
}

void TRdImageButton::FadeTick(TObject*) {
  // NextFadeStep is told whether the button is held down under the cursor. When the fade is done,
  // the timer stops and the direction returns to 0, so Paint draws the static background again.
  const TFadeTick tick = NextFadeStep(fade_step_, state_ == ibsDown && hover_);
  fade_step_ = tick.step;
  if (tick.done) {
    fade_timer_->SetEnabled(false);
    fade_direction_ = 0;
  }
  Invalidate();
}

void TRdImageButton::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case kFontOverrideMessage:
      // The record is a pointer into this process: a message sent from
      // another thread (or process) carries none that may be read.
      if (message.LParam && !InSendMessage()) {
        auto& record = *reinterpret_cast<TFontOverride*>(message.LParam);
        sub_caption_font_->ApplyFontOverride(record);
        sub_caption_data_font_->ApplyFontOverride(record);
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
      // The position is recorded, and the message still goes on to the base class.
      last_mouse_ = MouseMessagePos(*this, message);
      break;
    case CM_HINTSHOW:
      CMHintShow(message);
      // The hint message is handled here and is not passed to the base class.
      return;
    default:
      break;
  }
  TRdGraphicControl::Dispatch(message);
}

void TRdImageButton::Loaded() {
  TRdGraphicControl::Loaded();
  UpdateLayout();
}

void TRdImageButton::SetName(const String& name) {
  const TComponent* owner = Owner();
  const auto* owner_control = dynamic_cast<const TControl*>(owner);
  // The caption follows the name only when it equalled the old name and neither this control nor
  // an owning control is loading. The test runs before the base SetName because Name() changes
  // there.
  const bool follow = !ControlStyle().Contains(csSetCaption) && !ComponentState().Contains(csLoading) &&
                      Name() == caption_ &&
                      (!owner_control || !owner_control->ComponentState().Contains(csLoading));
  TRdGraphicControl::SetName(name);
  if (follow) SetCaption(name);
}

void TRdImageButton::Invalidate() {
  // The −1 sentinel makes GetCheckBoxRect recompute the rect until Paint stores a new one.
  check_box_rect_ = TRect{-1, -1, -1, -1};
  TRdGraphicControl::Invalidate();
}

void TRdImageButton::AdjustSize() {
  TRdGraphicControl::AdjustSize();
  // Auto-sizing is redone after the base class adjusts the size, but not inside a measuring pass
  // or during loading.
  if ((auto_size_by_text_ || AutoSize()) && !measuring_ && !LoadingOrReading()) UpdateLayout();
}

void TRdImageButton::Resize() {
  if (ComponentState().Contains(csDestroying)) return;
  // The caption is laid out again for the new client size without changing the size, which avoids
  // resizing from inside a resize.
  if (!LoadingOrReading() && !measuring_) MeasuringPass(false);
  TRdGraphicControl::Resize();
}

void TRdImageButton::CMHitTest(TMessage& message) {
  TRdGraphicControl::CMHitTest(message);
  // A point the base class already rejected stays rejected; only its hits are narrowed further by
  // the client rect and the mask.
  if (message.Result == 0) return;
  // The halves are signed: a point left of or above the button is no hit.
  const TPoint p = PointFromLParam(message.LParam);
  if (!ClientRect().Contains(p) || !MaskHitTest(p.X, p.Y)) message.Result = 0;
}

void TRdImageButton::CMFontChanged(TMessage& message) {
  TRdGraphicControl::CMFontChanged(message);
  UpdateLayout();
}

void TRdImageButton::CMTextChanged(TMessage& message) {
  TRdGraphicControl::CMTextChanged(message);
  // SetCaption ignores an equal value, so echoed text changes cause no extra layout.
  SetCaption(GetText());
}

void TRdImageButton::CMEnabledChanged(TMessage& message) {
  // Disabling saves the current state before setting ibsDisabled, and enabling restores that
  // state, so a selected button comes back selected.
  if (Enabled()) {
    SetButtonState(state_before_disable_);
  } else {
    state_before_disable_ = state_;
    SetButtonState(ibsDisabled);
  }
  TRdGraphicControl::CMEnabledChanged(message);
}
