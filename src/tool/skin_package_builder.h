#pragma once
// Builds one resource package with the resource compiler beside the tool:
// a resource list of the source folder (NewSkin\<base>.qrc), then the
// binary package (NewSkin\<base>.rcc) from it.

#include <windows.h>

#include <cstdint>
#include <functional>

#include "rtl/ustring.h"
#include "tool/compiler_run.h"
#include "tool/make_log.h"

// How long one run of the compiler may take before it is stopped.
inline constexpr uint32_t kCompilerTimeoutMs = 120000;

struct TPackageBuildContext {
  String tool_dir;              // the tool folder, ending in "\"
  HWND owner = nullptr;         // owner of the "Make skin failed!" warning
  String owner_caption;         // its caption
  std::function<void()> process_messages;  // lets pending window messages through
  TWaitMessagePump while_compiling;        // keeps the windows painted while the compiler runs
  TLogSink log;                            // each compiler run, its exit code and duration
  uint32_t compiler_timeout_ms = kCompilerTimeoutMs;
};

// Builds the package of `name` from `source_dir` (ending in "\"). Raises
// "Not find rcc.exe" when the compiler is missing, "Make qrc failed" when
// its first run made no resource list, and a time-out error when a run did
// not end within the bound (the compiler is stopped, its partial output
// removed). A package step that made no package is no error: it shows
// "Make skin failed!" and returns; the caller tests for the file.
void BuildSkinPackage(const TPackageBuildContext& context, const String& name, const String& source_dir);

// The text of the time-out error.
String CompilerTimeoutMessage(uint32_t timeout_ms);
