// The Systavo Skin Tool's entry point: the engine starts first, then one copy
// per desktop, the main window and the message loop; the engine stops last.
// Arguments are not interpreted; only whether there are any matters: a second
// copy started without arguments ends at once and silently.

#include "vcl/win_api.h"

#include "engine/button/image_button_win.h"
#include "engine/engine_startup.h"
#include "tool/main_form.h"
#include "vcl/application.h"
#include "vcl/standard_classes.h"

namespace {

constexpr wchar_t kTitle[] = L"Systavo Skin Tool";

void RunSkinTool() {
  RegisterStandardControlClasses();
  RegisterImageButtonClass();
  Application()->Initialize();
  Application()->SetTitle(u"Systavo Skin Tool");
  Application()->SetMainFormOnTaskBar(true);
  TfrmMain* frmMain = nullptr;
  Application()->CreateForm(frmMain);
  Application()->Run();
  DoneApplication();
}

}  // namespace

int wmain(int argc, wchar_t**) {
  // Without the engine no picture of the window could load: say so rather
  // than show a broken window.
  if (!StartEngine()) {
    MessageBoxW(nullptr, L"The drawing engine could not be started.", kTitle, MB_OK | MB_ICONERROR);
    return 1;
  }
  // Kept by the first copy until it ends. The name is the title, in the
  // session's own namespace: one copy per desktop.
  HANDLE instance = CreateMutexW(nullptr, TRUE, kTitle);
  const bool another_copy_runs = GetLastError() == ERROR_ALREADY_EXISTS;
  if (another_copy_runs && argc <= 1) {
    if (instance) {
      ReleaseMutex(instance);
      CloseHandle(instance);
    }
    StopEngine();
    return 0;
  }
  try {
    RunSkinTool();
  } catch (const Exception& error) {
    Application()->ShowException(error);
  }
  StopEngine();
  return 0;
}
