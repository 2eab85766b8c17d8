// Skin values: text that parses must be written back as one line (a
// collection as item lines), and that line must parse and write back as the
// same line; text that does not parse raises a parser error. Never a crash,
// leak or hang.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/style/skin/skin_text.h"
#include "rtl/sysutils.h"

namespace {

// The skin line a value (given as text) is written as.
String LineOf(StringView value_text) {
  TMemoryStream image;
  TWriter writer(image);
  writer.WriteSignature();
  writer.WriteStr(u"T");
  writer.WriteStr(u"S");
  writer.WriteStr(u"P");
  TextToBinary(value_text, image);
  writer.WriteListEnd();
  writer.WriteListEnd();
  image.SetPosition(0);
  return BinaryToSkinText(image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const String text = Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size));
  TMemoryStream binary;
  try {
    TextToBinary(text, binary);
  } catch (const EParserError&) {
    return 0;
  }
  String line;
  try {
    line = LineOf(text);
  } catch (const EReadError&) {
    // Only a collection inside a list has no text on a skin line.
    if (text.find(u'<') == String::npos) std::abort();
    return 0;
  }
  // A collection becomes one line per item property, not a value.
  if (static_cast<const uint8_t*>(binary.Memory())[0] == vaCollection) return 0;
  const String head = u"[S]\r\nclass=T\r\nP=";
  if (line.compare(0, head.size(), head) != 0 || line.substr(line.size() - 2) != u"\r\n") std::abort();
  const String value = line.substr(head.size(), line.size() - head.size() - 2);
  if (value.find_first_of(u"\r\n") != String::npos) std::abort();  // one line
  if (LineOf(value) != line) std::abort();
  return 0;
}
