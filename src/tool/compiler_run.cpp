#include "tool/compiler_run.h"

#include <windows.h>
#include <shellapi.h>

#include "rtl/wide_string.h"

namespace {

// How long a terminated compiler is given to go away before its output is
// looked at.
constexpr DWORD kTerminationWaitMs = 5000;

// Waits for `process` until `deadline` (a GetTickCount64 value), handing
// arriving messages to `pump`. True when the process ended.
bool WaitForProcess(HANDLE process, uint64_t deadline, const TWaitMessagePump& pump) {
  for (;;) {
    const uint64_t now = GetTickCount64();
    const DWORD left = now >= deadline ? 0 : DWORD(deadline - now);
    const DWORD result =
        pump ? MsgWaitForMultipleObjects(1, &process, FALSE, left, QS_ALLINPUT) : WaitForSingleObject(process, left);
    if (result == WAIT_OBJECT_0) return true;
    if (!pump || result != WAIT_OBJECT_0 + 1) return false;
    pump();
  }
}

}  // namespace

TCompilerRun RunCompiler(const String& program, const String& parameters, const String& working_dir,
                         uint32_t timeout_ms, const TWaitMessagePump& pump) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.hwnd = nullptr;
  info.lpVerb = L"open";
  info.lpFile = WideCStr(program);
  info.lpParameters = WideCStr(parameters);
  info.lpDirectory = WideCStr(working_dir);
  info.nShow = SW_HIDE;
  TCompilerRun run;
  const uint64_t started = GetTickCount64();
  if (!ShellExecuteExW(&info) || !info.hProcess) return run;

  if (WaitForProcess(info.hProcess, started + timeout_ms, pump)) {
    run.outcome = TCompilerRunOutcome::Ended;
    DWORD exit_code = 0;
    GetExitCodeProcess(info.hProcess, &exit_code);
    run.exit_code = exit_code;
  } else {
    TerminateProcess(info.hProcess, 1);
    WaitForSingleObject(info.hProcess, kTerminationWaitMs);
    run.outcome = TCompilerRunOutcome::TimedOut;
  }
  run.duration_ms = uint32_t(GetTickCount64() - started);
  CloseHandle(info.hProcess);
  return run;
}
