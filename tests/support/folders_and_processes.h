#pragma once
// Scratch folders and child processes for the system tests. Every guard here
// undoes what its test set up, also when the test fails.

#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "rtl/ustring.h"

// A fresh folder under the temporary folder, removed with its content.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const String& path() const { return path_; }  // without a trailing "\"
  // Both return the full path of what they made below path().
  String MakeFile(const String& relativeName);
  String MakeFolder(const String& relativeName);

 private:
  String path_;
};

// Whether this process runs under Wine rather than on Windows itself.
bool RunningUnderWine();

// The folder of this test program, with a trailing "\".
String TestProgramFolder();

// A started program, terminated and waited for on destruction if still running.
class ChildProcess {
 public:
  // Starts `exePath` with `arguments` appended to its quoted name. Check
  // started() before use.
  ChildProcess(const String& exePath, const String& arguments = String());
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return info_.hProcess != nullptr; }
  DWORD id() const { return info_.dwProcessId; }
  // True when the process ended within `milliseconds`.
  bool WaitForExit(DWORD milliseconds) const;
  DWORD ExitCode() const;
  void Terminate();

 private:
  PROCESS_INFORMATION info_{};
};

// Remembers the processes running at construction; TerminateAll ends those
// started since then by this process or by one of them (found by parent
// process id), each by its process id.
class NewChildProcesses {
 public:
  NewChildProcesses();
  // Watches for `settleMilliseconds` (programs started through the shell may
  // appear a little later) and ends what it finds; returns how many it ended.
  int TerminateAll(DWORD settleMilliseconds) const;

 private:
  std::set<DWORD> before_;
};

// Wine's per-program version setting (value "Version", e.g. "win2k", of
// HKCU\Software\Wine\AppDefaults\<exe name>), removed again on destruction.
// Nothing is written for a null version.
class WineVersionFor {
 public:
  WineVersionFor(const String& exeName, const wchar_t* version);
  ~WineVersionFor();
  WineVersionFor(const WineVersionFor&) = delete;
  WineVersionFor& operator=(const WineVersionFor&) = delete;
  bool written() const { return written_; }

 private:
  String key_;
  bool written_ = false;
};

// What a probe program wrote to the report file it was given.
struct ProbeReport {
  std::string failure;  // empty when it ran and ended with exit code 0
  std::string text;
};
// Runs a copy of `probe` (a path below TestProgramFolder()) named
// `run_name` in a scratch folder, Wine telling it `wine_version` (nullptr:
// Wine's default), with the quoted path of its report file as argument.
ProbeReport RunProbeAs(const String& probe, const String& run_name, const wchar_t* wine_version);
