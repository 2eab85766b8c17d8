#pragma once
// Waits for programs to go away, for example after TerminateProcessesByName,
// which does not wait: a process keeps its open files until it has ended.
// Never raises.

#include <cstdint>

#include "rtl/ustring.h"

// Waits at most `timeoutMs` for every process named `imageName` (matched as
// TerminateProcessesByName matches) to end. True when none is left running;
// false when one still runs at the bound, or processes cannot be listed.
bool WaitForProcessesToEnd(const String& imageName, uint32_t timeoutMs);
