#pragma once
// What the name typed in the tool's name box becomes, and which names the
// tool refuses. Portable: the rules are text only.

#include "rtl/ustring.h"

// The skin name: `text` without leading and trailing characters of code 32
// or less, with "A".."Z" lowered (every other character as typed).
String SkinNameFromText(StringView text);

// The base name of a package built for `name`: every ".rcc" removed (exact
// case), then any folder part cut off. For ordinary names, the name itself.
String PackageBaseName(StringView name);

// True when `name` and its package base name can each become a skin file:
// one valid Windows file name (no path separators, no ':' '*' '?' '"' '<'
// '>' '|', no control characters, not "." or "..", no trailing dot or blank,
// not a reserved device name such as CON, NUL, COM1 or COM\u00B9, with or
// without an extension, not wrapped in quotes) that is not "public", whose
// package would overwrite the shared one.
bool IsUsableSkinName(StringView name);
