#pragma once
// The skin style table: the value lines of every skin class, by style group
// (a skinned control's class name such as "TRdImageButton", "font" for
// skin fonts) and skin class name. A skin loader fills it; nothing in the
// tool does, so that it is one of the engine's configuration points for
// hosts (and tests). Skin classes read it when they apply their values.
//
// It exists from the engine's start-up to its shut-down. Every operation
// holds the table's own monitor from the search to the copy, so a loader
// on another thread may fill it while controls read it. Portable.
//
//   SetSkinValues(u"TRdPanel", u"Toolbar", lines);      // a loader
//   FindSkinValues(u"TRdPanel", u"toolbar", found);     // true: lines copied

#include <cstdint>
#include <vector>

#include "rtl/strings.h"
#include "rtl/ustring.h"

// False when the table exists already.
bool CreateSkinStyleTable();
// Frees the table with all its lines.
void FreeSkinStyleTable();
bool SkinStyleTableExists();

// Copies the value lines of `skin_class` in `group` into `lines` (emptied
// first). Group names compare exactly; skin class names ignore case. False
// (and `lines` empty) when there is no table, group or skin class.
bool FindSkinValues(StringView group, StringView skin_class, TStrings& lines);

// Replaces the value lines of `skin_class` in `group` by a copy of
// `lines`. False when there is no table.
bool SetSkinValues(const String& group, const String& skin_class, const TStrings& lines);

// Empties the table (a loader about to load another skin).
void ClearSkinValues();

// One skin class's value lines, as a skin file holds them.
struct TSkinSection {
  String Group;
  String SkinClass;
  std::vector<String> Lines;  // "path=value"
};
// Replaces the whole content by `sections` at once: a reader on another
// thread sees the old skin or the new one, never a mix. A skin class given
// twice keeps its last lines. False when there is no table.
bool ReplaceSkinValues(const std::vector<TSkinSection>& sections);

// Counts the changes of the table's content (0 until the first), so that
// what was decided for one skin (a warning silenced) holds until the next.
int32_t SkinGeneration();
