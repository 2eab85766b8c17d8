#pragma once
// Applies a built skin to the Systavo suite: ends the running suite and
// waits for it to go, installs both packages into its skin folder, selects
// the skin in its settings and starts it again. What could not be done is
// returned in words, for one message to the user.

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
};

// What is changed while the suite is stopped; `deadline` (a GetTickCount64
// value) bounds the retries of copies the ending suite still refuses.
using TSuiteFilesChange = std::function<void(uint64_t deadline, std::vector<String>& problems)>;

// Ends every PAVO.exe, waits for them to go (at most the request's bound),
// runs `change`, and starts Pavo.exe again. Returns what went wrong.
std::vector<String> ChangeWithSuiteStopped(const TSkinInstallRequest& request, const TSuiteFilesChange& change);

// Copies `source` over `target`, retrying a copy refused because another
// process still holds the file until `deadline`. Logs the copy; adds a line
// to `problems` and returns false when it failed.
bool InstallFile(const String& source, const String& target, uint64_t deadline, std::vector<String>& problems,
                 const TLogSink& log);

// Selects `skin` in <data dir>Main.ini (when that file exists), adding a
// line to `problems` when it cannot be written.
void SelectSkin(const TSkinInstallRequest& request, const String& skin, std::vector<String>& problems);

// The installed package of skin `name`: <install dir>Skin\<name>.dll.
String InstalledSkinPath(const String& install_dir, const String& name);

// Writes Skin=<name> into [Main] of <data dir>Main.ini when that file
// exists (it is never created). The file keeps its other bytes and its
// encoding, or becomes UTF-16 when the encoding cannot hold the name.
// Returns false when the file does not exist; raises the file layer's
// error when it cannot be read or written.
bool SetProductSkin(const String& data_dir, const String& name);

// Copies NewSkin\<name>.rcc to <skin dir><name>.dll and NewSkin\public.rcc
// to <skin dir>public.dll (each when built), retrying a copy refused
// because another process still holds the file until `deadline` (a
// GetTickCount64 value). Adds a line to `problems` for each copy that
// failed; true when the skin's own package was installed.
bool InstallSkinFiles(const TSkinInstallRequest& request, uint64_t deadline, std::vector<String>& problems);

// The whole application of the skin: PAVO.exe ended and waited for, what
// the install replaces kept as a backup, the packages installed, the skin
// selected (only when its package was installed), Pavo.exe started. Returns
// what went wrong, empty when all went well.
std::vector<String> ApplySkin(const TSkinInstallRequest& request);
