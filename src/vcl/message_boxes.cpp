#include "vcl/message_boxes.h"

#include <optional>
#include <vector>

#include "rtl/wide_string.h"
#include "vcl/application_identity.h"
#include "vcl/task_windows.h"

namespace {

constinit TMessageBoxResponder g_responder = nullptr;

// The identifiers of the buttons of each MB_ button set, in their order.
std::vector<int> ButtonIds(UINT buttons) {
  switch (buttons & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE: return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default: return {IDOK};
  }
}

// Renames the buttons of the box about to be shown on this thread: the
// system's box takes no texts of its own, so its buttons are renamed when
// it is first activated, before it is painted.
class TButtonRenamer {
 public:
  explicit TButtonRenamer(const TMessageBoxRequest& request) : request_(request) {
    if (request.buttonCaptions.empty()) return;
    t_active = this;
    hook_ = SetWindowsHookExW(WH_CBT, &TButtonRenamer::Hook, nullptr, GetCurrentThreadId());
  }
  ~TButtonRenamer() {
    Unhook();
    if (t_active == this) t_active = nullptr;
  }
  TButtonRenamer(const TButtonRenamer&) = delete;
  TButtonRenamer& operator=(const TButtonRenamer&) = delete;

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wparam, LPARAM lparam) {
    TButtonRenamer* self = t_active;
    const HHOOK hook = self ? self->hook_ : nullptr;
    if (self && code == HCBT_ACTIVATE) {
      self->Rename(reinterpret_cast<HWND>(wparam));
      self->Unhook();
    }
    return CallNextHookEx(hook, code, wparam, lparam);
  }
  void Rename(HWND box) const {
    const std::vector<int> ids = ButtonIds(request_.buttons);
    for (size_t i = 0; i < ids.size() && i < request_.buttonCaptions.size(); ++i) {
      SetDlgItemTextW(box, ids[i], WideCStr(request_.buttonCaptions[i]));
    }
  }
  void Unhook() {
    if (hook_) UnhookWindowsHookEx(hook_);
    hook_ = nullptr;
  }

  static thread_local TButtonRenamer* t_active;
  const TMessageBoxRequest& request_;
  HHOOK hook_ = nullptr;
};

thread_local TButtonRenamer* TButtonRenamer::t_active = nullptr;

int ShowSystemBox(const TMessageBoxRequest& request) {
  // A box of the whole program (owned by the hidden application window or
  // by none) keeps every window of the program from input while it is open,
  // so that no handler runs again underneath it.
  std::optional<TTaskWindowsDisabled> modal;
  if (!request.owner || request.owner == ApplicationIdentity().handle) modal.emplace();
  const TButtonRenamer renamer(request);
  return MessageBoxW(request.owner, WideCStr(request.text), WideCStr(request.caption),
                     request.icon | request.buttons | request.defaultButton);
}

// A message that ends in a full stop (or another closing mark) is shown as
// it is; others get one, as the system's own error texts have.
String WithClosingMark(const String& text) {
  if (text.empty()) return text;
  const char16_t last = text.back();
  if (last == u'.' || last == u'!' || last == u'?' || last == u':') return text;
  return text + u'.';
}

}  // namespace

int ShowMessageBox(const TMessageBoxRequest& request) {
  return g_responder ? g_responder(request) : ShowSystemBox(request);
}

ScopedMessageBoxResponder::ScopedMessageBoxResponder(TMessageBoxResponder responder)
    : previous_(g_responder) {
  g_responder = responder;
}

ScopedMessageBoxResponder::~ScopedMessageBoxResponder() { g_responder = previous_; }

void ShowMessage(const String& text) {
  ShowMessageBox({.owner = ApplicationIdentity().handle, .text = text, .caption = ApplicationTitle()});
}

void ShowOwnedWarning(HWND owner, const String& text, const String& caption) {
  ShowMessageBox({.owner = owner, .text = text, .caption = caption, .icon = MB_ICONWARNING});
}

void ShowErrorMessage(HWND owner, const String& text) {
  ShowMessageBox({.owner = owner, .text = text, .caption = u"Error", .icon = MB_ICONERROR});
}

void ShowExceptionMessage(const Exception& error) {
  if (dynamic_cast<const EAbort*>(&error)) return;
  ShowMessageBox({.owner = ApplicationIdentity().handle,
                  .text = WithClosingMark(error.Message()),
                  .caption = ApplicationTitle(),
                  .icon = MB_ICONERROR});
}
