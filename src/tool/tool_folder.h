#pragma once
// The tool folder: where the tool's executable lies, beside rcc.exe and the
// working folders classic\ and public\.

#include "rtl/ustring.h"

// The folder of the running executable, with a trailing "\".
String ToolFolder();
