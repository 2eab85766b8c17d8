#pragma once
// Runs the resource compiler as a hidden child process and waits for it,
// with a bound, so that a compiler that never ends cannot hang the tool.

#include <cstdint>

#include "rtl/ustring.h"

enum class TCompilerRunOutcome : uint8_t {
  Ended,       // the process ran and ended (its exit code is not read)
  NotStarted,  // the shell could not start it
  TimedOut,    // still running after the bound; it was terminated
};

// Opens `program` through the shell's extended execute service (verb
// "open", hidden, working folder `working_dir`), waits at most `timeout_ms`
// for it to end, terminates it when it did not, and closes its handle.
TCompilerRunOutcome RunCompiler(const String& program, const String& parameters, const String& working_dir,
                                uint32_t timeout_ms);
