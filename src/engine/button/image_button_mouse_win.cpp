// TRdImageButton's interaction: press, release, click and double click;
// the icon's own click; the check box's hover and toggle; the cursors of
// the icon and the check box; hover with its fade on enter and leave; the
// hints of the caption, the icon and the check box.

#include <exception>

#include "engine/button/image_button_win.h"
#include "engine/support/rd_timer.h"
#include "rtl/exceptions.h"

bool TRdImageButton::HasCheckBoxHoverPicture() const {
  return Picture(kCheckBoxUnCheckedHoverImage)->Graphic() != nullptr;
}

bool TRdImageButton::IconHitTest(int32_t x, int32_t y) {
  return icon_layout_.visible && GetIconRect().Contains(TPoint{x, y});
}

void TRdImageButton::ShowCursorFor(TCursor shape, std::optional<TCursor>& saved) {
  if (shape == 0 || Cursor() == shape) return;
  saved = Cursor();
  SetCursor(shape);
}

void TRdImageButton::RestoreCursor(std::optional<TCursor>& saved) {
  if (!saved) return;
  SetCursor(*saved);
  saved.reset();
}

void TRdImageButton::FollowIconCursor() {
  if (over_icon_) {
    ShowCursorFor(icon_cursor_, saved_icon_cursor_);
  } else {
    RestoreCursor(saved_icon_cursor_);
  }
}

bool TRdImageButton::CheckBoxMouseTest(int32_t x, int32_t y, bool hover_only) {
  if (!show_check_box_) {
    over_check_box_ = false;
    if (check_box_hot_) {
      check_box_hot_ = false;
      if (HasCheckBoxHoverPicture()) Invalidate();
    }
    return false;
  }
  bool changed = false;
  bool icon_changed = false;
  const bool in_box = GetCheckBoxRect().Contains(TPoint{x, y});
  if (in_box) {
    if (!check_box_hot_) check_box_hot_ = changed = true;
    over_check_box_ = true;
  } else if (!check_box_full_click_) {
    // Only the box itself reacts.
    if (check_box_hot_) {
      check_box_hot_ = false;
      changed = true;
    }
    over_check_box_ = false;
    if (changed && HasCheckBoxHoverPicture()) Invalidate();
    return false;
  } else {
    over_check_box_ = false;
    if (IconHitTest(x, y)) {
      // The icon has its own click: a press there never toggles.
      if (!check_box_hot_) {
        check_box_hot_ = true;
        if (HasCheckBoxHoverPicture()) Invalidate();
      }
      return false;
    }
    if (over_icon_) {
      over_icon_ = false;
      if (Picture(kUpHoverIcon)->Graphic() || Picture(kDnHoverIcon)->Graphic()) icon_changed = changed = true;
    }
  }
  if (check_box_full_click_) {
    const bool inside = ClientRect().Contains(TPoint{x, y});
    if (inside != check_box_hot_) {
      check_box_hot_ = inside;
      changed = true;
    }
  }
  if (hover_only || !(check_box_full_click_ || in_box)) {
    if (changed && (HasCheckBoxHoverPicture() || icon_changed)) Invalidate();
    return in_box;
  }
  try {
    const bool click_events = ControlStyle().Contains(csClickEvents);
    if (click_events) CheckBoxBeforeClick(this);
    // Toggled directly: a toggle by the mouse is no OnCheckedChanged.
    check_state_ = check_state_ == cbChecked ? cbUnchecked : cbChecked;
    changed = true;
    // A press on the box alone is no press of the button: no Click follows.
    if (!check_box_full_click_ && in_box) SetControlState(ControlState() - TControlState{csClicked});
    if (click_events) CheckBoxOnClick(this);
  } catch (const EAbort&) {
    // A handler's Abort ends the toggle where it stands.
  }
  if (changed) Invalidate();
  return in_box;
}

void TRdImageButton::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  const bool left = button == mbLeft;
  bool skip = false;   // no OnDblClick: the press was the box's (box-only) or the icon's
  bool early = false;  // the button does not go down
  std::exception_ptr first_error;
  try {
    if (left && CheckBoxMouseTest(x, y, false)) {
      skip = !check_box_full_click_;
      early = true;
    } else if (state_ == ibsSelected && icon_lock_by_selected_) {
      early = true;
    } else if (icon_state_ != iisDisabled && icon_state_ != iisSelected && left &&
               (icon_full_click_ || IconHitTest(x, y))) {
      SetIconState(iisDown);
      if (!icon_full_click_) skip = early = true;
    }
  } catch (...) {
    first_error = std::current_exception();
  }
  // The mouse events fire whatever happened above. Should one of their
  // handlers fail too, the first error is the one that goes on.
  try {
    if (left && !skip && ControlStyle().Contains(csClickEvents) && shift.Contains(ssDouble)) {
      TRdGraphicControl::DblClick();
    }
    TRdGraphicControl::MouseDown(button, shift, x, y);
  } catch (...) {
    if (!first_error) throw;
  }
  if (first_error) std::rethrow_exception(first_error);
  if (!early && left && state_ == ibsNormal) SetButtonState(ibsDown);
}

void TRdImageButton::Click() {
  if (state_ == ibsDown) {
    SetButtonState(ibsNormal);
    if (icon_full_click_ && icon_state_ == iisDown) SetIconState(hover_ ? iisHover : iisNormal);
  }
  if (icon_layout_.visible && !icon_full_click_ && (icon_state_ == iisDown || icon_state_ == iisSelected)) {
    const bool on_icon = IconHitTest(last_mouse_.X, last_mouse_.Y);
    if (icon_state_ == iisSelected) {
      if (on_icon) {
        IconOnClick(this);
        return;
      }
    } else if (on_icon) {
      SetIconState(iisHover);
      IconOnClick(this);
      return;
    } else {
      SetIconState(iisNormal);
    }
  }
  TRdGraphicControl::Click();
}

void TRdImageButton::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TRdGraphicControl::MouseUp(button, shift, x, y);
  if (!ClientRect().Contains(TPoint{x, y})) SetHover(false);
  if (state_ == ibsSelected && icon_lock_by_selected_) return;
  if (state_ == ibsDown) {
    SetButtonState(ibsNormal);
    if (icon_full_click_ && icon_state_ == iisDown) SetIconState(hover_ ? iisHover : iisNormal);
  } else if (state_ == ibsSelected && icon_full_click_ && icon_state_ == iisDown) {
    SetIconState(iisHover);
  }
  // A release outside the button (no Click) still ends the icon's press.
  if (icon_layout_.visible && icon_state_ == iisDown) {
    if (IconHitTest(last_mouse_.X, last_mouse_.Y)) {
      SetIconState(iisHover);
      IconOnClick(this);
    } else {
      SetIconState(iisNormal);
    }
  }
}

void TRdImageButton::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  const bool was_over_box = over_check_box_;
  CheckBoxMouseTest(x, y, true);
  if (check_box_cursor_ != 0) {
    if (over_check_box_) {
      ShowCursorFor(check_box_cursor_, saved_check_box_cursor_);
    } else {
      RestoreCursor(saved_check_box_cursor_);
    }
  }
  // A hint about the box or the icon goes when the mouse crosses its edge.
  if (ShowHint() && !check_box_hint_.empty() && over_check_box_ != was_over_box) Application()->CancelHint();
  const bool was_over_icon = over_icon_;
  over_icon_ = !over_check_box_ && IconHitTest(x, y);
  if (ShowHint() && !icon_hint_.empty() && over_icon_ != was_over_icon) Application()->CancelHint();

  if (!(state_ == ibsSelected && icon_lock_by_selected_) && icon_state_ != iisDown && icon_state_ != iisDisabled) {
    // An icon already hovered or selected when the mouse came keeps its
    // state; only its cursor follows.
    const bool keeps_state = icon_state_at_enter_ == iisSelected || icon_state_at_enter_ == iisHover;
    if (!keeps_state && icon_state_ != iisSelected) {
      if (over_icon_) {
        SetIconState(iisHover);
      } else if (!icon_full_click_) {
        SetIconState(iisNormal);
      }
    }
    FollowIconCursor();
  }
  TRdGraphicControl::MouseMove(shift, x, y);
}

void TRdImageButton::CMMouseEnter(TMessage& message) {
  if (FadeAllowed() && !hover_ && state_ != ibsSelected) {
    fade_direction_ = 1;
    fade_timer_->SetEnabled(true);
  }
  if (show_check_box_ && check_box_full_click_) {
    over_check_box_ = false;
    check_box_hot_ = true;
  }
  icon_state_at_enter_ = icon_state_;
  if (!Enabled()) {
    TRdGraphicControl::CMMouseEnter(message);
    SetHover(true);
    return;
  }
  const bool was_hover = hover_;
  hover_ = true;
  TRdGraphicControl::CMMouseEnter(message);
  icon_state_at_enter_ = icon_state_;
  if (state_ == ibsSelected) {
    if (icon_full_click_ && icon_state_ == iisNormal) SetIconState(iisHover);
    return;
  }
  // Nothing to show when the mouse was in already, or when OnMouseEnter
  // took the hover away.
  if (was_hover || !hover_) return;
  if (icon_full_click_ && icon_state_ == iisNormal) SetIconState(iisHover);
  if (Picture(kImageOver)->Graphic() || font_colors_.hover != kColorNotSet ||
      (check_box_hot_ && HasCheckBoxHoverPicture())) {
    Invalidate();
  }
}

void TRdImageButton::CMMouseLeave(TMessage& message) {
  if (FadeAllowed() && hover_ && state_ != ibsSelected) {
    fade_direction_ = 2;
    fade_timer_->SetEnabled(true);
  }
  RestoreCursor(saved_check_box_cursor_);
  RestoreCursor(saved_icon_cursor_);
  if (icon_state_ == iisNormal || icon_state_ == iisHover) SetIconState(iisNormal);
  if (over_check_box_ || check_box_hot_) {
    over_check_box_ = check_box_hot_ = false;
    if (HasCheckBoxHoverPicture()) Invalidate();
  }
  if (hover_) SetHover(false);
  if (state_ == ibsSelected) {
    if (!icon_lock_by_selected_ && icon_full_click_ && icon_state_ == iisDown) SetIconState(iisHover);
    if (Picture(kImageOver)->Graphic() || font_colors_.hover != kColorNotSet) Invalidate();
  } else if (state_ == ibsDown) {
    SetButtonState(ibsNormal);
    if (icon_full_click_ && icon_state_ == iisDown) SetIconState(iisNormal);
  }
  icon_state_at_enter_ = icon_state_;
  TRdGraphicControl::CMMouseLeave(message);
}

void TRdImageButton::CMHintShow(TMessage& message) {
  auto* info = reinterpret_cast<THintInfo*>(message.LParam);
  if (!info) {
    TRdGraphicControl::Dispatch(message);
    return;
  }
  if (auto_show_hint_) {
    // The caption is its own hint, and only while it is cut short.
    if (!found_.ellipsis) {
      info->HintStr.clear();
    } else if (Hint().empty()) {
      info->HintStr = caption_;
    }
  }
  if (Enabled()) {
    if (over_check_box_ && !check_box_hint_.empty()) {
      info->HintStr = check_box_hint_;
      info->CursorRect = GetCheckBoxRect();
    } else if (over_icon_ && !icon_hint_.empty()) {
      info->HintStr = icon_hint_;
      info->CursorRect = GetIconRect();
    }
  }
  TRdGraphicControl::Dispatch(message);
  bool can_show = message.Result == 0;
  OnShowHint(info->HintStr, can_show, *info);
  message.Result = can_show ? 0 : 1;
}
