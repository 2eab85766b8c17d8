/*
 * Implements the single application object: a hidden owner window made on demand, a message loop
 * that stops at WM_QUIT, the global error display and a timer-driven hint system. The constructor
 * points the control core's error and mouse hooks at forwarding functions that reach the object
 * through g_application, and the destructor clears them after freeing the forms. Mouse moves pick
 * a hint control and start a timer on the hidden window; when it fires the hint shows, and a later
 * timer either asks again or hides it. ProcessMessage checks each message for clicks or keys that
 * cancel the hint before dispatching it.
 */
#include "vcl/application.h"

#include "rtl/wide_string.h"
#include "vcl/application_hooks.h"
#include "vcl/application_identity.h"
#include "vcl/control_access.h"
#include "vcl/hint_window.h"
#include "vcl/message_boxes.h"
#include "vcl/replaceable.h"
#include "vcl/screen.h"

RD_DEFINE_CLASS(TApplication)

namespace {

// Set by the first Application() call and cleared by DoneApplication; the hooks and the window
// procedure read it and do nothing while it is null.
constinit TApplication* g_application = nullptr;

constexpr UINT_PTR kHintTimer = 1;
constexpr wchar_t kWindowClass[] = L"TApplication";

// The hooks are plain functions, so they stay callable after the object is gone and simply find
// g_application null.
void ApplicationError(TObject* sender, const Exception& error) {
  if (g_application) g_application->HandleException(sender, error);
}

void ApplicationHintMouseMessage(TControl& control, TMessage& message) {
  if (g_application) g_application->HintMouseMessage(control, message);
}

// The control whose hint shows for the one under the mouse: the nearest
// one up the parents that shows hints.
TControl* HintControlOf(TControl* control) {
  while (control && !control->ShowHint()) control = control->Parent();
  // Null when neither the control nor any parent shows hints; the callers then cancel the hint.
  return control;
}

// The first hint up the parents, up to its "|" (the rest is the long hint).
String ShortHintOf(const TControl* control) {
  for (; control; control = control->Parent()) {
    if (control->Hint().empty()) continue;
    const String& hint = control->Hint();
    // For a hint "Save|Writes the file" the result is "Save"; without a "|", find gives npos and
    // the whole hint is kept.
    return hint.substr(0, hint.find(u'|'));
  }
  return {};
}

// Key presses, button presses in client or non-client areas, and wheel turns; plain mouse moves
// are not among them, because they are what chooses the hint.
bool EndsHint(UINT msg) {
  switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case WM_MOUSEWHEEL:
      return true;
    default:
      return false;
  }
}

}  // namespace

TApplication* Application() {
  if (!g_application) g_application = new TApplication(nullptr);
  return g_application;
}

void DoneApplication() {
  // Forms freed now may still ask for the application in their OnDestroy.
  Free(g_application);
  // Reset after freeing, so a later Application() call makes a new object instead of returning the
  // freed one.
  g_application = nullptr;
  DoneScreen();
}

TApplication::TApplication(TComponent* owner) : TComponent(owner) {
  // The hooks point at the forwarding functions, not at this object, so they stay safe to call
  // once g_application is cleared.
  ApplicationErrorHook = &ApplicationError;
  HintMouseMessageHook = &ApplicationHintMouseMessage;
}

TApplication::~TApplication() {
  // Stopped while handle_ still exists, because KillTimer needs the window.
  StopHintTimer();
  // The forms go first (asked already by BeforeDestruction): their windows
  // are owned by the application window.
  Destroying();
  while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
  // The hint window was created with this object as owner and was deleted with the components, so
  // only the pointer is dropped.
  hint_window_ = nullptr;
  ApplicationErrorHook = nullptr;
  HintMouseMessageHook = nullptr;
  TApplicationIdentity& identity = ApplicationIdentity();
  identity.handle = nullptr;
  identity.mainWindow = nullptr;
  identity.title.clear();
  if (handle_) DestroyWindow(handle_);
}

void TApplication::Initialize() { Handle(); }

const String& TApplication::Title() const { return ApplicationIdentity().title; }

void TApplication::SetTitle(const String& value) {
  ApplicationIdentity().title = value;
  // Before Initialize there is no window yet, so only the stored title changes.
  if (handle_) SetWindowTextW(handle_, WideCStr(value));
}

HWND TApplication::Handle() {
  if (handle_) return handle_;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW window_class{};
  // A class already registered in this module is reused as it stands.
  if (!GetClassInfoW(instance, kWindowClass, &window_class)) {
    window_class.lpfnWndProc = &WindowProcedure;
    window_class.hInstance = instance;
    window_class.hIcon = LoadIconW(instance, L"MAINICON");
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.lpszClassName = kWindowClass;
    RegisterClassW(&window_class);
  }
  // Never shown: it owns the forms and dialogs and receives the hint timer.
  handle_ = CreateWindowExW(0, kWindowClass, WideCStr(ApplicationTitle()),
                            WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0,
                            nullptr, nullptr, instance, nullptr);
  ApplicationIdentity().handle = handle_;
  return handle_;
}

LRESULT CALLBACK TApplication::WindowProcedure(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  TApplication* application = g_application;
  // Messages for any other window of this class, and any message after the object is gone, get
  // default handling.
  if (!application || application->handle_ != window) return DefWindowProcW(window, msg, wparam, lparam);
  // An error in hint or close handling goes to the global error display instead of unwinding
  // through the system's message dispatch.
  try {
    switch (msg) {
      case WM_TIMER:
        if (wparam == kHintTimer) {
          application->HintTimerExpired();
          return 0;
        }
        break;
      case WM_ACTIVATEAPP:
        // wparam is false when a window of another program is activated, so the showing hint is
        // cancelled.
        if (!wparam) application->CancelHint();
        break;
      case WM_CLOSE:
        // A close request is passed on to the main form and never reaches DefWindowProc, which
        // would destroy the hidden window.
        if (application->main_form_) application->main_form_->Close();
        return 0;
      default:
        break;
    }
  } catch (const Exception& error) {
    application->HandleException(application, error);
    return 0;
  }
  return DefWindowProcW(window, msg, wparam, lparam);
}

void TApplication::FormCreated(TCustomForm* form) {
  // Only the first form becomes the main form; a null form is ignored.
  if (main_form_ || !form) return;
  main_form_ = form;
  form->HandleNeeded();
  ApplicationIdentity().mainWindow = form->Handle();
}

void TApplication::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // Only removals matter: a freed main form, hint control or hint window must not be reached
  // through a stale pointer.
  if (operation != opRemove) return;
  if (component == main_form_) {
    main_form_ = nullptr;
    ApplicationIdentity().mainWindow = nullptr;
  }
  if (component == hint_control_) {
    // It is going: its notification lists are being taken down.
    HideHint();
    hint_control_ = nullptr;
  }
  if (component == hint_window_) hint_window_ = nullptr;
}

// ---- The message loop

void TApplication::Run() {
  // A WM_QUIT taken before (by ProcessMessages) still ends the program.
  if (!main_form_ || terminated_) return;
  // With ShowMainForm cleared, the loop runs with nothing shown and ends only at WM_QUIT.
  if (show_main_form_) main_form_->Show();
  while (!terminated_) HandleMessage();
}

// Terminated() stays false until the loop takes this WM_QUIT.
void TApplication::Terminate() { PostQuitMessage(0); }

bool TApplication::ProcessMessage(MSG& msg) {
  // Returns false only when the queue is empty; a taken WM_QUIT still returns true, and callers
  // then check terminated_.
  if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (msg.message == WM_QUIT) {
    // WM_QUIT is never dispatched; this flag is all that records it.
    terminated_ = true;
    return true;
  }
  // Checked before dispatch, so a click cancels the hint before the clicked control handles it.
  CheckHintMessage(msg);
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
  return true;
}

void TApplication::ProcessMessages() {
  MSG msg;
  while (ProcessMessage(msg)) {
    if (terminated_) break;
  }
}

void TApplication::HandleMessage() {
  MSG msg;
  // WaitMessage sleeps until new input arrives, so an idle loop does not spin.
  if (!ProcessMessage(msg)) WaitMessage();
}

void TApplication::BringToFront() {
  HWND top = main_form_ && main_form_->HandleAllocated() ? main_form_->Handle() : Handle();
  HWND popup = GetLastActivePopup(top);
  // A popup that is missing, hidden or disabled falls back to the top window; if that window is
  // invisible too, nothing happens.
  if (!popup || !IsWindowVisible(popup) || !IsWindowEnabled(popup)) popup = top;
  if (IsWindowVisible(popup)) SetForegroundWindow(popup);
}

// ---- Errors

void TApplication::HandleException(TObject* sender, const Exception& error) noexcept {
  // EAbort ends an action quietly: no hint change and no message.
  if (dynamic_cast<const EAbort*>(&error)) return;
  CancelHint();
  try {
    if (OnException) {
      OnException(sender, error);
    } else {
      ShowException(error);
    }
  } catch (...) {
    // A failing handler or dialog must not escape this noexcept function, which would end the
    // program; the failure is only traced to the debugger.
    OutputDebugStringW(L"Error while showing an error");
  }
}

void TApplication::ShowException(const Exception& error) { ShowExceptionMessage(error); }

// ---- Hints

void TApplication::SetShowHint(bool value) {
  if (value == show_hint_) return;
  show_hint_ = value;
  if (!value) CancelHint();
}

void TApplication::StartHintTimer(int32_t delay) {
  StopHintTimer();
  // Handle() creates the window if needed; a delay of 0 or less becomes 1 ms, so the timer still
  // fires.
  hint_timer_ = SetTimer(Handle(), kHintTimer, static_cast<UINT>(delay > 0 ? delay : 1), nullptr);
}

void TApplication::StopHintTimer() {
  if (hint_timer_ && handle_) KillTimer(handle_, kHintTimer);
  hint_timer_ = 0;
}

void TApplication::HintMouseMessage(TControl& control, const TMessage& message) {
  if (!show_hint_) return;
  TPoint screen;
  try {
    // Read as the control's own mouse handling reads it (wide controls).
    screen = control.ClientToScreen(TControlAccess::MousePosition(control, message));
  } catch (const Exception&) {
    return;  // a control without window: no hint
  }
  TControl* target = HintControlOf(FindDragTargetSlot(screen, true));
  if (!target) {
    CancelHint();
    return;
  }
  if (target != hint_control_) {
    // Moving between controls while a hint shows waits the short pause (50 ms by default) instead
    // of the full 500 ms.
    const bool was_active = hint_active_;
    CancelHint();
    hint_control_ = target;
    // If the control is freed while its hint waits, Notification clears hint_control_.
    target->FreeNotification(this);
    StartHintTimer(was_active ? hint_short_pause_ : hint_pause_);
  } else if (hint_active_ && !hint_cursor_rect_.Contains(screen)) {
    // Out of the part the hint was about: the control is asked again.
    HideHint();
    StartHintTimer(hint_short_pause_);
  }
}

void TApplication::HintTimerExpired() {
  StopHintTimer();
  // A timer set after a hint with HideTimeout means hide, not show again.
  if (hint_timer_hides_) {
    hint_timer_hides_ = false;
    HideHint();
    return;
  }
  POINT cursor{};
  GetCursorPos(&cursor);
  ActivateHint({cursor.x, cursor.y});
}

void TApplication::ActivateHint(TPoint cursor_pos) {
  StopHintTimer();
  TControl* control = HintControlOf(FindDragTargetSlot(cursor_pos, true));
  if (!control || !show_hint_) {
    CancelHint();
    return;
  }
  if (control != hint_control_) {
    CancelHint();
    hint_control_ = control;
    control->FreeNotification(this);
  }
  THintInfo info;
  info.HintControl = control;
  // Placed below the cursor by two thirds of its height: with a 32-pixel cursor, 21 pixels lower.
  info.HintPos = {cursor_pos.X, cursor_pos.Y + GetSystemMetrics(SM_CYCURSOR) * 2 / 3};
  info.HintMaxWidth = Screen()->Width();
  info.CursorRect = control->ClientRect();
  info.CursorPos = control->ScreenToClient(cursor_pos);
  info.HideTimeout = hint_hide_pause_;
  info.HintStr = ShortHintOf(control);
  // A nonzero reply to CM_HINTSHOW vetoes the hint and OnShowHint is not called; both may edit
  // info.
  bool can_show = control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) == 0;
  if (can_show) OnShowHint(info.HintStr, can_show, info);
  // Empty text also counts as no hint.
  hint_active_ = can_show && !info.HintStr.empty();
  if (!hint_active_) {
    if (hint_window_) hint_window_->Hide();
    return;
  }
  const TPoint top_left = control->ClientToScreen(info.CursorRect.TopLeft());
  // Kept in screen coordinates so HintMouseMessage can compare it with the mouse.
  hint_cursor_rect_ = Bounds(top_left.X, top_left.Y, info.CursorRect.Width(), info.CursorRect.Height());
  if (!hint_window_) hint_window_ = new THintWindow(this);
  hint_window_->SetColor(info.HintColor);
  const TRect size = hint_window_->CalcHintRect(info.HintMaxWidth, info.HintStr);
  hint_window_->ActivateHint(Bounds(info.HintPos.X, info.HintPos.Y, size.Width(), size.Height()), info.HintStr);
  // ReshowTimeout takes priority over HideTimeout; with the 2500 ms default and no reshow, the
  // hint hides after 2.5 s, and a HideTimeout of -1 sets no timer.
  if (info.ReshowTimeout > 0) {
    StartHintTimer(info.ReshowTimeout);
  } else if (info.HideTimeout > 0) {
    StartHintTimer(info.HideTimeout);
    hint_timer_hides_ = true;
  }
}

void TApplication::HideHint() {
  StopHintTimer();
  // The control is kept; only CancelHint forgets it.
  hint_timer_hides_ = false;
  hint_active_ = false;
  if (hint_window_) hint_window_->Hide();
}

void TApplication::CancelHint() {
  HideHint();
  // Stops Notification calls from a control that is no longer tracked.
  if (hint_control_) hint_control_->RemoveFreeNotification(this);
  hint_control_ = nullptr;
}

void TApplication::CheckHintMessage(const MSG& msg) {
  if (hint_control_ && EndsHint(msg.message)) CancelHint();
}
