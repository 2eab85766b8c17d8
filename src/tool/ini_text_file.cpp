/*
 * Splits a file image into lines that keep their exact content and line-end bytes beside the
 * decoded text, so Bytes rebuilds the file byte for byte. Reads scan the decoded text, with
 * FindSection and SectionEnd bounding a section; WriteString rewrites one line's bytes or inserts
 * a line, encoding only what it writes. A written value the encoding cannot hold switches every
 * line to UTF-16 first.
 */
#include "tool/ini_text_file.h"

#include <algorithm>

#include "engine/support/safe_file_io.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/syserror.h"
#include "rtl/textutils.h"

namespace {

struct KeyLine {
  String key;
  size_t equals = 0;  // position of "=" in the line
};

// "[name]" (with blanks around it) names a section.
bool ParseSectionHeader(StringView text, String& name) {
  const String trimmed = Trim(text);
  if (trimmed.empty() || trimmed.front() != u'[') return false;
  const size_t close = trimmed.find(u']');
  // Without a "]" the rest of the line is the name: "[ a " gives "a".
  name = Trim(StringView(trimmed).substr(1, (close == String::npos ? trimmed.size() : close) - 1));
  return true;
}

// "key=value" outside a comment; the key trimmed.
bool ParseKeyLine(StringView text, KeyLine& line) {
  const String trimmed = TrimLeft(text);
  if (trimmed.empty() || trimmed.front() == u';') return false;
  // The "=" is searched in the untrimmed text so that equals indexes the line as stored.
  const size_t equals = text.find(u'=');
  if (equals == StringView::npos) return false;
  line.key = Trim(text.substr(0, equals));
  line.equals = equals;
  return true;
}

bool IsBlank(StringView text) { return Trim(text).empty(); }

size_t UnitSize(const TEncoding& encoding) {
  // Only the UTF-16 encodings take two bytes per unit; UTF-8 is scanned byte by byte, which still
  // finds CR and LF since those bytes never occur inside a multi-byte sequence.
  return &encoding == &TEncoding::Unicode() || &encoding == &TEncoding::BigEndianUnicode() ? 2 : 1;
}

char16_t UnitAt(const TBytes& bytes, size_t at, const TEncoding& encoding) {
  if (&encoding == &TEncoding::Unicode()) return char16_t(bytes[at] | bytes[at + 1] << 8);
  if (&encoding == &TEncoding::BigEndianUnicode()) return char16_t(bytes[at] << 8 | bytes[at + 1]);
  return char16_t(bytes[at]);
}

}  // namespace

TIniTextFile::TIniTextFile(TBytes bytes) {
  // The byte-order mark's length is returned and kept in preamble_, outside every line.
  const size_t mark = TEncoding::GetBufferEncoding(bytes.data(), bytes.size(), encoding_);
  preamble_.assign(bytes.begin(), bytes.begin() + mark);
  const size_t unit = UnitSize(*encoding_);
  // Rounded down to whole units: with a 2-byte mark and 9 bytes, end is 8 and the ninth byte goes
  // to the last line.
  const size_t end = mark + (bytes.size() - mark) / unit * unit;
  bool newline_seen = false;
  size_t start = mark;
  size_t at = mark;
  while (at < end) {
    const char16_t c = UnitAt(bytes, at, *encoding_);
    if (c != u'\r' && c != u'\n') {
      at += unit;
      continue;
    }
    size_t after = at + unit;
    // CR LF is one terminator; a lone CR or LF ends a line alone, so LF CR ends two lines.
    if (c == u'\r' && after < end && UnitAt(bytes, after, *encoding_) == u'\n') after += unit;
    Line line;
    line.content.assign(bytes.begin() + start, bytes.begin() + at);
    line.terminator.assign(bytes.begin() + at, bytes.begin() + after);
    line.text = encoding_->GetString(line.content);
    // The first line end becomes newline_ for inserted lines; a file with none keeps CR LF.
    if (!newline_seen) {
      newline_ = encoding_->GetString(line.terminator);
      newline_seen = true;
    }
    lines_.push_back(std::move(line));
    start = at = after;
  }
  // A last line without a line end (and a stray odd byte of UTF-16) stays as it is.
  if (start < bytes.size()) {
    Line line;
    line.content.assign(bytes.begin() + start, bytes.end());
    line.text = encoding_->GetString(line.content);
    lines_.push_back(std::move(line));
  }
}

std::vector<String> TIniTextFile::Sections() const {
  std::vector<String> names;
  String name;
  for (const Line& line : lines_) {
    if (!ParseSectionHeader(line.text, name)) continue;
    // AnsiSameText as in FindSection, so a repeated section is listed once, in its first spelling.
    const bool known = std::any_of(names.begin(), names.end(),
                                   [&](const String& other) { return AnsiSameText(other, name); });
    if (!known) names.push_back(name);
  }
  return names;
}

int32_t TIniTextFile::FindSection(StringView section) const {
  String name;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (ParseSectionHeader(lines_[i].text, name) && AnsiSameText(name, section)) return int32_t(i);
  }
  return -1;
}

int32_t TIniTextFile::SectionEnd(int32_t header) const {
  String name;
  size_t i = size_t(header) + 1;
  while (i < lines_.size() && !ParseSectionHeader(lines_[i].text, name)) ++i;
  return int32_t(i);
}

std::vector<String> TIniTextFile::Keys(StringView section) const {
  std::vector<String> keys;
  const int32_t header = FindSection(section);
  if (header < 0) return keys;
  KeyLine key_line;
  for (int32_t i = header + 1; i < SectionEnd(header); ++i) {
    if (ParseKeyLine(lines_[size_t(i)].text, key_line)) keys.push_back(key_line.key);
  }
  return keys;
}

String TIniTextFile::ReadString(StringView section, StringView key, StringView default_value) const {
  const int32_t header = FindSection(section);
  if (header < 0) return String(default_value);
  KeyLine key_line;
  for (int32_t i = header + 1; i < SectionEnd(header); ++i) {
    const String& text = lines_[size_t(i)].text;
    if (ParseKeyLine(text, key_line) && AnsiSameText(key_line.key, key)) {
      // The first matching line wins; the value is all after the first "=", trimmed: "a = b=c "
      // reads "b=c".
      return Trim(StringView(text).substr(key_line.equals + 1));
    }
  }
  return String(default_value);
}

void TIniTextFile::WriteString(StringView section, StringView key, StringView value) {
  const String wanted = String(section) + String(key) + String(value);
  // If the section, key and value do not survive encoding and decoding, the file turns UTF-16
  // before any line is changed.
  if (encoding_->GetString(Encode(wanted)) != wanted) ConvertToUtf16();

  const String entry = String(key) + u"=" + String(value);
  const int32_t header = FindSection(section);
  // A missing section goes at the end of the file, InsertLine first giving a last line without a
  // line end one.
  if (header < 0) {
    InsertLine(lines_.size(), u"[" + String(section) + u"]");
    InsertLine(lines_.size(), entry);
    return;
  }
  const int32_t end = SectionEnd(header);
  int32_t last_content = header;
  KeyLine key_line;
  for (int32_t i = header + 1; i < end; ++i) {
    Line& line = lines_[size_t(i)];
    if (ParseKeyLine(line.text, key_line) && AnsiSameText(key_line.key, key)) {
      // The key as spelled in the file and the blanks after "=" stay.
      size_t value_start = key_line.equals + 1;
      while (value_start < line.text.size() && (line.text[value_start] == u' ' || line.text[value_start] == u'\t')) {
        ++value_start;
      }
      ReplaceText(line, line.text.substr(0, value_start) + String(value));
      return;
    }
    // A new key goes after the last non-blank line, before blank lines ending the section; with
    // none it follows the header.
    if (!IsBlank(line.text)) last_content = i;
  }
  InsertLine(size_t(last_content) + 1, entry);
}

void TIniTextFile::ReplaceText(Line& line, StringView text) {
  line.text = String(text);
  line.content = Encode(text);
}

void TIniTextFile::InsertLine(size_t index, StringView text) {
  // Without this a last line lacking a line end would merge with the new one in Bytes.
  if (index > 0 && lines_[index - 1].terminator.empty()) lines_[index - 1].terminator = Encode(newline_);
  Line line;
  ReplaceText(line, text);
  line.terminator = Encode(newline_);
  lines_.insert(lines_.begin() + std::ptrdiff_t(index), std::move(line));
}

void TIniTextFile::ConvertToUtf16() {
  const TEncoding& unicode = TEncoding::Unicode();
  for (Line& line : lines_) {
    line.content = unicode.GetBytes(line.text);
    // Line ends are decoded with the old encoding and re-encoded, so CR LF stays CR LF in two-byte
    // units.
    line.terminator = unicode.GetBytes(encoding_->GetString(line.terminator));
  }
  encoding_ = &unicode;
  preamble_ = unicode.GetPreamble();
}

TBytes TIniTextFile::Encode(StringView text) const { return encoding_->GetBytes(text); }

TBytes TIniTextFile::Bytes() const {
  TBytes bytes = preamble_;
  for (const Line& line : lines_) {
    bytes.insert(bytes.end(), line.content.begin(), line.content.end());
    bytes.insert(bytes.end(), line.terminator.begin(), line.terminator.end());
  }
  return bytes;
}

TBytes ReadFileBytes(const String& file_name) {
  TFileStream stream(file_name, fmOpenRead | fmShareDenyWrite);
  TBytes bytes(size_t(stream.Size()));
  if (!bytes.empty()) stream.ReadBuffer(bytes.data(), int32_t(bytes.size()));
  return bytes;
}

void WriteFileBytes(const String& file_name, const TBytes& bytes) {
  // Never over the old bytes: a full disk or a crash midway must leave the
  // file as it was.
  const int32_t error = ReplaceFileContent(file_name, bytes);
  // A non-zero result is a system error code, whose message goes into the raised error.
  if (error != 0) {
    throw EFCreateError(u"Cannot write file \"" + file_name + u"\". " + SysErrorMessage(uint32_t(error)));
  }
}
