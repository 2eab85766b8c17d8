/*
 * Linear searches over one identifier table in either direction: a name to its value (ignoring
 * case), or a value to the first entry that holds it.
 */
#include "rtl/ident_map.h"

#include "rtl/textutils.h"

bool IdentToInt(StringView ident, int32_t& value, std::span<const TIdentMapEntry> map) {
  for (const TIdentMapEntry& entry : map) {
    if (SameText(ident, entry.Name)) {
      value = entry.Value;
      return true;
    }
  }
  return false;
}

bool IntToIdent(int32_t value, String& ident, std::span<const TIdentMapEntry> map) {
  for (const TIdentMapEntry& entry : map) {
    if (entry.Value == value) {
      ident = entry.Name;
      return true;
    }
  }
  return false;
}
