/*
 * Turns skin text into sections and loads a skin file into the skin style table. ParseSkinText
 * walks the text line by line, keeping each "[name]" header with the "class=" line that must
 * follow it and each later value line as written. Values that start with a parser character are
 * checked by converting them and discarding the result. LoadSkinFile reads the bytes, decodes
 * UTF-8 and parses everything before ReplaceSkinValues touches the table, so a bad file leaves the
 * table as it was.
 */
#include "engine/style/skin/skin_file.h"

#include <string>

#include "engine/style/skin/skin_text.h"
#include "rtl/streams.h"
#include "rtl/sysutils.h"

namespace {

// Checked before the buffer is sized, which also keeps the size within the int32_t that ReadBuffer
// takes.
constexpr int64_t kMaxSkinFileSize = 16 * 1024 * 1024;

// The same test as in skin_reader.cpp, so a value checked here is parsed the same way when it is
// applied.
bool IsParsedValue(StringView value) {
  return !value.empty() && StringView(u"#'(<[{").find(value[0]) != StringView::npos;
}

[[noreturn]] void LineError(int32_t line, const String& what) {
  throw ESkinFileError(Format(u"Line %d: %s", {line, what}));
}

}  // namespace

std::vector<TSkinSection> ParseSkinText(StringView text) {
  if (!text.empty() && text.front() == u'\uFEFF') text.remove_prefix(1);  // a byte-order mark
  std::vector<TSkinSection> sections;
  bool expect_class = false;
  int32_t line_number = 0;
  size_t start = 0;
  // "<=" also visits the text after the last newline; for "a=1\n" the second pass sees an empty
  // line at start 4 and skips it.
  while (start <= text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == StringView::npos) end = text.size();
    StringView line = text.substr(start, end - start);
    start = end + 1;
    ++line_number;
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    // Blank lines are skipped but still counted, so error numbers match the file's lines.
    if (line.find_first_not_of(u" \t") == StringView::npos) continue;

    if (line.front() == u'[') {
      if (expect_class) LineError(line_number, u"\"class=\" with the style group expected");
      // Under 3 characters means "[]", a header with no name.
      if (line.size() < 3 || line.back() != u']') LineError(line_number, u"a section header is \"[name]\"");
      sections.push_back({});
      sections.back().SkinClass = String(line.substr(1, line.size() - 2));
      expect_class = true;
      continue;
    }
    const size_t equals = line.find(u'=');
    // Only the first "=" splits the line, so a value may itself contain "=".
    if (equals == StringView::npos) LineError(line_number, u"no \"=\" in \"" + String(line.substr(0, 40)) + u"\"");
    if (sections.empty()) LineError(line_number, u"a value line before the first section");
    const StringView name = line.substr(0, equals);
    const StringView value = line.substr(equals + 1);
    if (expect_class) {
      if (!SameText(name, u"class") || value.empty()) LineError(line_number, u"\"class=\" with the style group expected");
      sections.back().Group = String(value);
      expect_class = false;
      continue;
    }
    if (IsParsedValue(value)) {
      try {
        TMemoryStream binary;
        TextToBinary(value, binary);
      } catch (const EParserError& e) {
        LineError(line_number, e.Message());
      }
    }
    sections.back().Lines.emplace_back(line);
  }
  // expect_class is only set after a section was pushed, so sections.back() exists here.
  if (expect_class) LineError(line_number, u"section [" + sections.back().SkinClass + u"] has no class line");
  return sections;
}

void LoadSkinFile(const String& path) {
  std::string bytes;
  {
    // The inner block closes the file before the text is parsed.
    TFileStream file(path, fmOpenRead | fmShareDenyWrite);
    const int64_t size = file.Size();
    if (size > kMaxSkinFileSize) throw ESkinFileError(path + u": larger than a skin file can be");
    bytes.resize(static_cast<size_t>(size));
    file.ReadBuffer(bytes.data(), static_cast<int32_t>(size));
  }
  std::vector<TSkinSection> sections;
  try {
    sections = ParseSkinText(Utf8ToString(bytes));
  } catch (const ESkinFileError& e) {
    throw ESkinFileError(path + u": " + e.Message());
  }
  if (!ReplaceSkinValues(sections)) throw ESkinFileError(u"The skin style table does not exist");
}
