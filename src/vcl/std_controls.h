#pragma once
// The native standard controls: push buttons, single-line edit boxes and
// check boxes, each a subclassed system window (BUTTON, EDIT) drawn by the
// system (themed with the common-controls 6 manifest). Their notifications
// reach them as CN_COMMAND; their colours are answered in CN_CTLCOLOR....
//
// Enter and Escape in any control of a window go to the window's buttons
// as CM_DIALOGKEY: Enter clicks the focused button, or the Default button
// when no button has the focus; Escape clicks the Cancel button.

#include <cstdint>

#include "vcl/modal_result.h"
#include "vcl/win_control.h"

// Makes the system's standard classes of the common controls 6 available
// (the manifest's themed BUTTON and EDIT); once per process, on first use.
void EnsureCommonControls();

class TButtonControl : public TWinControl {
  RD_CLASS(TButtonControl, TWinControl)
  explicit TButtonControl(TComponent* owner);

 protected:
  // A subclassed BUTTON window of the common controls.
  void CreateParams(TCreateParams& params) override;
  void Dispatch(TMessage& message) override;
  virtual void CNCommand(TMessage&) {}
};

class TCustomButton : public TButtonControl {
  RD_CLASS(TCustomButton, TButtonControl)
  explicit TCustomButton(TComponent* owner);

  bool Default() const { return default_; }
  void SetDefault(bool value);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool value) { cancel_ = value; }
  TModalResult ModalResult() const { return modal_result_; }
  void SetModalResult(TModalResult value) { modal_result_ = value; }

  // OnClick; a modal result other than mrNone goes to the top-level window
  // first (CM_MODALRESULT).
  void Click() override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CNCommand(TMessage& message) override;
  void CMDialogKey(TMessage& message) override;

 private:
  // Enter is this button's: it has the focus, or it is the default button
  // and no other button has the focus.
  bool TakesEnter() const;

  bool default_ = false;
  bool cancel_ = false;
  TModalResult modal_result_ = mrNone;
};

class TButton : public TCustomButton {
  RD_CLASS(TButton, TCustomButton)
  using TCustomButton::TCustomButton;
};

class TCustomEdit : public TWinControl {
  RD_CLASS(TCustomEdit, TWinControl)
  explicit TCustomEdit(TComponent* owner);

  String Text() const { return GetText(); }
  void SetTextValue(const String& value) { SetText(value); }
  // The most characters the box takes from typing and pasting; 0: no limit.
  int32_t MaxLength() const { return max_length_; }
  void SetMaxLength(int32_t value);
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool value);

  // Fired whenever the text changes, by typing or by the program.
  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void Dispatch(TMessage& message) override;
  virtual void Change();

 private:
  void TextNotified();

  int32_t max_length_ = 0;
  String notified_text_;
  bool read_only_ = false;
};

class TEdit : public TCustomEdit {
  RD_CLASS(TEdit, TCustomEdit)
  using TCustomEdit::TCustomEdit;
};

RD_ENUM(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed)

class TCustomCheckBox : public TButtonControl {
  RD_CLASS(TCustomCheckBox, TButtonControl)
  explicit TCustomCheckBox(TComponent* owner);

  TCheckBoxState State() const { return state_; }
  // Shows the state and fires OnClick when it changes (not while loading).
  void SetState(TCheckBoxState value);
  bool Checked() const { return state_ == cbChecked; }
  void SetChecked(bool value) { SetState(value ? cbChecked : cbUnchecked); }
  // Whether a click passes through cbGrayed.
  bool AllowGrayed() const { return allow_grayed_; }
  void SetAllowGrayed(bool value) { allow_grayed_ = value; }

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void CNCommand(TMessage& message) override;
  // The next state of a click: unchecked, (grayed,) checked, unchecked.
  virtual void Toggle();

 private:
  TCheckBoxState state_ = cbUnchecked;
  bool allow_grayed_ = false;
};

class TCheckBox : public TCustomCheckBox {
  RD_CLASS(TCheckBox, TCustomCheckBox)
  using TCustomCheckBox::TCustomCheckBox;
};
