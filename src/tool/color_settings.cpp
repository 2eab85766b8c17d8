/*
 * Edits the colour settings file in memory through TIniTextFile: the name is stamped, SwapColors
 * optionally rewrites each value, and the whole image is written back once. Values are read as
 * hexadecimal and written back through ColorValueText.
 */
#include "tool/color_settings.h"

#include "rtl/filenames.h"
#include "rtl/filesystem.h"
#include "rtl/numbers.h"
#include "rtl/textutils.h"
#include "tool/ini_text_file.h"

namespace {

String InToolDir(const String& tool_dir, StringView relative) {
  // The relative paths are written with "\"; natively the separator differs.
  return tool_dir + StringReplace(relative, u"\\", String(1, PathDelim), TReplaceFlag::ReplaceAll);
}

void SwapColors(TIniTextFile& file, const std::function<void(const String&)>& report_failure) {
  for (const String& section : file.Sections()) {
    if (SameText(section, u"validate")) continue;
    for (const String& key : file.Keys(section)) {
      String text = file.ReadString(section, key, u"");
      if (text.empty()) continue;
      // Prefixing "$" makes TryStrToInt read the stored digits as hexadecimal; a value already led
      // by "$" is left as it is.
      if (text.front() != u'$') text.insert(text.begin(), u'$');
      int32_t value = 0;
      if (!TryStrToInt(text, value)) {
        if (report_failure) report_failure(section + u"  " + key + u"=" + text + u",  fail!");
        continue;
      }
      file.WriteString(section, key, ColorValueText(SwapRedAndBlue(uint32_t(value))));
    }
  }
}

}  // namespace

uint32_t SwapRedAndBlue(uint32_t value) {
  // For 0x00112233 the result is 0x00332211: the low and third bytes trade places, the other two
  // are masked through.
  return (value & 0xFF00FF00u) | (value & 0xFFu) << 16 | (value >> 16 & 0xFFu);
}

String ColorValueText(uint32_t value) { return IntToHex(value, 6); }

void StampColorSettings(const TColorSettingsRequest& request) {
  const String file_name = InToolDir(request.tool_dir, u"classic\\color_setting.ini");
  if (!FileExists(file_name)) return;
  TIniTextFile file(ReadFileBytes(file_name));
  file.WriteString(u"validate", u"skinname", request.name);
  if (request.swap_colors && !FileExists(InToolDir(request.tool_dir, u"classic\\images\\pavo9_title.png"))) {
    SwapColors(file, request.report_failure);
  }
  // One replacement of the whole file: the stamp and the swap go in together or not at all.
  WriteFileBytes(file_name, file.Bytes());
}
