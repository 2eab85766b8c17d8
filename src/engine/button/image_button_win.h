#pragma once
// TRdImageButton: a windowless button drawn from pictures. One background
// picture per state (normal, down, over, disabled, selected; an expanded
// one), optional icons in two sets (Up while expanded, Dn otherwise), an
// optional three-state check box with nine pictures, a hover cross-fade and
// a multi-line caption laid out by caption_layout.h.
//
//   auto* badge = new TRdImageButton(form);
//   badge->SetParent(form);
//   badge->SetBounds(12, 25, 30, 30);
//   badge->Picture(TRdImageButton::kImageNormal)->LoadFromFile(u"badge.png");
//   badge->SetCaption(u"1");
//
// The pictures are owned by the button: setting one copies the given
// picture. The caption is the button's own (the framework's Text follows
// into it, not the other way round). Layout results (FoundText...) are
// those of the last paint or measuring pass. SubCaption and its data and
// fonts are stored and streamed but not drawn.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/button/button_paint_rules.h"
#include "engine/button/caption_layout.h"
#include "engine/image/picture/png_image_win.h"
#include "engine/style/controls/graphic_control_win.h"
#include "vcl/application.h"
#include "vcl/picture.h"
#include "vcl/std_controls.h"

class TDesignRect;
class TRdTimer;

class TRdImageButton : public TRdGraphicControl {
  RD_CLASS(TRdImageButton, TRdGraphicControl)
  explicit TRdImageButton(TComponent* owner);
  ~TRdImageButton() override;

  // The owned pictures, by role.
  enum TPictureRole : uint8_t {
    kImageNormal, kImageDown, kImageOver, kImageSelected, kImageDisabled, kImageRange, kExpandImage,
    // Icons: the Up set (used while expanded), then the Dn set, each in
    // icon-state order (normal, down, hover, disable, selected).
    kUpNormalIcon, kUpDownIcon, kUpHoverIcon, kUpDisableIcon, kUpSelectedIcon,
    kDnNormalIcon, kDnDownIcon, kDnHoverIcon, kDnDisableIcon, kDnSelectedIcon,
    // Check box: (normal, hover, grayed) for unchecked, checked, half checked.
    kCheckBoxNormalImage, kCheckBoxUnCheckedHoverImage, kCheckBoxGrayedImage,
    kCheckBoxCheckedImage, kCheckBoxCheckedHoverImage, kCheckBoxCheckedGrayedImage,
    kCheckBoxHalfCheckedImage, kCheckBoxHalfCheckedHoverImage, kCheckBoxHalfCheckedGrayedImage,
    kPictureCount
  };
  TPicture* Picture(TPictureRole role) const { return pictures_[role].get(); }
  // Copies `value` (nothing for nullptr).
  void SetPicture(TPictureRole role, const TPicture* value);
  TDesignRect* ImageOption() const { return image_option_.get(); }
  void SetImageOption(const TDesignRect* value);

  const String& Caption() const { return caption_; }
  // When different: stores, lays out, fires OnCaptionChanged and repaints.
  void SetCaption(const String& value);

  const TCaptionSettings& CaptionSettings() const { return caption_settings_; }
  const TIconLayout& IconLayout() const { return icon_layout_; }
  const TCheckBoxLayout& CheckBoxLayout() const { return check_box_layout_; }
  const TFontStateColors& FontColors() const { return font_colors_; }

  TButtonState ButtonState() const { return state_; }
  void SetButtonState(TButtonState value);
  TIconState IconState() const { return icon_state_; }
  void SetIconState(TIconState value);
  bool Hover() const { return hover_; }
  void SetHover(bool value);
  bool Expand() const { return expand_; }
  void SetExpand(bool value);
  bool ShowCheckBox() const { return show_check_box_; }
  void SetShowCheckBox(bool value);
  TCheckBoxState CheckState() const { return check_state_; }
  void SetCheckState(TCheckBoxState value);
  bool Checked() const { return check_state_ == cbChecked; }
  void SetChecked(bool value) { SetCheckState(value ? cbChecked : cbUnchecked); }
  TAniEffect HoverEffect() const { return hover_effect_; }

  // Results of the last layout.
  bool FoundTextEllipsis() const { return found_.ellipsis; }
  bool FoundTextWordBreak() const { return found_.word_break; }
  int32_t FoundTextDrawLine() const { return found_.draw_lines; }
  TRect TextRect() const { return found_.text_rect; }

  // The cross-fade's progress (0, or 90 ... 210) and direction (0 none,
  // 1 towards the over picture, 2 back).
  uint8_t FadeStep() const { return fade_step_; }
  uint8_t FadeDirection() const { return fade_direction_; }
  // Whether a hover fade may run now.
  bool FadeAllowed() const;
  // One tick of the fade timer (every 10 ms while a fade runs).
  void FadeTick(TObject* sender);

  // Measures the caption again (auto size by picture or by text first) in
  // a memory DC, so that the FoundText results and TextRect are current.
  void UpdateLayout();
  // The icon's and the check box's rectangles as hit tests use them.
  TRect GetIconRect();
  TRect GetCheckBoxRect();
  // Whether the point lies on the visible icon.
  bool IconHitTest(int32_t x, int32_t y);
  // Follows the mouse over the check box (its hover picture) and, unless
  // `hover_only`, toggles CheckState for a press that reaches it (the box
  // itself, or anywhere but the icon with CheckBoxFullClick). True when the
  // point is inside the box.
  bool CheckBoxMouseTest(int32_t x, int32_t y, bool hover_only);
  bool OverCheckBox() const { return over_check_box_; }
  bool CheckBoxHot() const { return check_box_hot_; }
  bool OverIcon() const { return over_icon_; }
  // False where ImageRange (or the mask made from it) is black or clear.
  bool MaskHitTest(int32_t x, int32_t y);
  // The hit mask (ImageRange drawn at the client size; made when painting).
  TPngImage* RangeMask() const { return range_mask_.get(); }

  TNotifyEvent OnCaptionChanged;
  TNotifyEvent OnCheckedChanged;
  TNotifyEvent OnPaintImage;
  TNotifyEvent OnPaintEnd;
  TNotifyEvent IconOnClick;
  TNotifyEvent CheckBoxBeforeClick;
  TNotifyEvent CheckBoxOnClick;
  // Asked after the button has chosen its hint (CM_HINTSHOW); clearing
  // CanShow shows none.
  TShowHintEvent OnShowHint;

  // The font override record's message (its LParam points at a
  // TFontOverride), applied to the sub-caption fonts.
  static constexpr UINT kFontOverrideMessage = 0xBC1D;

  void Dispatch(TMessage& message) override;
  void Loaded() override;
  void SetName(const String& name) override;
  void Invalidate() override;
  void AdjustSize() override;
  void Resize() override;

  // The mouse (the button takes no keyboard input). OnDblClick comes from
  // the press that carries ssDouble, so DblClick itself does nothing.
  void Click() override;
  void DblClick() override {}
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;

 protected:
  void Paint() override;
  void CMHitTest(TMessage& message) override;
  void CMFontChanged(TMessage& message) override;
  void CMTextChanged(TMessage& message) override;
  void CMEnabledChanged(TMessage& message) override;
  void CMMouseEnter(TMessage& message) override;
  void CMMouseLeave(TMessage& message) override;
  void CMHintShow(TMessage& message);

 private:
  // What a property change does after storing the value.
  enum class TAfter : uint8_t {
    kNothing, kRepaint, kLayout, kLayoutRepaint, kLayoutRepaintIfIcon, kLayoutRepaintIfCheckBox, kRepaintIfCheckBox
  };
  template <class T>
  void ChangeValue(T& field, const T& value, TAfter after);
  // Published value properties over a field of the button (rtti).
  template <class Access>
  static auto ValueProp(const char16_t* name, Access access, TAfter after);
  static auto PictureProp(const char16_t* name, TPictureRole role);

  void PictureChanged(TObject* sender);
  void IconPictureChanged(TObject* sender);
  void CheckBoxPictureChanged(TObject* sender);
  void NothingChanged(TObject*) {}
  void ConstraintsChanged(TObject* sender);
  bool LoadingOrReading() const;
  // Sets the bounds to ImageNormal's size, keeping the right or bottom edge
  // where asked.
  void AutoSizeToPicture(bool keep_right, bool keep_bottom);
  void AutoSizeToText(TCanvas& canvas);
  // A paint of only the caption into a memory DC, with the measuring flag.
  void MeasuringPass(bool auto_size);

  // The paint's steps (image_button_paint_win.cpp).
  TGraphic* ChosenBackground() const;
  bool DrawFade(TCanvas& canvas, const TRect& client);
  void UpdateRangeMask(const TRect& client);
  // The caption step: lays out and draws on `canvas`, stores the results;
  // gives the icon picture chosen for the state.
  TPicture* LayOutAndDrawCaption(TCanvas& canvas);
  TPicture* IconForState() const;
  void DrawIcon(TCanvas& canvas, TPicture* icon);
  void DrawCheckBox(TCanvas& canvas);
  TCaptionSettings EffectiveCaptionSettings() const;
  // The skin font's lines that place a check box by the font.
  TFontLines FontLinesOfFont() const;

  // The interaction's helpers (image_button_mouse_win.cpp).
  bool HasCheckBoxHoverPicture() const;
  // Shows `shape` (not 0) in place of Cursor, keeping the cursor it replaces.
  void ShowCursorFor(TCursor shape, std::optional<TCursor>& saved);
  void RestoreCursor(std::optional<TCursor>& saved);
  // The icon cursor follows whether the mouse is over the icon.
  void FollowIconCursor();

  std::array<std::unique_ptr<TPicture>, kPictureCount> pictures_;
  std::unique_ptr<TDesignRect> image_option_;
  std::unique_ptr<TRdFont> sub_caption_font_;
  std::unique_ptr<TRdFont> sub_caption_data_font_;
  TPngImagePtr normal_copy_;
  TPngImagePtr over_copy_;
  TPngImagePtr range_mask_;
  TRdTimer* fade_timer_ = nullptr;  // owned as a component

  String caption_;
  TCaptionSettings caption_settings_;
  TIconLayout icon_layout_;
  TCheckBoxLayout check_box_layout_;
  TFontStateColors font_colors_;
  TCaptionResult found_;
  TNotifyEvent saved_constraints_change_;

  TButtonState state_ = ibsNormal;
  TButtonState state_before_disable_ = ibsNormal;
  TIconState icon_state_ = iisNormal;
  TCheckBoxState check_state_ = cbUnchecked;
  TAniEffect hover_effect_ = ibeNone;
  TRect check_box_rect_{-1, -1, -1, -1};
  TIconState icon_state_at_enter_ = iisNormal;
  // Where the last left press, release or double click happened (the
  // message's signed halves): the icon's click is decided there.
  TPoint last_mouse_;
  // The cursors the check box's and the icon's cursors replaced.
  std::optional<TCursor> saved_check_box_cursor_;
  std::optional<TCursor> saved_icon_cursor_;
  bool over_check_box_ = false;
  bool over_icon_ = false;
  bool hover_ = false;
  bool measuring_ = false;
  bool expand_ = false;
  bool show_check_box_ = false;
  bool check_box_full_click_ = true;
  bool check_box_hot_ = false;
  bool auto_size_by_text_ = false;
  bool auto_show_hint_ = false;
  bool icon_lock_by_selected_ = true;
  bool icon_full_click_ = false;
  uint8_t fade_step_ = 0;
  uint8_t fade_direction_ = 0;
  int32_t sub_caption_offset_ = 50;
  TCursor icon_cursor_ = 0;
  TCursor check_box_cursor_ = 0;
  String icon_hint_;
  String check_box_hint_;
  String sub_caption_;
  String sub_caption_data_;
};

// Registers the button's class for form reading.
void RegisterImageButtonClass();
