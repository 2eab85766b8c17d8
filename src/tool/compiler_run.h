#pragma once
// Runs the resource compiler as a hidden child process and waits for it,
// with a bound, so that a compiler that never ends cannot hang the tool.

#include <cstdint>
#include <functional>

#include "rtl/ustring.h"

enum class TCompilerRunOutcome : uint8_t {
  Ended,       // the process ran and ended
  NotStarted,  // the shell could not start it
  TimedOut,    // still running after the bound; it was terminated
};

struct TCompilerRun {
  TCompilerRunOutcome outcome = TCompilerRunOutcome::NotStarted;
  uint32_t exit_code = 0;    // when it ended
  uint32_t duration_ms = 0;  // from the start to its end (or to the bound)
};

// Called whenever messages arrive for the calling thread while it waits,
// so that its windows can stay painted.
using TWaitMessagePump = std::function<void()>;

// Opens `program` through the shell's extended execute service (verb
// "open", hidden, working folder `working_dir`), waits at most `timeout_ms`
// for it to end, terminates it when it did not, and closes its handle.
TCompilerRun RunCompiler(const String& program, const String& parameters, const String& working_dir,
                         uint32_t timeout_ms, const TWaitMessagePump& pump = nullptr);
