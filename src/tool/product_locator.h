#pragma once
// Where the Systavo suite is installed, from its uninstall entries.

#include "rtl/ustring.h"

// The suite's install folder with a trailing "\", or "" when it is not
// installed: the first non-empty "InstallLocation" of the standard
// edition's, then the top edition's uninstall key under HKEY_LOCAL_MACHINE,
// read in the 32-bit view (except on Windows 2000, which has no views).
// Read afresh at each call; registry errors count as "not found".
String GetProductInstallDir();
