/*
 * Carries out the suite's side of an install. ChangeWithSuiteStopped checks the skin folder with a
 * probe file, ends the suite's processes and waits for them against one tick deadline, then runs
 * the caller's change and starts the suite again. The same deadline is passed into the change, so
 * the copies made by InstallFile retry files the ending suite still holds until that moment.
 * KeepPainted runs between wait slices so the owner window keeps painting. Failed files become
 * sentences in a problems list and the change goes on, while refusals made before any file is
 * touched come back with a reason.
 */
#include "tool/skin_installer.h"

#include <algorithm>

#include "engine/support/safe_file_io.h"
#include "rtl/exceptions.h"
#include "rtl/filesystem.h"
#include "rtl/numbers.h"
#include "rtl/syserror.h"
#include "rtl/wide_string.h"
#include "system/process_exits.h"
#include "system/processes.h"
#include "system/system_api.h"
#include "tool/ini_text_file.h"

namespace {

// How often a wait for the suite or a held file lets the window paint.
constexpr DWORD kWaitSliceMs = 100;

// These errors mean another process still has the target open or mapped. Only these are worth a
// retry, since the suite's exit may release them; any other error ends the copy at once.
bool IsHeldByAnotherProcess(uint32_t error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_USER_MAPPED_FILE ||
         error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

String Quoted(const String& path) { return u"\"" + path + u"\""; }

// keep_painted is optional; an empty function is skipped.
void KeepPainted(const TSkinInstallRequest& request) {
  if (request.keep_painted) request.keep_painted();
}

// 0 or the system's error code of the copy that failed for good.
uint32_t CopyReplacing(const TSkinInstallRequest& request, const String& source, const String& target,
                       uint64_t deadline) {
  // The source is read once, before the loop. A failed read returns its code with no retry, and
  // each retry writes the same bytes.
  TBytes bytes;
  if (const int32_t error = ReadWholeFile(source, bytes)) return uint32_t(error);
  for (;;) {
    const uint32_t error = uint32_t(ReplaceFileContent(target, bytes));
    // Stops on success, on an error no other process causes, or once the deadline has passed. For
    // example, a sharing violation 50 ms before the deadline sleeps 100 ms and tries once more,
    // then returns that error if it persists.
    if (error == 0 || !IsHeldByAnotherProcess(error) || GetTickCount64() >= deadline) return error;
    Sleep(kWaitSliceMs);
    KeepPainted(request);
  }
}

// True when every PAVO.exe ended before `deadline`.
bool WaitForSuiteToEnd(const TSkinInstallRequest& request, uint64_t deadline) {
  for (;;) {
    const uint64_t now = GetTickCount64();
    // Each wait lasts at most one slice and never runs past the deadline. With 30 ms left it waits
    // 30 ms; past the deadline it passes 0.
    const uint32_t slice = uint32_t(std::min<uint64_t>(kWaitSliceMs, now >= deadline ? 0 : deadline - now));
    if (WaitForProcessesToEnd(u"PAVO.exe", slice)) return true;
    // The deadline is checked after the wait, so a deadline that has already passed on entry still
    // gets one attempt.
    if (GetTickCount64() >= deadline) return false;
    KeepPainted(request);
  }
}

bool StartSuite(const TSkinInstallRequest& request) {
  const String suite = request.install_dir + u"Pavo.exe";
  const HINSTANCE result =
      CurrentSystemApi().ShellExecuteW(request.owner, L"Open", WideCStr(suite), nullptr, nullptr, SW_SHOWNORMAL);
  // ShellExecuteW reports success with a value above 32; lower values are error codes.
  return reinterpret_cast<intptr_t>(result) > 32;
}

// Builds a result with no problems, for refusals decided before any file is changed.
TSuiteChangeResult Refused(TSuiteChangeRefusal refusal, String reason, uint32_t error = 0) {
  TSuiteChangeResult result;
  result.refusal = refusal;
  result.reason = std::move(reason);
  result.error = error;
  return result;
}

}  // namespace

uint32_t FolderWriteError(const String& folder) {
  // A file of this process's own, gone again when its handle closes.
  const String probe = folder + u"~SkinTool" + IntToHex(uint32_t(GetCurrentProcessId()), 1) + u".tmp";
  // Share mode 0 and CREATE_ALWAYS make a fresh file, and delete-on-close removes it when the
  // handle closes, so a successful probe leaves nothing behind. The process id in the name keeps
  // two running tools apart.
  const HANDLE file = CreateFileW(WideCStr(probe), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  CloseHandle(file);
  return 0;
}

bool InstallFile(const TSkinInstallRequest& request, const String& source, const String& target, uint64_t deadline,
                 std::vector<String>& problems) {
  const TLogSink& log = request.log;
  // A success is only logged. A failure is logged and also added to problems, so the caller can go
  // on with its other files.
  const uint32_t error = CopyReplacing(request, source, target, deadline);
  if (error == 0) {
    if (log) log(u"Copied " + Quoted(source) + u" to " + Quoted(target));
    return true;
  }
  const String problem = Quoted(target) + u" could not be replaced: " + SysErrorMessage(error) + u".";
  if (log) log(problem);
  problems.push_back(problem);
  return false;
}

String InstalledSkinPath(const String& install_dir, const String& name) {
  return install_dir + u"Skin\\" + name + u".dll";
}

bool SetProductSkin(const String& data_dir, const String& name) {
  const String settings = data_dir + u"Main.ini";
  // A missing Main.ini is not created, and false tells the caller nothing was written. Read or
  // write errors of the file layer propagate as exceptions.
  if (!FileExists(settings)) return false;
  TIniTextFile file(ReadFileBytes(settings));
  file.WriteString(u"Main", u"Skin", name);
  WriteFileBytes(settings, file.Bytes());
  return true;
}

bool InstallSkinFiles(const TSkinInstallRequest& request, uint64_t deadline, std::vector<String>& problems) {
  const String skin_dir = request.install_dir + u"Skin\\";
  const String packages = request.tool_dir + u"NewSkin\\";
  bool skin_installed = false;
  // Each package is copied only when its build left it in NewSkin. Only the skin's own package
  // decides the result; a failed public.dll shows up in problems but not in the return value.
  if (FileExists(packages + request.name + u".rcc")) {
    skin_installed = InstallFile(request, packages + request.name + u".rcc",
                                 InstalledSkinPath(request.install_dir, request.name), deadline, problems);
  }
  if (FileExists(packages + u"public.rcc")) {
    InstallFile(request, packages + u"public.rcc", skin_dir + u"public.dll", deadline, problems);
  }
  return skin_installed;
}

TSuiteChangeResult ChangeWithSuiteStopped(const TSkinInstallRequest& request, const TSuiteFilesChange& change) {
  const String skin_dir = request.install_dir + u"Skin\\";
  if (!DirectoryExists(skin_dir)) {
    // The suite's folders belong to its installer; none is made here.
    return Refused(TSuiteChangeRefusal::SkinFolderMissing,
                   u"The skin folder of Systavo " + Quoted(skin_dir) + u" does not exist.");
  }
  // Both folder checks run before the suite is ended, so a refusal here leaves the suite running.
  if (const uint32_t error = FolderWriteError(skin_dir)) {
    return Refused(TSuiteChangeRefusal::SkinFolderNotWritable,
                   u"The skin folder of Systavo " + Quoted(skin_dir) + u" cannot be written: " + SysErrorMessage(error) +
                       u".",
                   error);
  }
  // The deadline starts only after the processes have been asked to end.
  TerminateProcessesByName(u"PAVO.exe");
  // The copies retry until the same bound, in case a process did not let
  // go of its files in time.
  const uint64_t deadline = GetTickCount64() + request.suite_exit_timeout_ms;
  // On a time-out the suite is not started again, so no second copy runs beside the one that would
  // not end.
  if (!WaitForSuiteToEnd(request, deadline)) {
    if (request.log) request.log(u"Systavo did not end; its files were left alone.");
    return Refused(TSuiteChangeRefusal::SuiteStillRunning,
                   u"Systavo is still running and could not be closed; it may have been started by another user or "
                   u"as administrator. Close Systavo yourself, then try again.");
  }
  TSuiteChangeResult result;
  String reason;
  // A false from the change marks the result Withheld but still falls through to the restart,
  // since the suite was already ended.
  if (!change(deadline, result.problems, reason)) {
    result.refusal = TSuiteChangeRefusal::Withheld;
    result.reason = reason;
  }
  // A failed start is only added as a problem; any refusal stays as it was.
  if (!StartSuite(request)) {
    result.problems.push_back(u"Systavo could not be started from " + Quoted(request.install_dir + u"Pavo.exe") + u".");
  }
  return result;
}

void SelectSkin(const TSkinInstallRequest& request, const String& skin, std::vector<String>& problems) {
  // SetProductSkin's false for a missing Main.ini is ignored here, so no line is added then; only
  // an exception becomes a problem.
  try {
    SetProductSkin(request.data_dir, skin);
  } catch (const Exception& error) {
    problems.push_back(u"The skin could not be selected in " + Quoted(request.data_dir + u"Main.ini") + u": " +
                       error.Message());
  }
}
