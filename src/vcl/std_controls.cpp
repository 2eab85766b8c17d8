/*
 * Implements the push button, the edit box and the check box as subclassed native BUTTON and EDIT
 * windows, together with their published property lists. Each CreateParams calls its parent's
 * first, then names the native class and adds styles. CreateWnd pushes stored state, such as the
 * text limit or the check state, into the newly made window. The native window's notifications
 * arrive as CN_ messages and are routed in Dispatch: BN_CLICKED to Click or Toggle, EN_CHANGE to
 * TextNotified, and the colour messages to AnswerControlColors.
 */
#include "vcl/std_controls.h"

#include <commctrl.h>

#include <utility>

#include "vcl/published_props.h"

// TCheckBox's Checked is never written to a form; State carries the check. TEdit's ParentColor
// default of false matches its constructor's SetParentColor(false).
RD_DEFINE_CLASS(TButtonControl)
RD_DEFINE_CLASS(TCustomButton)
RD_DEFINE_CLASS(TButton,
                RD_ENABLED_VISIBLE_PROPS(TButton), RD_WINDOWED_PROPS(TButton),
                Prop(u"Caption", &TButton::Caption, &TButton::SetCaption),
                RD_FONT_PROPS(TButton),
                Prop(u"TabStop", &TButton::TabStop, &TButton::SetTabStop).Default(true),
                Prop(u"Default", &TButton::Default, &TButton::SetDefault).Default(false),
                Prop(u"Cancel", &TButton::Cancel, &TButton::SetCancel).Default(false),
                Prop(u"ModalResult", &TButton::ModalResult, &TButton::SetModalResult).Default(mrNone),
                Prop(u"OnClick", &TButton::OnClick, &TButton::OnClick))
RD_DEFINE_CLASS(TCustomEdit)
RD_DEFINE_CLASS(TEdit,
                RD_ENABLED_VISIBLE_PROPS(TEdit), RD_COLOR_PROPS(TEdit, false), RD_FONT_PROPS(TEdit), RD_WINDOWED_PROPS(TEdit),
                RD_MOUSE_EVENT_PROPS(TEdit),
                Prop(u"TabStop", &TEdit::TabStop, &TEdit::SetTabStop).Default(true),
                Prop(u"MaxLength", &TEdit::MaxLength, &TEdit::SetMaxLength).Default(0),
                Prop(u"ReadOnly", &TEdit::ReadOnly, &TEdit::SetReadOnly).Default(false),
                Prop(u"Text", &TEdit::Text, &TEdit::SetTextValue),
                Prop(u"OnChange", &TEdit::OnChange, &TEdit::OnChange))
RD_DEFINE_CLASS(TCustomCheckBox)
RD_DEFINE_CLASS(TCheckBox,
                RD_ENABLED_VISIBLE_PROPS(TCheckBox), RD_COLOR_PROPS(TCheckBox, true), RD_FONT_PROPS(TCheckBox),
                RD_WINDOWED_PROPS(TCheckBox),
                Prop(u"Caption", &TCheckBox::Caption, &TCheckBox::SetCaption),
                Prop(u"TabStop", &TCheckBox::TabStop, &TCheckBox::SetTabStop).Default(true),
                Prop(u"AllowGrayed", &TCheckBox::AllowGrayed, &TCheckBox::SetAllowGrayed).Default(false),
                Prop(u"State", &TCheckBox::State, &TCheckBox::SetState).Default(cbUnchecked),
                Prop(u"Checked", &TCheckBox::Checked, &TCheckBox::SetChecked).Stored(false),
                Prop(u"OnClick", &TCheckBox::OnClick, &TCheckBox::OnClick))

void EnsureCommonControls() {
  // The function-local static runs InitCommonControlsEx once, on the first call from any control;
  // later calls reuse the first result, even a failed one.
  static const bool initialised = [] {
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    return InitCommonControlsEx(&init) != FALSE;
  }();
  (void)initialised;
}

namespace {

// The answer to a native control's WM_CTLCOLOR...: its text in the font's
// colour over the control's brush.
void AnswerControlColors(TWinControl& control, TMessage& message) {
  // For WM_CTLCOLOR... messages, WParam is the control's device context. The returned brush is
  // what the native control paints its background with. Both colours go through ColorToRGB, so a
  // replacement in ColorToRGBSlot decides them.
  HDC dc = reinterpret_cast<HDC>(message.WParam);
  SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(control.Font().Color())));
  SetBkColor(dc, static_cast<COLORREF>(ColorToRGB(control.Brush().Color())));
  message.Result = reinterpret_cast<LRESULT>(control.Brush().Handle());
}

}  // namespace

// ---- TButtonControl

// Native buttons take the mouse themselves: the framework's capture and
// click tracking would click twice.
TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) {
  // Unlike TCustomEdit, csClickEvents is not set here.
  SetControlStyle(TControlStyle{csSetCaption});
}

void TButtonControl::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  EnsureCommonControls();
  // This comes after the parent's CreateParams, so the native class chosen here is the one the
  // window is created with.
  CreateSubClass(params, L"BUTTON");
}

void TButtonControl::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CN_COMMAND: CNCommand(message); break;
    case CN_CTLCOLORBTN:
    case CN_CTLCOLORSTATIC: AnswerControlColors(*this, message); break;
    default: TWinControl::Dispatch(message); break;
  }
}

// ---- TCustomButton

TCustomButton::TCustomButton(TComponent* owner) : TButtonControl(owner) {
  SetBounds(0, 0, 75, 25);
  SetTabStop(true);
}

void TCustomButton::CreateParams(TCreateParams& params) {
  TButtonControl::CreateParams(params);
  // The style is chosen when the window is made; SetDefault changes a window that already exists
  // through BM_SETSTYLE, whose TRUE asks for a redraw.
  params.Style |= default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TCustomButton::SetDefault(bool value) {
  if (value == default_) return;
  default_ = value;
  if (HandleAllocated()) Perform(BM_SETSTYLE, value ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TCustomButton::Click() {
  if (modal_result_ != mrNone) {
    // Walks up to the topmost parent. For a button on a panel on a form, the form receives
    // CM_MODALRESULT before the button's own Click runs; a button with no parent sends nothing.
    TWinControl* top = Parent();
    while (top && top->Parent()) top = top->Parent();
    if (top) top->Perform(CM_MODALRESULT, static_cast<WPARAM>(modal_result_), 0);
  }
  TButtonControl::Click();
}

void TCustomButton::CNCommand(TMessage& message) {
  if (HIWORD(message.WParam) == BN_CLICKED) Click();
}

// A focused button always takes Enter. An unfocused one takes it only if it is the Default button
// and the focused control is not another button, which would take Enter itself.
bool TCustomButton::TakesEnter() const {
  if (Focused()) return true;
  if (!default_) return false;
  const TWinControl* focused = FindControl(GetFocus());
  return !(focused && focused->Is<TCustomButton>());
}

void TCustomButton::CMDialogKey(TMessage& message) {
  const auto key = static_cast<uint16_t>(message.WParam);
  const bool mine = (key == VK_RETURN && TakesEnter()) || (key == VK_ESCAPE && cancel_);
  // A handled key sets Result to 1 so it goes no further. A button that cannot take focus passes
  // the key on, as do other keys.
  if (mine && CanFocus()) {
    Click();
    message.Result = 1;
    return;
  }
  TButtonControl::CMDialogKey(message);
}

// ---- TCustomEdit

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
  SetControlStyle(TControlStyle{csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight});
  SetBounds(0, 0, 121, 21);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
}

void TCustomEdit::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  EnsureCommonControls();
  CreateSubClass(params, L"EDIT");
  params.Style |= ES_AUTOHSCROLL | ES_LEFT;
  if (read_only_) params.Style |= ES_READONLY;
  params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomEdit::CreateWnd() {
  TWinControl::CreateWnd();
  // MaxLength 0 sends EM_LIMITTEXT with 0, which leaves the box at the system's default maximum
  // rather than limiting it to nothing.
  Perform(EM_LIMITTEXT, static_cast<WPARAM>(max_length_), 0);
  // Seeding the last notified text means the text the window starts with is never reported as a
  // change.
  notified_text_ = GetText();
}

void TCustomEdit::SetMaxLength(int32_t value) {
  // Negative values are clamped to 0, so -5 behaves like 0, the no-limit case.
  if (value < 0) value = 0;
  if (value == max_length_) return;
  max_length_ = value;
  if (HandleAllocated()) Perform(EM_LIMITTEXT, static_cast<WPARAM>(value), 0);
}

void TCustomEdit::SetReadOnly(bool value) {
  if (value == read_only_) return;
  read_only_ = value;
  if (HandleAllocated()) Perform(EM_SETREADONLY, value, 0);
}

void TCustomEdit::Change() { OnChange(this); }

// Some systems notify a key the box refused (beyond MaxLength) as a change:
// only a text that differs from the last one is a change. The window's own
// text setting while it is made is none either.
void TCustomEdit::TextNotified() {
  // Notifications that come while the window is being created are dropped before GetText is read.
  if (ControlState().Contains(csCreating)) return;
  String text = GetText();
  if (text == notified_text_) return;
  notified_text_ = std::move(text);
  Change();
}

void TCustomEdit::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CN_COMMAND:
      if (HIWORD(message.WParam) == EN_CHANGE) TextNotified();
      break;
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORSTATIC: AnswerControlColors(*this, message); break;
    default: TWinControl::Dispatch(message); break;
  }
}

// ---- TCustomCheckBox

TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TButtonControl(owner) {
  SetBounds(0, 0, 97, 17);
  SetTabStop(true);
}

// BS_3STATE: the box does not change itself; a click comes here and the
// control sets the next state, so that the program's state and the box's
// never differ.
void TCustomCheckBox::CreateParams(TCreateParams& params) {
  TButtonControl::CreateParams(params);
  params.Style |= BS_3STATE;
}

void TCustomCheckBox::CreateWnd() {
  TButtonControl::CreateWnd();
  // A window made after SetState starts in the stored state.
  Perform(BM_SETCHECK, static_cast<WPARAM>(state_), 0);
}

void TCustomCheckBox::SetState(TCheckBoxState value) {
  if (value == state_) return;
  state_ = value;
  if (HandleAllocated()) Perform(BM_SETCHECK, static_cast<WPARAM>(value), 0);
  // Every state change outside loading fires Click, including one the program makes through
  // SetState or Checked; values read from a form fire none.
  if (!ComponentState().Contains(csLoading)) Click();
}

void TCustomCheckBox::Toggle() {
  switch (state_) {
    // Without AllowGrayed the box alternates between unchecked and checked. With it the cycle runs
    // unchecked, grayed, checked, then back to unchecked.
    case cbUnchecked: SetState(allow_grayed_ ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

void TCustomCheckBox::CNCommand(TMessage& message) {
  // With BS_3STATE the native box never changes its own check, so the click's effect comes only
  // from Toggle.
  if (HIWORD(message.WParam) == BN_CLICKED) Toggle();
}
