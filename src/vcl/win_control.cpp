/*
 * Binds each native window to its windowed control and runs the window's life and its messages. A
 * window is made lazily, parents first: HandleNeeded leads to CreateParams, then
 * RegisteredClassName, then CreateWindowExW. The class procedure InitWndProc catches the first
 * message, stores the control in a window property keyed to this process, and swaps in
 * StandardWndProc. From then on FindControl maps a window back to its control. A control keeps its
 * children in two lists, windowless ones first and then windowed ones; the windowed list's order
 * is the tab order. Child notifications are reflected back to the child as CN_BASE plus the
 * message, and Enter or Escape travels to the top-level control as CM_DIALOGKEY.
 */
#include "vcl/win_control.h"

#include <algorithm>

#include "rtl/format.h"
#include "rtl/numbers.h"
#include "rtl/syserror.h"
#include "rtl/wide_string.h"
#include "vcl/application_hooks.h"
#include "vcl/control_access.h"
#include "vcl/handle_owners.h"
#include "vcl/replaceable.h"
#include "vcl/win_geometry.h"

RD_DEFINE_CLASS(TWinControl)

namespace {

// The window property that binds a window to its control. The name holds
// the process id, so a window of another process never answers with a
// pointer that would be meaningless here.
const wchar_t* ControlPropertyName() {
  // Built once per process on first use; the id is padded to eight hex digits, so process id
  // 0x1A2B gives RdControl00001A2B.
  static const std::wstring name = [] {
    wchar_t text[32];
    wsprintfW(text, L"RdControl%08X", GetCurrentProcessId());
    return std::wstring(text);
  }();
  return name.c_str();
}

// The control whose window is being created on this thread: its first
// message binds it (the window procedure cannot be told otherwise before
// CreateWindowEx returns).
thread_local TWinControl* t_creating_control = nullptr;

}  // namespace

TWinControl* FindControl(HWND window) {
  if (!window) return nullptr;
  DWORD process = 0;
  // A window of another process, or a failed lookup, yields null before the property is read,
  // since the stored value is a pointer only in this process.
  if (!GetWindowThreadProcessId(window, &process) || process != GetCurrentProcessId()) return nullptr;
  return static_cast<TWinControl*>(GetPropW(window, ControlPropertyName()));
}

TWinControl* FindVCLWindow(TPoint screen_pos) {
  // Starts at the deepest window under the point and climbs through parent windows; foreign or
  // unbound windows are skipped until one maps to a control.
  HWND window = WindowFromPoint({screen_pos.X, screen_pos.Y});
  for (; window; window = GetParent(window)) {
    if (TWinControl* control = FindControl(window)) return control;
  }
  return nullptr;
}

TWinControl::TWinControl(TComponent* owner)
    : TControl(owner), brush_(std::make_unique<TBrush>()), padding_(std::make_unique<TPadding>()) {
  // The brush starts in the control's colour; later changes to brush or padding come back through
  // BrushChanged (a repaint) and PaddingChanged.
  brush_->SetColor(Color());
  brush_->OnChange = MakeEvent<&TWinControl::BrushChanged>(this);
  padding_->OnChange = MakeEvent<&TWinControl::PaddingChanged>(this);
}

// The children go while the window still exists (their canvases may hold
// its device context); this control leaves its parent while it still is a
// windowed control.
TWinControl::~TWinControl() {
  Destroying();
  // Each pass takes the last index; Controls lists windowless children before windowed ones, so
  // the windowed children are deleted first.
  while (ControlCount() > 0) {
    TControl* last = Controls(ControlCount() - 1);
    RemoveControl(last);
    delete last;
  }
  if (Parent()) Parent()->RemoveControl(this);
  // Runs after leaving the parent, so RemoveControl there already sees this control without a
  // window.
  DestroyHandle();
}

void TWinControl::BeforeDestruction() {
  TControl::BeforeDestruction();
  // Goes from last to first; children owned by another component still get their notice here,
  // because the destructor deletes them regardless of owner.
  for (int32_t i = ControlCount() - 1; i >= 0; --i) {
    TControl* child = Controls(i);
    if (child->Owner() != this) child->BeforeDestruction();
  }
}

// ---- The window

LRESULT CALLBACK TWinControl::InitWndProc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  // Every class registered by RegisteredClassName has this procedure, so it sees the first message
  // of each new window, sent while CreateWindowExW is still running. A window made of such a class
  // with no control pending gets plain default handling.
  TWinControl* control = t_creating_control;
  if (!control) return DefWindowProcW(window, msg, wparam, lparam);
  // Cleared at once so that a window created during this control's creation is not bound to it as
  // well.
  t_creating_control = nullptr;
  control->handle_ = window;
  SetPropW(window, ControlPropertyName(), control);
  // After this the window never comes back here; InitWndProc runs once per window.
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StandardWndProc));
  CountFrameworkWindow(1);
  return StandardWndProc(window, msg, wparam, lparam);
}

// Every message of a control's window comes through here. No exception may
// unwind into the system's frames: errors go to the application's handler.
LRESULT CALLBACK TWinControl::StandardWndProc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  TWinControl* control = FindControl(window);
  // Messages that arrive after the property is removed, or for unbound windows, get default
  // handling.
  if (!control) return DefWindowProcW(window, msg, wparam, lparam);
  // Result starts at 0, which is what the system gets when a handler throws.
  TMessage message{msg, wparam, lparam, 0};
  try {
    control->WindowProc(message);
  } catch (...) {
    HandleApplicationError(control, std::current_exception());
  }
  // WM_NCDESTROY is a window's last message, so the binding and window state are dropped here;
  // handle_ becomes null, and the next Handle() call builds a new window.
  if (msg == WM_NCDESTROY) {
    RemovePropW(window, ControlPropertyName());
    control->handle_ = nullptr;
    control->showing_ = false;
    control->tracking_mouse_ = false;
    CountFrameworkWindow(-1);
  }
  return message.Result;
}

HWND TWinControl::Handle() {
  // Creates the window, together with any missing parent windows, on first request.
  HandleNeeded();
  return handle_;
}

void TWinControl::HandleNeeded() {
  if (handle_) return;
  // The parent's window must exist first, because CreateParams uses it as the owner window of this
  // one.
  if (Parent()) Parent()->HandleNeeded();
  CreateHandle();
}

void TWinControl::SetParentWindow(HWND value) {
  if (value == parent_window_) return;
  // A control has either a parent control or a foreign parent window, never both; SetParent
  // enforces the same rule the other way.
  if (Parent()) throw EInvalidOperation(Format(u"Control '%s' has a parent already", {Name()}));
  // The old window goes, so the next one is made under the new parent window; UpdateControlState
  // makes it at once only if the control is showing.
  DestroyHandle();
  parent_window_ = value;
  UpdateControlState();
}

void TWinControl::CreateParams(TCreateParams& params) {
  // Params start empty each time, so overrides that call this first build on a clean base.
  params = TCreateParams{};
  params.Caption = GetText();
  params.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (ControlStyle().Contains(csAcceptsControls)) params.Style |= WS_CLIPCHILDREN;
  if (tab_stop_) params.Style |= WS_TABSTOP;
  if (!Enabled()) params.Style |= WS_DISABLED;
  params.X = left_;
  params.Y = top_;
  params.Width = width_;
  params.Height = height_;
  params.WndParent = Parent() ? Parent()->Handle() : parent_window_;
  params.WindowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  // DefWindowProcW becomes default_wnd_proc_ in CreateWnd; CreateSubClass replaces it with a
  // native class's procedure.
  params.WindowClass.lpfnWndProc = &DefWindowProcW;
  params.WindowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  params.WindowClass.hInstance = GetModuleHandleW(nullptr);
  params.WinClassName = ClassName();
}

void TWinControl::CreateSubClass(TCreateParams& params, const wchar_t* class_name) {
  WNDCLASSW native{};
  // Only system-registered classes are looked up (null instance); a missing class throws EOSError.
  if (!GetClassInfoW(nullptr, class_name, &native)) {
    throw EOSError(Format(u"Window class %s is not available", {FromWide(class_name)}));
  }
  // Keep the instance and name of our own class; take the rest from the native one.
  native.hInstance = params.WindowClass.hInstance;
  // The name comes later from RegisteredClassName; the native procedure stays in WindowClass and
  // becomes the default procedure.
  native.lpszClassName = nullptr;
  params.WindowClass = native;
}

namespace {

bool SameWindowClass(const WNDCLASSW& a, const WNDCLASSW& b) {
  // Compares every attribute except procedure, instance and name; RegisteredClassName checks the
  // procedure itself.
  return a.style == b.style && a.cbClsExtra == b.cbClsExtra && a.cbWndExtra == b.cbWndExtra &&
         a.hIcon == b.hIcon && a.hCursor == b.hCursor && a.hbrBackground == b.hbrBackground;
}

}  // namespace

// The name of a registered window class made from `params`: the wanted name,
// or, when a class of that name exists with other attributes (two control
// classes of one name, one of them on a native base), the name with a number.
String TWinControl::RegisteredClassName(const TCreateParams& params) {
  String name = params.WinClassName;
  // For example, if TButton is taken with other attributes, the names TButton.1, TButton.2 and so
  // on are tried until one matches ours or is still free.
  for (int32_t n = 1;; ++n) {
    WNDCLASSW registered{};
    if (!GetClassInfoW(params.WindowClass.hInstance, WideCStr(name), &registered)) break;
    // Reused only when it was registered with InitWndProc and the same attributes; any other
    // holder of the name forces the next numbered name.
    if (registered.lpfnWndProc == &InitWndProc && SameWindowClass(registered, params.WindowClass)) return name;
    name = params.WinClassName + u"." + IntToStr(n);
  }
  WNDCLASSW window_class = params.WindowClass;
  window_class.lpfnWndProc = &InitWndProc;
  window_class.lpszClassName = WideCStr(name);
  if (!RegisterClassW(&window_class)) {
    throw EOSError(Format(u"Cannot register the window class %s: %s", {name, SysErrorMessage(GetLastError())}));
  }
  return name;
}

void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  // A child window needs a parent; a top-level control without WS_CHILD may have a null parent.
  if (!params.WndParent && (params.Style & WS_CHILD)) {
    throw EInvalidOperation(Format(u"Control '%s' has no parent window", {Name()}));
  }
  // Must be read before registration, because the registered class carries InitWndProc in place of
  // this base procedure.
  default_wnd_proc_ = params.WindowClass.lpfnWndProc;
  params.WinClassName = RegisteredClassName(params);
  CreateWindowHandle(params);
  // handle_ is set only by InitWndProc; if creation fails before the first message it stays null,
  // and GetLastError gives the reason.
  if (!handle_) {
    throw EOSError(Format(u"Cannot create the window of '%s': %s", {Name(), SysErrorMessage(GetLastError())}));
  }
}

void TWinControl::CreateWindowHandle(const TCreateParams& params) {
  // Thread-local, so windows created at the same time on other threads cannot take this control;
  // it is cleared afterwards in case no message arrived.
  t_creating_control = this;
  CreateWindowExW(params.ExStyle, WideCStr(params.WinClassName), WideCStr(params.Caption), params.Style, params.X,
                  params.Y, params.Width, params.Height, params.WndParent, nullptr, params.WindowClass.hInstance,
                  nullptr);
  t_creating_control = nullptr;
}

namespace {

// A child window goes beneath the window of the first later sibling that
// has one (on top of all when none has): the system's order of sibling
// windows, which decides who gets a click, follows the order the parent
// paints its children in, whichever window was made first.
void PlaceInSiblingOrder(TWinControl& control) {
  TWinControl* parent = control.Parent();
  if (!parent) return;
  // With no later windowed sibling that has a window, the control goes on top.
  HWND above = HWND_TOP;
  bool later = false;
  // Walks the windowless children first, so only windowed siblings after this one count. For
  // example, with windowed children [B, C, D], where C has no window yet and D has one, B goes
  // below D.
  for (int32_t i = 0; i < parent->ControlCount(); ++i) {
    TControl* sibling = parent->Controls(i);
    if (sibling == &control) {
      later = true;
    } else if (auto* windowed = ObjectAs<TWinControl>(sibling); later && windowed && windowed->HandleAllocated()) {
      above = windowed->Handle();
      break;
    }
  }
  SetWindowPos(control.Handle(), above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

}  // namespace

// A second call does nothing while a window exists.
void TWinControl::CreateHandle() {
  if (handle_) return;
  SetControlState(ControlState() + TControlState{csCreating});
  try {
    CreateWnd();
  } catch (...) {
    // The flag is cleared before rethrowing, so a failed creation does not leave the control
    // marked as creating.
    SetControlState(ControlState() - TControlState{csCreating});
    throw;
  }
  SetControlState(ControlState() - TControlState{csCreating});
  PlaceInSiblingOrder(*this);
  // The font is handed over after creation, because CreateWindowExW takes none.
  Perform(WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), 0);
  // The window's client area (less caption and frame) is the children's now.
  Realign();
}

void TWinControl::DestroyWnd() {
  // The window's text outlives the window (an edit box's typed text).
  const String text = GetText();
  // Device contexts cached for this window are released before it is destroyed.
  FreeDeviceContextsOf(handle_);
  DestroyWindow(handle_);
  // StandardWndProc has cleared handle_ during WM_NCDESTROY, so this text reaches the windowless
  // branch of DefaultHandler and is kept for the next window.
  Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void TWinControl::DestroyHandle() {
  if (!handle_) return;
  SetControlState(ControlState() + TControlState{csDestroyingHandle});
  // Child windows are destroyed first, depth first, each under its own csDestroyingHandle flag.
  for (TWinControl* child : win_controls_) child->DestroyHandle();
  DestroyWnd();
  SetControlState(ControlState() - TControlState{csDestroyingHandle});
}

void TWinControl::RecreateWnd() {
  if (!handle_) return;
  SetControlState(ControlState() + TControlState{csRecreating});
  // No window is made here; UpdateControlState makes a new one only if the control is showing, and
  // a hidden one gets its window on demand.
  DestroyHandle();
  SetControlState(ControlState() - TControlState{csRecreating});
  UpdateControlState();
}

void TWinControl::UpdateControlState() {
  // Showing means visible with every ancestor showing; a control without a parent counts its
  // parent as showing.
  const bool show = Visible() && (Parent() ? Parent()->showing_ : true);
  // A window is created even when showing_ already matches, so a recreated window comes back.
  if (show && !handle_) HandleNeeded();
  // When the state is unchanged, the children are not visited either.
  if (show == showing_) return;
  showing_ = show;
  if (handle_) {
    SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  }
  // A change is passed on to every windowed child, which works out its own state from this
  // control's new showing_.
  for (TWinControl* child : win_controls_) child->UpdateControlState();
}

void TWinControl::CMVisibleChanged(TMessage&) { UpdateControlState(); }

void TWinControl::DefaultHandler(TMessage& message) {
  // Without a window, messages get the windowless handling of TControl.
  if (!handle_) {
    TControl::DefaultHandler(message);
    return;
  }
  // The procedure saved in CreateWnd: the native control's for subclassed controls, otherwise
  // DefWindowProcW.
  message.Result = CallWindowProcW(default_wnd_proc_, handle_, message.Msg, message.WParam, message.LParam);
}

HDC TWinControl::GetDeviceContext(HWND& window) {
  window = Handle();
  // The device context is released from the guard to the caller, who then owns it; a missing one
  // throws EOutOfResources.
  TWindowDC dc(window);
  if (!dc.Handle()) throw EOutOfResources(Format(u"No device context for '%s'", {Name()}));
  return dc.Release();
}

// ---- Children

TControl* TWinControl::Controls(int32_t index) const {
  const auto windowless = static_cast<int32_t>(controls_.size());
  // Indexes run over windowless children first, then windowed ones. With 2 windowless and 3
  // windowed children, index 3 gives win_controls_[1]; index 5 throws EListError.
  if (index < 0 || index >= ControlCount()) throw EListError(Format(u"List index out of bounds (%d)", {index}));
  return index < windowless ? controls_[static_cast<size_t>(index)]
                            : win_controls_[static_cast<size_t>(index - windowless)];
}

bool TWinControl::ContainsControl(const TControl* control) const {
  // The control itself counts, so a control contains itself.
  for (; control; control = control->Parent()) {
    if (control == this) return true;
  }
  return false;
}

void TWinControl::InsertControl(TControl* control) {
  if (control->Is<TWinControl>()) {
    // Appended at the end, so a new windowed child is last in tab order and topmost for
    // ControlAtPos.
    win_controls_.push_back(static_cast<TWinControl*>(control));
  } else {
    controls_.push_back(control);
  }
  control->parent_ = this;
  // While this control loads, ParentChanged is skipped for the child.
  if (!ComponentState().Contains(csLoading)) control->ParentChanged();
  if (auto* window = ObjectAs<TWinControl>(control)) {
    // May create the child's window right away when this control is showing.
    window->UpdateControlState();
  } else {
    control->Invalidate();
  }
  control->RequestAlign();
}

void TWinControl::RemoveControl(TControl* control) {
  if (auto* window = ObjectAs<TWinControl>(control)) {
    // The child's window goes before it leaves the list, because DestroyHandle walks
    // win_controls_.
    window->DestroyHandle();
    window->showing_ = false;
    std::erase(win_controls_, window);
  } else {
    control->InvalidateControl(control->Visible(), false);
    std::erase(controls_, control);
  }
  // Drops the mouse and capture references, so they do not point at a control that has left.
  ForgetChild(control);
  control->parent_ = nullptr;
  // The room an aligned child took goes to the others.
  if (control->Align() != alNone && !ComponentState().Contains(csDestroying)) Realign();
}

void TWinControl::ForgetChild(const TControl* control) {
  if (mouse_control_ == control) mouse_control_ = nullptr;
  if (TControlAccess::CaptureControlField() == control) SetCaptureControl(nullptr);
}

TControl* TWinControl::ControlAtPos(TPoint pos, bool allow_disabled, bool allow_win_controls, bool all_levels) const {
  // p is the point in the child's own coordinates; the child must contain it, be visible and
  // enabled (unless allow_disabled), and answer CM_HITTEST with a nonzero value.
  auto takes = [&](TControl* control) {
    const TPoint p{pos.X - control->Left(), pos.Y - control->Top()};
    return control->ClientRect().Contains(p) && control->Visible() && (control->Enabled() || allow_disabled) &&
           control->Perform(CM_HITTEST, 0, PointToLParam(p)) != 0;
  };
  TControl* found = nullptr;
  if (allow_win_controls) {
    // Windowed children win over windowless ones; within each list the last one, the topmost, is
    // tried first.
    for (auto it = win_controls_.rbegin(); !found && it != win_controls_.rend(); ++it) {
      if (takes(*it)) found = *it;
    }
  }
  for (auto it = controls_.rbegin(); !found && it != controls_.rend(); ++it) {
    if (takes(*it)) found = *it;
  }
  if (all_levels) {
    if (auto* window = ObjectAs<TWinControl>(found)) {
      const TPoint inner{pos.X - window->Left(), pos.Y - window->Top()};
      // The search goes down with the point made relative to the found control and always includes
      // windowed children; if nothing is found deeper, the found control stands.
      if (TControl* deeper = window->ControlAtPos(inner, allow_disabled, true, true)) found = deeper;
    }
  }
  return found;
}

void TWinControl::NotifyControls(UINT msg) {
  TMessage message{msg, 0, 0, 0};
  Broadcast(message);
}

void TWinControl::Broadcast(TMessage& message) {
  for (int32_t i = 0; i < ControlCount(); ++i) {
    Controls(i)->WindowProc(message);
    // Stops at the first child that sets a nonzero Result, so for CM_DIALOGKEY only one button
    // handles the key.
    if (message.Result != 0) return;
  }
}

void TWinControl::GetChildren(const TGetChildProc& proc, TComponent* root) {
  for (int32_t i = 0; i < ControlCount(); ++i) {
    TControl* child = Controls(i);
    // Only children whose owner is root are handed over; the others are skipped.
    if (child->Owner() == root) proc(child);
  }
}

// ---- Overrides of TControl

void TWinControl::SetParent(TWinControl* parent) {
  if (parent && parent_window_) throw EInvalidOperation(Format(u"Control '%s' has a parent window", {Name()}));
  TControl::SetParent(parent);
}

void TWinControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  // CheckNewSize may adjust the size or refuse it, in which case nothing moves.
  if (!CheckNewSize(width, height)) return;
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  if (handle_) {
    // The window reports its new place in WM_WINDOWPOSCHANGED.
    SetWindowPos(handle_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  const bool resized = width != width_ || height != height_;
  // Without a window the fields change directly, and the same follow-up runs as after a window
  // move.
  TControlAccess::SetBoundsFields(*this, left, top, width, height);
  BoundsChanged(resized);
}

void TWinControl::BoundsChanged(bool resized) {
  UpdateAnchorRules();
  TControlAccess::UpdateExplicitBounds(*this);
  RequestAlign();
  // A pure move only updates anchors and asks for alignment; children are realigned and Resize
  // fires only on a size change, and not while loading.
  if (!resized) return;
  Realign();
  if (!ComponentState().Contains(csLoading)) Resize();
}

void TWinControl::UpdateBoundsFromWindow() {
  RECT rect{};
  if (!GetWindowRect(handle_, &rect)) return;
  HWND parent = GetParent(handle_);
  if (parent && (GetWindowLongW(handle_, GWL_STYLE) & WS_CHILD)) {
    // Maps the two corners from screen to parent client coordinates. With the parent's client area
    // at screen (100,50) and a window rect of (110,60)-(210,90), the bounds become (10,10), 100 by
    // 30.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  }
  const TRect bounds = FromWinRect(rect);
  // No change, no notification; this also ends the round trip started by SetBounds.
  if (bounds == Bounds(left_, top_, width_, height_)) return;
  const bool resized = bounds.Width() != width_ || bounds.Height() != height_;
  TControlAccess::SetBoundsFields(*this, bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  BoundsChanged(resized);
}

void TWinControl::WMWindowPosChanged(TMessage& message) {
  DefaultHandler(message);
  // A null WINDOWPOS is skipped; otherwise the fields follow the window.
  if (handle_ && message.LParam) UpdateBoundsFromWindow();
}

void TWinControl::WMWindowPosChanging(TMessage& message) { WinControlWMWindowPosChangingSlot(*this, message); }

void DefaultWinControlWMWindowPosChanging(TWinControl& control, TMessage& message) {
  if (WINDOWPOS* pos = TWMWindowPosMsg{message}.WindowPos(); pos && !(pos->flags & SWP_NOSIZE)) {
    int32_t width = pos->cx;
    int32_t height = pos->cy;
    // The size limits apply to moves the system starts too; a refused size keeps the old size but
    // lets the move go ahead.
    if (control.CheckNewSize(width, height)) {
      pos->cx = width;
      pos->cy = height;
    } else {
      pos->flags |= SWP_NOSIZE;
    }
  }
  control.DefaultHandler(message);
}

TRect TWinControl::GetClientRect() const {
  RECT rect{};
  if (handle_ && ::GetClientRect(handle_, &rect)) return FromWinRect(rect);
  // Without a window the client area is estimated from the border: width 100 with border_width_ 2
  // gives 96, and sizes below zero become 0.
  return Rect(0, 0, std::max(width_ - 2 * border_width_, 0), std::max(height_ - 2 * border_width_, 0));
}

TPoint TWinControl::GetClientOrigin() const {
  POINT origin{0, 0};
  ::ClientToScreen(const_cast<TWinControl*>(this)->Handle(), &origin);
  return {origin.x, origin.y};
}

void TWinControl::CMEnabledChanged(TMessage&) {
  if (handle_) EnableWindow(handle_, Enabled());
  Invalidate();
}

void TWinControl::SetZOrder(bool top_most) {
  if (!Parent()) return;
  if (handle_) {
    // Without a parent, or without a window, nothing is reordered.
    SetWindowPos(handle_, top_most ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void TWinControl::Invalidate() { Perform(CM_INVALIDATE, 0, 0); }

void TWinControl::CMInvalidate(TMessage&) {
  // Opaque controls skip erasing the background, because they paint all of it.
  if (handle_) InvalidateRect(handle_, nullptr, !ControlStyle().Contains(csOpaque));
}

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

void TWinControl::Update() {
  if (handle_) UpdateWindow(handle_);
}

void TWinControl::CMColorChanged(TMessage& message) {
  brush_->SetColor(Color());
  // The children are told after the brush follows, so they can read the new colour.
  NotifyControls(CM_PARENTCOLORCHANGED);
  TControl::CMColorChanged(message);
}

void TWinControl::BrushChanged(TObject*) { Invalidate(); }

void TWinControl::CMFontChanged(TMessage& message) {
  // A live window gets the new font at once; a new window gets it in CreateHandle.
  if (handle_) Perform(WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), 0);
  NotifyControls(CM_PARENTFONTCHANGED);
  TControl::CMFontChanged(message);
}

void TWinControl::CMShowHintChanged(TMessage&) { NotifyControls(CM_PARENTSHOWHINTCHANGED); }

void TWinControl::CMSysColorChange(TMessage& message) {
  TMessage notify{CM_SYSCOLORCHANGE, message.WParam, message.LParam, 0};
  // Every child gets it, unlike Broadcast, which stops at the first nonzero Result.
  for (int32_t i = 0; i < ControlCount(); ++i) Controls(i)->WindowProc(notify);
}

void TWinControl::SetDoubleBuffered(bool value) {
  // An explicit value stops the control from following its parent's setting.
  parent_double_buffered_ = false;
  if (value == double_buffered_) return;
  double_buffered_ = value;
  NotifyControls(CM_PARENTDOUBLEBUFFEREDCHANGED);
  Invalidate();
}

void TWinControl::SetParentDoubleBuffered(bool value) {
  if (value == parent_double_buffered_) return;
  parent_double_buffered_ = value;
  // Turning on copies the parent's value right away; turning off keeps the current value.
  if (value) Perform(CM_PARENTDOUBLEBUFFEREDCHANGED, 0, 0);
}

void TWinControl::CMParentDoubleBufferedChanged(TMessage&) {
  if (!parent_double_buffered_ || !Parent()) return;
  // SetDoubleBuffered clears the following flag, so it is set back afterwards.
  SetDoubleBuffered(Parent()->DoubleBuffered());
  parent_double_buffered_ = true;
}

void TWinControl::ParentChanged() {
  TControl::ParentChanged();
  Perform(CM_PARENTDOUBLEBUFFEREDCHANGED, 0, 0);
}

void TWinControl::SetParentBackground(bool value) {
  if (value == ParentBackground()) return;
  TControlStyle style = ControlStyle();
  // Taking the parent's background and being opaque exclude each other: painting through needs the
  // background erased.
  if (value) {
    style.Include(csParentBackground);
    style.Exclude(csOpaque);
  } else {
    style.Exclude(csParentBackground);
    style.Include(csOpaque);
  }
  SetControlStyle(style);
  Invalidate();
}

// ---- Focus and keyboard

void TWinControl::SetTabStop(bool value) {
  if (value == tab_stop_) return;
  tab_stop_ = value;
  // A live window gets its style changed here; a future window picks the flag up in CreateParams.
  if (handle_) {
    const LONG style = GetWindowLongW(handle_, GWL_STYLE);
    SetWindowLongW(handle_, GWL_STYLE, value ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
  }
}

int32_t TWinControl::TabOrder() const {
  if (!Parent()) return -1;
  const auto& list = Parent()->win_controls_;
  // The tab order is the index among the parent's windowed children; -1 without a parent.
  return static_cast<int32_t>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TWinControl::SetTabOrder(int32_t value) {
  if (!Parent()) return;
  auto& list = Parent()->win_controls_;
  const int32_t current = TabOrder();
  // Out-of-range values are clamped: with 3 windowed siblings, 7 becomes 2 and -4 becomes 0.
  value = std::clamp<int32_t>(value, 0, static_cast<int32_t>(list.size()) - 1);
  if (value == current) return;
  list.erase(list.begin() + current);
  list.insert(list.begin() + value, this);
}

bool TWinControl::CanFocus() const {
  // Every ancestor must be visible and enabled as well.
  for (const TWinControl* control = this; control; control = control->Parent()) {
    if (!control->Visible() || !control->Enabled()) return false;
  }
  return true;
}

bool TWinControl::Focused() const { return handle_ && GetFocus() == handle_; }

void TWinControl::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation(u"Cannot focus a disabled or invisible window");
  ::SetFocus(Handle());
}

void TWinControl::KeyDown(uint16_t& key, TShiftState shift) { OnKeyDown(this, key, shift); }
void TWinControl::KeyUp(uint16_t& key, TShiftState shift) { OnKeyUp(this, key, shift); }
void TWinControl::KeyPress(char16_t& key) { OnKeyPress(this, key); }

namespace {

// Enter and Escape, unless the window wants them itself (a multi-line edit
// box): they belong to the window's default and cancel buttons.
bool IsDialogKey(TWinControl& control, uint16_t key, const TMessage& message) {
  // Only plain Enter and Escape count; with Alt or Ctrl held they stay with the control.
  if (key != VK_RETURN && key != VK_ESCAPE) return false;
  if (KeyboardShiftState().Contains(ssAlt) || KeyboardShiftState().Contains(ssCtrl)) return false;
  MSG msg{control.HandleAllocated() ? control.Handle() : nullptr, message.Msg, message.WParam, message.LParam, 0, {}};
  TMessage query{WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(&msg), 0};
  // Asks the window's own procedure through WM_GETDLGCODE; a window that wants all keys or this
  // message keeps the key.
  control.DefaultHandler(query);
  return (query.Result & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) == 0;
}

TWinControl& TopLevelParent(TWinControl& control) {
  TWinControl* top = &control;
  while (top->Parent()) top = top->Parent();
  return *top;
}

}  // namespace

void TWinControl::WMKeyDown(TMessage& message) {
  auto key = TWMKey{message}.CharCode();
  // The OnKeyDown handler may change the key, or set it to 0 to swallow it.
  KeyDown(key, KeyboardShiftState());
  if (key == 0) return;  // swallowed
  // The top-level control broadcasts CM_DIALOGKEY to its children; a nonzero answer means a button
  // took the key, and the native procedure never sees it.
  if (IsDialogKey(*this, key, message) && TopLevelParent(*this).Perform(CM_DIALOGKEY, key, message.LParam) != 0) {
    return;
  }
  // The key, possibly changed by the handler, is written back before default handling.
  TWMKey{message}.SetCharCode(key);
  DefaultHandler(message);
}

void TWinControl::CMDialogKey(TMessage& message) { Broadcast(message); }

void TWinControl::WMNotifyFromChild(TMessage& message) {
  // For WM_COMMAND and WM_CTLCOLOR..., LParam is the sending child's window; only a direct child
  // gets the reflected message, and its answer, such as a brush, becomes this result.
  TWinControl* child = FindControl(reinterpret_cast<HWND>(message.LParam));
  if (child && child != this && child->Parent() == this) {
    message.Result = child->Perform(CN_BASE + message.Msg, message.WParam, message.LParam);
    return;
  }
  DefaultHandler(message);
}

void TWinControl::WMKeyUp(TMessage& message) {
  auto key = TWMKey{message}.CharCode();
  KeyUp(key, KeyboardShiftState());
  if (key == 0) return;
  TWMKey{message}.SetCharCode(key);
  DefaultHandler(message);
}

void TWinControl::WMChar(TMessage& message) {
  auto key = static_cast<char16_t>(TWMKey{message}.CharCode());
  KeyPress(key);
  if (key == 0) return;
  TWMKey{message}.SetCharCode(key);
  DefaultHandler(message);
}

void TWinControl::WMMouseActivate(TMessage& message) {
  // The button comes from the mouse message in the high word.
  const UINT mouse_msg = HIWORD(message.LParam);
  // Any other button message counts as the left button.
  const TMouseButton button = mouse_msg == WM_RBUTTONDOWN ? mbRight : mouse_msg == WM_MBUTTONDOWN ? mbMiddle : mbLeft;
  POINT cursor{};
  GetCursorPos(&cursor);
  const TPoint pos = ScreenToClient({cursor.x, cursor.y});
  // The hit-test code is read as signed, because codes such as HTERROR are negative.
  const auto hit_test = static_cast<int16_t>(LOWORD(message.LParam));
  // Indexed by the position of the TMouseActivate value; maDefault is answered separately.
  static constexpr LRESULT kAnswers[] = {0, MA_ACTIVATE, MA_ACTIVATEANDEAT, MA_NOACTIVATE, MA_NOACTIVATEANDEAT};
  const TMouseActivate answer = MouseActivate(button, KeyboardShiftState(), pos.X, pos.Y, hit_test);
  if (answer == maDefault) {
    DefaultHandler(message);
  } else {
    message.Result = kAnswers[answer];
  }
}

void TWinControl::WMContextMenu(TMessage& message) {
  // From the keyboard the point is (-1, -1) and stays so.
  TPoint pos = PointFromLParam(message.LParam);
  // Only a real mouse point is converted, so (-1,-1) still tells DoContextPopup that the keyboard
  // asked.
  if (pos.X != -1 || pos.Y != -1) pos = ScreenToClient(pos);
  if (!DoContextPopup(pos)) DefaultHandler(message);
}

void TWinControl::WMSetFocus(TMessage& message) {
  DefaultHandler(message);
  // OnEnter and OnExit fire after the native procedure has handled the focus change.
  OnEnter(this);
}

void TWinControl::WMKillFocus(TMessage& message) {
  DefaultHandler(message);
  OnExit(this);
}

// ---- Messages

void TWinControl::WndProc(TMessage& message) { WinControlWndProcSlot(*this, message); }

void DefaultWinControlWndProc(TWinControl& control, TMessage& message) {
  // Three stages in order, and the first to consume the message ends it: special cases, then mouse
  // routing to children, then general control handling.
  if (TControlAccess::WinControlSpecialCases(control, message)) return;
  if (TControlAccess::RouteMouseToChild(control, message)) return;
  TControlAccess::ControlWndProc(control, message);
}

void TWinControl::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_PAINT: WMPaint(message); break;
    case WM_ERASEBKGND: WMEraseBkgnd(message); break;
    case WM_PRINT: WMPrint(message); break;
    case WM_PRINTCLIENT: WMPrintClient(message); break;
    case WM_WINDOWPOSCHANGING: WMWindowPosChanging(message); break;
    case WM_SETCURSOR: WMSetCursor(message); break;
    case WM_NCHITTEST: WMNCHitTest(message); break;
    case WM_NCCALCSIZE: WMNCCalcSize(message); break;
    case WM_NCPAINT: WMNCPaint(message); break;
    case WM_KEYDOWN: WMKeyDown(message); break;
    case WM_KEYUP: WMKeyUp(message); break;
    case WM_CHAR: WMChar(message); break;
    case WM_MOUSEACTIVATE: WMMouseActivate(message); break;
    case WM_CONTEXTMENU: WMContextMenu(message); break;
    case CM_INVALIDATE: CMInvalidate(message); break;
    case WM_COMMAND:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    // Child notifications and colour requests arrive at the parent and are reflected to the
    // sending child.
    case WM_CTLCOLORSTATIC: WMNotifyFromChild(message); break;
    case CM_DIALOGKEY: CMDialogKey(message); break;
    case CM_PARENTDOUBLEBUFFEREDCHANGED: CMParentDoubleBufferedChanged(message); break;
    case WM_SETFOCUS: WMSetFocus(message); break;
    case WM_KILLFOCUS: WMKillFocus(message); break;
    default: TControl::Dispatch(message); break;
  }
}

void TWinControl::WMNCHitTest(TMessage& message) {
  DefaultHandler(message);
  // A control that lets the point through (CM_HITTEST -1) passes the mouse
  // on to the window below.
  if (message.Result == HTCLIENT && handle_) {
    // LParam carries screen coordinates; CM_HITTEST expects client coordinates.
    POINT p{PointFromLParam(message.LParam).X, PointFromLParam(message.LParam).Y};
    ::ScreenToClient(handle_, &p);
    // HTTRANSPARENT makes the system offer the mouse to the window underneath.
    if (Perform(CM_HITTEST, 0, PointToLParam({p.x, p.y})) == -1) message.Result = HTTRANSPARENT;
  }
}
