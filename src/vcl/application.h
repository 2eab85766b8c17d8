#pragma once
// TApplication, the program's one application object (Application()): it
// owns the forms it creates, runs the message loop until Terminate (or the
// main form closes), shows every error that no handler caught (through the
// dialogs seam, vcl/message_boxes.h) and shows the hints of the controls
// under the mouse.
//
//   Application()->Initialize();
//   Application()->SetTitle(u"Systavo Skin Tool");
//   Application()->SetMainFormOnTaskBar(true);
//   TfrmMain* frmMain = nullptr;
//   Application()->CreateForm(frmMain);
//   Application()->Run();
//   DoneApplication();               // frees the forms, before the engine stops
//
// While it exists it fills the control core's hooks (application_hooks.h):
// errors of window procedures and timers go to HandleException, mouse moves
// to the hint system, and ApplicationIdentity() holds its title, window and
// main form window.

#include "vcl/win_api.h"

#include <cstdint>
#include <memory>

#include "vcl/control.h"
#include "vcl/forms.h"

class THintWindow;

// What a hint about to show is made of; a control's CM_HINTSHOW (LParam)
// and OnShowHint may change it.
struct THintInfo {
  TControl* HintControl = nullptr;
  // Where the hint window's top-left corner goes (screen).
  TPoint HintPos;
  int32_t HintMaxWidth = 0;
  TColor HintColor = clInfoBk;
  // While the mouse stays inside this rectangle (HintControl's client
  // coordinates) the hint stays; leaving it asks for a hint again.
  TRect CursorRect;
  // The mouse in HintControl's client coordinates.
  TPoint CursorPos;
  // Milliseconds until the hint is asked again (0: not) and until it hides (-1: never).
  int32_t ReshowTimeout = 0;
  int32_t HideTimeout = 0;
  String HintStr;
  void* HintData = nullptr;
};

// HintStr, CanShow (in/out), HintInfo (in/out).
using TShowHintEvent = TEventOf<String&, bool&, THintInfo&>;
// Sender, error.
using TExceptionEvent = TEventOf<TObject*, const Exception&>;

class TApplication : public TComponent {
  RD_CLASS(TApplication, TComponent)
  explicit TApplication(TComponent* owner);
  ~TApplication() override;

  // Makes the application window (the owner of the forms and dialogs).
  void Initialize();
  const String& Title() const;
  void SetTitle(const String& value);
  // The main form belongs to no other window (else to the hidden
  // application window); it has the task-bar button either way.
  bool MainFormOnTaskBar() const { return main_form_on_task_bar_; }
  void SetMainFormOnTaskBar(bool value) { main_form_on_task_bar_ = value; }
  // The hidden application window: the owner of dialogs without another owner.
  HWND Handle();

  // Creates a form of class T owned by the application and stores it in
  // `reference` (null again when construction fails). The first form made
  // this way becomes the main form.
  template <class T>
  void CreateForm(T*& reference) {
    reference = nullptr;
    reference = CreateObject<T>(this);
    FormCreated(reference);
  }
  TCustomForm* MainForm() const { return main_form_; }
  // Run shows the main form unless this was cleared before (its OnCreate).
  bool ShowMainForm() const { return show_main_form_; }
  void SetShowMainForm(bool value) { show_main_form_ = value; }

  // Shows the main form (ShowMainForm) and handles messages until the loop
  // is ended (Terminate, the main form closed, WM_QUIT). Returns at once
  // without a main form or once terminated. A Terminate whose WM_QUIT is
  // still queued ends the loop right after the form shows, unless
  // ShowMainForm was cleared.
  void Run();
  // Ends the message loop once the messages before it are handled.
  void Terminate();
  bool Terminated() const { return terminated_; }
  // Handles the messages waiting, without waiting for more.
  void ProcessMessages();
  // Handles one message, or waits for the next when there is none.
  void HandleMessage();
  // The program's last active pop-up (or its main form) to the foreground.
  void BringToFront();

  // The global error display: OnException when assigned, else
  // ShowException. EAbort is silent. Never raises.
  void HandleException(TObject* sender, const Exception& error) noexcept;
  void ShowException(const Exception& error);
  TExceptionEvent OnException;

  // ---- Hints
  bool ShowHint() const { return show_hint_; }
  void SetShowHint(bool value);
  // The delay before a hint shows (ms), before the next one shows once a
  // hint was showing, and until it hides.
  int32_t HintPause() const { return hint_pause_; }
  void SetHintPause(int32_t value) { hint_pause_ = value; }
  int32_t HintShortPause() const { return hint_short_pause_; }
  void SetHintShortPause(int32_t value) { hint_short_pause_ = value; }
  int32_t HintHidePause() const { return hint_hide_pause_; }
  void SetHintHidePause(int32_t value) { hint_hide_pause_ = value; }
  // The control whose hint is showing or about to show.
  TControl* HintControl() const { return hint_control_; }
  // The window the hints show in.
  THintWindow* HintWindow() const { return hint_window_; }
  TShowHintEvent OnShowHint;
  // Hides the hint showing; a new one comes when the mouse moves to
  // another control (or leaves the hint's CursorRect).
  void HideHint();
  // Hides the hint and forgets the control: the hint comes again only after
  // the full pause.
  void CancelHint();
  // Shows the hint of the control under `cursor_pos` (screen) at once.
  void ActivateHint(TPoint cursor_pos);
  // Every mouse move of a control (HintMouseMessageHook).
  void HintMouseMessage(TControl& control, const TMessage& message);

  void Notification(TComponent* component, TOperation operation) override;

 private:
  void FormCreated(TCustomForm* form);
  bool ProcessMessage(MSG& msg);
  // Hints end on clicks, keys and when the program is left.
  void CheckHintMessage(const MSG& msg);
  void StartHintTimer(int32_t delay);
  void StopHintTimer();
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT msg, WPARAM wparam, LPARAM lparam);
  void HintTimerExpired();

  HWND handle_ = nullptr;
  TCustomForm* main_form_ = nullptr;
  bool main_form_on_task_bar_ = false;
  bool show_main_form_ = true;
  bool terminated_ = false;

  bool show_hint_ = true;
  int32_t hint_pause_ = 500;
  int32_t hint_short_pause_ = 50;
  int32_t hint_hide_pause_ = 2500;
  THintWindow* hint_window_ = nullptr;
  TControl* hint_control_ = nullptr;
  // The hint showing: its CursorRect on the screen.
  bool hint_active_ = false;
  TRect hint_cursor_rect_;
  UINT_PTR hint_timer_ = 0;
  bool hint_timer_hides_ = false;
};

// The program's application object; made by the first call.
TApplication* Application();
// Frees the application object and its forms (the program's shut-down).
void DoneApplication();
