#pragma once
// Identifiers of integer constants (colours, cursors, character sets), as
// forms write them instead of numbers: one table per kind, searched by the
// functions a type registers for its integer constants.

#include <cstdint>
#include <span>

#include "rtl/ustring.h"

struct TIdentMapEntry {
  int32_t Value;
  const char16_t* Name;
};

// The value of `ident` in `map`, letter case of "a".."z" ignored; false when
// the map has no such identifier.
bool IdentToInt(StringView ident, int32_t& value, std::span<const TIdentMapEntry> map);
// The first identifier of `value` in `map`; false when none.
bool IntToIdent(int32_t value, String& ident, std::span<const TIdentMapEntry> map);
