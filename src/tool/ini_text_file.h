#pragma once
// An INI file edited in place: values are read like the platform's profile
// functions read them (sections and keys ignore case, the first section of a
// name counts, names and values trimmed), and a write changes only the line
// of that key (or adds one), so every other byte of the file stays as it
// was: comments, spacing, line ends and the encoding. When the encoding
// cannot hold a written value (an ANSI file and a name outside its code
// page), the whole text is rewritten as UTF-16 little-endian with a
// byte-order mark, which the profile functions read as well. Portable.

#include <cstdint>
#include <vector>

#include "rtl/encoding.h"
#include "rtl/ustring.h"

class TIniTextFile {
 public:
  // The image of a file: a byte-order mark of UTF-8 or UTF-16 decides its
  // encoding; bytes without one are ANSI.
  explicit TIniTextFile(TBytes bytes);

  // Section names in file order, each name once.
  std::vector<String> Sections() const;
  // Key names of the first section named `section`, in file order.
  std::vector<String> Keys(StringView section) const;
  String ReadString(StringView section, StringView key, StringView default_value) const;
  // Replaces the value of the key's line, or adds the key at the end of the
  // section, or the section with the key at the end of the file.
  void WriteString(StringView section, StringView key, StringView value);

  const TEncoding& Encoding() const { return *encoding_; }
  TBytes Bytes() const;

 private:
  struct Line {
    TBytes content;     // as in the file, without its line end
    TBytes terminator;  // as in the file; empty for a last line without one
    String text;        // decoded content
  };
  // The line of the header of the first section named `section`, or -1.
  int32_t FindSection(StringView section) const;
  // Lines after `header` up to the next section header.
  int32_t SectionEnd(int32_t header) const;
  void ReplaceText(Line& line, StringView text);
  void InsertLine(size_t index, StringView text);
  // Re-encodes every line as UTF-16 little-endian with a byte-order mark.
  void ConvertToUtf16();
  TBytes Encode(StringView text) const;

  const TEncoding* encoding_ = nullptr;
  TBytes preamble_;
  std::vector<Line> lines_;
  String newline_ = u"\r\n";
};

// The whole file; EFOpenError (a raised error of the file layer) when it
// cannot be read.
TBytes ReadFileBytes(const String& file_name);
// Replaces the file's content through a new sibling file that then takes
// its place, keeping its attributes and access list (the safe INI file's
// way); EFCreateError when it cannot, the file then as it was.
void WriteFileBytes(const String& file_name, const TBytes& bytes);
