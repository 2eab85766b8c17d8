#pragma once
// Skin files: the sections skin classes write (skin_text.h), one after the
// other, loaded into the skin style table. So a look captured with
// CurrentValues can be saved and loaded back:
//
//   [Toolbar]
//   class=TRdPanel
//   Color=clBtnFace
//   Font.Style=[fsBold]
//
// Blank lines between lines are allowed. A skin file comes from outside:
// it is checked whole before the table changes, and refused with the
// number of its first bad line. Portable.
//
//   LoadSkinFile(u"C:\\Skins\\dark.skin");   // then ReapplySkinClasses()

#include <vector>

#include "engine/style/skin/skin_style_table.h"
#include "rtl/exceptions.h"

RD_DECLARE_EXCEPTION(ESkinFileError, Exception);

// The sections of skin text. Raises ESkinFileError "Line <n>: <what>" for a
// value line outside a section, a section header without its closing "]"
// or name, a section without its "class=" line, a line without "=", or a
// value that does not parse (rtl/value_text.h).
std::vector<TSkinSection> ParseSkinText(StringView text);

// Reads a UTF-8 skin file (at most 16 MiB) and puts its sections in place
// of the table's content. Raises ESkinFileError ("<file>: Line <n>: ...")
// or the file's error; the table is then as it was.
void LoadSkinFile(const String& path);
