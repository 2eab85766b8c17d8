#include "tool/skin_installer.h"

#include "rtl/exceptions.h"
#include "rtl/filesystem.h"
#include "rtl/syserror.h"
#include "rtl/wide_string.h"
#include "system/process_exits.h"
#include "system/processes.h"
#include "system/system_api.h"
#include "tool/ini_text_file.h"
#include "tool/skin_backup.h"

namespace {

constexpr DWORD kCopyRetryPauseMs = 100;

bool IsHeldByAnotherProcess(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_USER_MAPPED_FILE;
}

String Quoted(const String& path) { return u"\"" + path + u"\""; }

// False with the system's error code when the copy failed for good.
bool CopyReplacing(const String& source, const String& target, uint64_t deadline, DWORD& error) {
  for (;;) {
    if (CopyFileW(WideCStr(source), WideCStr(target), FALSE)) return true;
    error = GetLastError();
    if (!IsHeldByAnotherProcess(error) || GetTickCount64() >= deadline) return false;
    Sleep(kCopyRetryPauseMs);
  }
}

bool StartSuite(const TSkinInstallRequest& request) {
  const String suite = request.install_dir + u"Pavo.exe";
  const HINSTANCE result =
      CurrentSystemApi().ShellExecuteW(request.owner, L"Open", WideCStr(suite), nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<intptr_t>(result) > 32;
}

}  // namespace

bool InstallFile(const String& source, const String& target, uint64_t deadline, std::vector<String>& problems,
                 const TLogSink& log) {
  DWORD error = ERROR_SUCCESS;
  if (CopyReplacing(source, target, deadline, error)) {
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
  if (!FileExists(settings)) return false;
  TIniTextFile file(ReadFileBytes(settings));
  file.WriteString(u"Main", u"Skin", name);
  WriteFileBytes(settings, file.Bytes());
  return true;
}

bool InstallSkinFiles(const TSkinInstallRequest& request, uint64_t deadline, std::vector<String>& problems) {
  const String skin_dir = request.install_dir + u"Skin\\";
  if (!DirectoryExists(skin_dir)) {
    // The suite's folders belong to its installer; none is made here.
    problems.push_back(u"The skin folder of Systavo " + Quoted(skin_dir) + u" does not exist.");
    return false;
  }
  const String packages = request.tool_dir + u"NewSkin\\";
  bool skin_installed = false;
  if (FileExists(packages + request.name + u".rcc")) {
    skin_installed = InstallFile(packages + request.name + u".rcc", InstalledSkinPath(request.install_dir, request.name),
                                 deadline, problems, request.log);
  }
  if (FileExists(packages + u"public.rcc")) {
    InstallFile(packages + u"public.rcc", skin_dir + u"public.dll", deadline, problems, request.log);
  }
  return skin_installed;
}

std::vector<String> ChangeWithSuiteStopped(const TSkinInstallRequest& request, const TSuiteFilesChange& change) {
  std::vector<String> problems;
  TerminateProcessesByName(u"PAVO.exe");
  // The copies retry until the same bound, in case a process did not let
  // go of its files in time.
  const uint64_t deadline = GetTickCount64() + request.suite_exit_timeout_ms;
  WaitForProcessesToEnd(u"PAVO.exe", request.suite_exit_timeout_ms);
  change(deadline, problems);
  if (!StartSuite(request)) problems.push_back(u"Systavo could not be started from " + Quoted(request.install_dir + u"Pavo.exe") + u".");
  return problems;
}

void SelectSkin(const TSkinInstallRequest& request, const String& skin, std::vector<String>& problems) {
  try {
    SetProductSkin(request.data_dir, skin);
  } catch (const Exception& error) {
    problems.push_back(u"The skin could not be selected in " + Quoted(request.data_dir + u"Main.ini") + u": " +
                       error.Message());
  }
}

std::vector<String> ApplySkin(const TSkinInstallRequest& request) {
  return ChangeWithSuiteStopped(request, [&request](uint64_t deadline, std::vector<String>& problems) {
    String backup_problem;
    if (!KeepSkinBackup(request, backup_problem)) problems.push_back(backup_problem);
    if (InstallSkinFiles(request, deadline, problems)) {
      SelectSkin(request, request.name, problems);
    } else if (FileExists(request.data_dir + u"Main.ini")) {
      problems.push_back(u"The skin was not selected in " + Quoted(request.data_dir + u"Main.ini") +
                         u" because its package is not installed.");
    }
  });
}
