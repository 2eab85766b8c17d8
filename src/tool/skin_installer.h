#pragma once
// The suite's files as an install changes them: its skin folder checked for
// writing, the suite ended and waited for, packages put in place through a
// sibling file, the skin selected in its settings, the suite started again.
// What could not be done is returned in words, for one message to the user.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "rtl/ustring.h"
#include "tool/make_log.h"

// How long the ended suite may take to release its packages.
inline constexpr uint32_t kSuiteExitTimeoutMs = 10000;

struct TSkinInstallRequest {
  String tool_dir;     // the tool folder, ending in "\"
  String install_dir;  // the suite's install folder, ending in "\"
  String data_dir;     // the suite's per-user data folder, ending in "\"
  String name;         // the skin name
  HWND owner = nullptr;  // owner window of the suite's start
  uint32_t suite_exit_timeout_ms = kSuiteExitTimeoutMs;
  TLogSink log;          // each file copied
  std::function<void()> keep_painted;  // called while waiting for the suite or a held file
};

// Why the suite's files were left untouched.
enum class TSuiteChangeRefusal : uint8_t {
  None,
  SkinFolderMissing,
  SkinFolderNotWritable,  // the system refused a new file there
  SuiteStillRunning,      // PAVO.exe could not be ended (another user, elevated)
  Withheld,               // the change itself declined (no backup could be kept)
};

struct TSuiteChangeResult {
  TSuiteChangeRefusal refusal = TSuiteChangeRefusal::None;
  String reason;                 // the refusal in words
  uint32_t error = 0;            // the system's code behind a refusal, when there is one
  std::vector<String> problems;  // what went wrong while changing the files
};

// What is changed while the suite is stopped. `deadline` (a GetTickCount64
// value) bounds the retries of copies the ending suite still refuses. Returns
// false, with the reason in `reason`, to leave everything untouched: the
// suite is then started again and nothing else happens.
using TSuiteFilesChange =
    std::function<bool(uint64_t deadline, std::vector<String>& problems, String& reason)>;

// <install dir>Skin\ checked first: a missing or unwritable folder refuses
// the change before the suite is touched. Then every PAVO.exe is ended and
// waited for (at most the request's bound); one that stays refuses the
// change (no second copy is started). Then `change` runs, and Pavo.exe is
// started again.
TSuiteChangeResult ChangeWithSuiteStopped(const TSkinInstallRequest& request, const TSuiteFilesChange& change);

// 0 when a new file can be made in `folder` (ending in "\"), otherwise the
// system's error code (ERROR_ACCESS_DENIED for a folder under Program Files
// and a program that is not elevated).
uint32_t FolderWriteError(const String& folder);

// Makes `target` a copy of `source` through a sibling file that then takes
// its place (the old file stays whole until then and keeps its attributes
// and access list), retrying while another process still holds the target
// until `deadline` (keeping the window painted). Logs the copy; adds a line to `problems` and returns
// false when it failed.
bool InstallFile(const TSkinInstallRequest& request, const String& source, const String& target, uint64_t deadline,
                 std::vector<String>& problems);

// Selects `skin` in <data dir>Main.ini (when that file exists), adding a
// line to `problems` when it cannot be written.
void SelectSkin(const TSkinInstallRequest& request, const String& skin, std::vector<String>& problems);

// The installed package of skin `name`: <install dir>Skin\<name>.dll.
String InstalledSkinPath(const String& install_dir, const String& name);

// Writes Skin=<name> into [Main] of <data dir>Main.ini when that file
// exists (it is never created). The file keeps its other bytes and its
// encoding, or becomes UTF-16 when the encoding cannot hold the name; it is
// replaced through a sibling file. Returns false when the file does not
// exist; raises the file layer's error when it cannot be read or written.
bool SetProductSkin(const String& data_dir, const String& name);

// Copies NewSkin\<name>.rcc to <skin dir><name>.dll and NewSkin\public.rcc
// to <skin dir>public.dll (each when built) with InstallFile. True when the
// skin's own package was installed.
bool InstallSkinFiles(const TSkinInstallRequest& request, uint64_t deadline, std::vector<String>& problems);
