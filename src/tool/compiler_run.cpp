#include "tool/compiler_run.h"

#include <windows.h>
#include <shellapi.h>

#include "rtl/wide_string.h"

namespace {

// How long a terminated compiler is given to go away before its output is
// looked at.
constexpr DWORD kTerminationWaitMs = 5000;

}  // namespace

TCompilerRunOutcome RunCompiler(const String& program, const String& parameters, const String& working_dir,
                                uint32_t timeout_ms) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.hwnd = nullptr;
  info.lpVerb = L"open";
  info.lpFile = WideCStr(program);
  info.lpParameters = WideCStr(parameters);
  info.lpDirectory = WideCStr(working_dir);
  info.nShow = SW_HIDE;
  if (!ShellExecuteExW(&info) || !info.hProcess) return TCompilerRunOutcome::NotStarted;

  TCompilerRunOutcome outcome = TCompilerRunOutcome::Ended;
  if (WaitForSingleObject(info.hProcess, timeout_ms) != WAIT_OBJECT_0) {
    TerminateProcess(info.hProcess, 1);
    WaitForSingleObject(info.hProcess, kTerminationWaitMs);
    outcome = TCompilerRunOutcome::TimedOut;
  }
  CloseHandle(info.hProcess);
  return outcome;
}
