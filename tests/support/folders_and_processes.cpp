/*
 * Scratch folders, child processes, Wine's per-program version key and a probe runner for the
 * system tests, built directly on Win32 calls. TempFolder names its folder after the process id
 * and a per-process counter, and removes it recursively through RemoveTree on destruction.
 * ChildProcess owns a PROCESS_INFORMATION; after a failed start it is all zeros, and every other
 * member then does nothing. NewChildProcesses keeps the process ids seen at construction and later
 * follows parent ids down from this process to find new descendants. RunProbeAs chains these
 * guards (copy into a TempFolder, write the Wine key, start, wait, read the report), and their
 * destructors undo them in reverse order.
 */
#include "support/folders_and_processes.h"

#include <shellapi.h>
#include <tlhelp32.h>

#include <cwchar>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "rtl/wide_string.h"

namespace {

// Depth-first removal: files and subfolders are deleted during enumeration, and the folder itself
// only at the end; failures are ignored, so a file that cannot be deleted leaves its folders in
// place.
void RemoveTree(const String& path) {
  WIN32_FIND_DATAW found;
  const String pattern = path + u"\\*";
  const HANDLE search = FindFirstFileW(WideCStr(pattern), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const String name = FromWide(found.cFileName);
      // The find functions also list the folder's own "." and ".." entries, and recursing into
      // them would climb upward or never end.
      if (name == u"." || name == u"..") continue;
      const String full = path + u"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(full);
      else
        DeleteFileW(WideCStr(full));
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  // Runs even when the search fails, for example on a folder that does not exist.
  RemoveDirectoryW(WideCStr(path));
}

// Process id -> parent process id of every running process.
std::map<DWORD, DWORD> RunningProcesses() {
  std::map<DWORD, DWORD> parents;
  // A failed snapshot gives an empty map, so callers see no running processes rather than an
  // error.
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return parents;
  PROCESSENTRY32W entry{};
  // Process32FirstW requires dwSize to be set to the structure's size before the first call.
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    parents[entry.th32ProcessID] = entry.th32ParentProcessID;
  CloseHandle(snapshot);
  return parents;
}

}  // namespace

TempFolder::TempFolder() {
  wchar_t temp[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  // The counter keeps the folders of one process apart, and the process id keeps parallel test
  // programs apart, e.g. ...\rd-system-1234-1 and then ...-2; GetTempPathW's result already ends
  // in a backslash.
  static int counter = 0;
  path_ = FromWide(temp, length) + u"rd-system-" + Utf8ToString(std::to_string(GetCurrentProcessId())) + u"-" +
          Utf8ToString(std::to_string(++counter));
  // A failure to create the folder is not reported; MakeFile and MakeFolder below it then fail
  // silently as well.
  CreateDirectoryW(WideCStr(path_), nullptr);
}

TempFolder::~TempFolder() { RemoveTree(path_); }

String TempFolder::MakeFile(const String& relativeName) {
  const String full = path_ + u"\\" + relativeName;
  // CREATE_ALWAYS leaves an empty file, truncating one that already exists, and the handle is
  // closed at once so the file is not held open.
  const HANDLE file = CreateFileW(WideCStr(full), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return full;
}

String TempFolder::MakeFolder(const String& relativeName) {
  const String full = path_ + u"\\" + relativeName;
  CreateDirectoryW(WideCStr(full), nullptr);
  return full;
}

bool RunningUnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  // Wine's ntdll exports wine_get_version, and Windows' own ntdll does not.
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

String TestProgramFolder() {
  wchar_t name[MAX_PATH];
  const String path = FromWide(name, GetModuleFileNameW(nullptr, name, MAX_PATH));
  // Keeps everything up to and including the last backslash, e.g. C:\t\tests.exe gives C:\t\.
  return path.substr(0, path.find_last_of(u'\\') + 1);
}

ChildProcess::ChildProcess(const String& exePath, const String& arguments) {
  // The program name is quoted so that a path containing spaces stays one argument.
  String commandLine = u"\"" + exePath + u"\"";
  if (!arguments.empty()) commandLine += u" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // CreateProcessW may write into its command line, hence the writable WideBuffer; after a failed
  // start info_ is zeroed, so started() is false and the destructor closes nothing.
  if (!CreateProcessW(WideCStr(exePath), WideBuffer(commandLine), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info_))
    info_ = {};
}

ChildProcess::~ChildProcess() {
  if (!started()) return;
  // Terminates first, so the handles are closed only after the process has ended or five seconds
  // have passed.
  Terminate();
  CloseHandle(info_.hThread);
  CloseHandle(info_.hProcess);
}

bool ChildProcess::WaitForExit(DWORD milliseconds) const {
  return started() && WaitForSingleObject(info_.hProcess, milliseconds) == WAIT_OBJECT_0;
}

DWORD ChildProcess::ExitCode() const {
  // A process that never started reports STILL_ACTIVE, the same as one still running.
  DWORD code = STILL_ACTIVE;
  if (started()) GetExitCodeProcess(info_.hProcess, &code);
  return code;
}

void ChildProcess::Terminate() {
  // WaitForExit(0) is true for a process that has already ended, so it is not terminated a second
  // time.
  if (!started() || WaitForExit(0)) return;
  TerminateProcess(info_.hProcess, 1);
  WaitForExit(5000);
}

NewChildProcesses::NewChildProcesses() {
  // Only ids are kept, so a later process that reuses one of these ids is not counted as new.
  for (const auto& [id, parent] : RunningProcesses()) before_.insert(id);
}

int NewChildProcesses::TerminateAll(DWORD settleMilliseconds) const {
  int ended = 0;
  const DWORD start = GetTickCount();
  // A do-while loop, so a settle time of 0 still makes exactly one pass; a second call with 0
  // checks that nothing was left.
  do {
    Sleep(100);
    const std::map<DWORD, DWORD> running = RunningProcesses();
    // Seeded with this process so that the walk starts from its direct children; it is removed
    // again before anything is terminated.
    std::set<DWORD> ours = {GetCurrentProcessId()};
    // Descendants first found through their parents, however deep.
    for (bool grew = true; grew;) {
      grew = false;
      // A process joins when it is new and its parent has already joined; a child listed before
      // its own parent is found only on a later pass, e.g. 300 under 200 under this process may
      // take two passes.
      for (const auto& [id, parent] : running)
        if (!before_.count(id) && !ours.count(id) && ours.count(parent)) grew = ours.insert(id).second;
    }
    ours.erase(GetCurrentProcessId());
    for (const DWORD id : ours) {
      // An id that can no longer be opened, for example because the process has already ended, is
      // skipped and not counted.
      const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
      if (!process) continue;
      if (TerminateProcess(process, 1)) ++ended;
      // Waiting up to five seconds lets the process disappear before the next pass lists processes
      // again.
      WaitForSingleObject(process, 5000);
      CloseHandle(process);
    }
  } while (GetTickCount() - start < settleMilliseconds);
  return ended;
}

WineVersionFor::WineVersionFor(const String& exeName, const wchar_t* version)
    : key_(u"Software\\Wine\\AppDefaults\\" + exeName) {
  // With no version nothing is written, and written_ stays false so that the destructor deletes
  // nothing.
  if (!version) return;
  HKEY key = nullptr;
  // RegCreateKeyExW returns a nonzero error code on failure, which leaves written_ false.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, WideCStr(key_), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr)) return;
  RegSetValueExW(key, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                 static_cast<DWORD>((wcslen(version) + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  written_ = true;
}

WineVersionFor::~WineVersionFor() {
  // Deletes the program's whole key, and only when this object wrote it.
  if (written_) RegDeleteTreeW(HKEY_CURRENT_USER, WideCStr(key_));
}

ProbeReport RunProbeAs(const String& probe, const String& run_name, const wchar_t* wine_version) {
  // Declared first so that it is destroyed last: the child and the registry key are undone before
  // the folder is removed.
  TempFolder temp;
  const String exe = temp.path() + u"\\" + run_name;
  // Each early return carries a message and empty text, and the guards already built undo
  // themselves.
  if (!CopyFileW(WideCStr(TestProgramFolder() + probe), WideCStr(exe), FALSE)) return {"the probe was not copied", {}};
  // Keyed by run_name, the file name of the copy that is started.
  const WineVersionFor setting(run_name, wine_version);
  if (wine_version && !setting.written()) return {"Wine's version setting was not written", {}};
  const String report_file = temp.path() + u"\\report.txt";
  // The report path is quoted as a single argument because the temporary folder may contain
  // spaces.
  ChildProcess run(exe, u"\"" + report_file + u"\"");
  if (!run.started()) return {"the probe did not start", {}};
  // A minute is what only a hang takes, even on a loaded machine.
  if (!run.WaitForExit(60000)) return {"the probe did not end", {}};
  // Opened only after the child has ended, in binary so that the bytes stay as written; a missing
  // report gives empty text.
  std::ifstream in(std::filesystem::path(WideCStr(report_file)), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const DWORD code = run.ExitCode();
  // A nonzero exit code becomes the failure, e.g. 3 gives "the probe ended with 3", while the text
  // still carries whatever the probe wrote.
  return {code == 0 ? std::string() : "the probe ended with " + std::to_string(code), text.str()};
}
