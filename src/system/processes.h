#pragma once
// Ends running programs by their image name. Never raises.

#include <windows.h>

#include <functional>

#include "rtl/ustring.h"

// Calls `visit` with the identifier of every running process whose
// executable's file name, or whole executable name, equals `imageName`
// ignoring the case of a-z, from one snapshot of the process list. False
// when processes cannot be listed.
bool ForEachProcessNamed(const String& imageName, const std::function<void(DWORD processId)>& visit);

// Terminates (exit code 0) every process whose executable's file name, or
// whole executable name, equals `imageName` ignoring the case of a-z; it does
// not wait for them to end. Returns the outcome of the last termination
// attempt: false when none matched, when the last one matched could not be
// opened or terminated, or when processes cannot be listed.
bool TerminateProcessesByName(const String& imageName);
