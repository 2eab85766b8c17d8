/*
 * Converts a component image between its text form and the binary stream form. TextToBinary pulls
 * tokens from a TParser and emits them through a TWriter; BinaryToText reads with a TReader and
 * writes indented UTF-8 lines with CRLF endings. Both handle one object recursively: header
 * (prefix flags, class, name), then its property list, then its child objects, and each of the two
 * lists is closed by a list-end marker. Property values are delegated to ParsePropertyText and
 * TValueTextFormatter, and both directions reject nesting deeper than 200 levels.
 */
#include "rtl/objtext.h"

#include <cstdint>

#include "rtl/sysutils.h"
#include "rtl/value_text.h"

namespace {

constexpr int kMaxNesting = 200;

// ---- Text -> binary

class TextToBinary {
 public:
  TextToBinary(TStream& input, TStream& output) : parser_(input), writer_(output) {}

  void Run() {
    writer_.WriteSignature();
    ConvertObject();
  }

 private:
  void Nest() {
    // Counting recursion depth turns very deep nesting into a parser error instead of exhausting
    // the stack.
    if (++nesting_ > kMaxNesting) parser_.Error(u"Nesting too deep");
  }

  void ConvertObject() {
    Nest();
    TFilerFlags flags;
    if (parser_.TokenSymbolIs(u"inherited")) {
      flags.Include(ffInherited);
    } else if (parser_.TokenSymbolIs(u"inline")) {
      flags.Include(ffInline);
    } else {
      parser_.CheckTokenSymbol(u"object");
    }
    parser_.NextToken();
    parser_.CheckToken(toSymbol);
    String name;
    String class_name = parser_.TokenString();
    // In "object Button1: TButton" the first symbol is the name. Without a colon, the single
    // symbol is the class and the name stays empty.
    if (parser_.NextToken() == u':') {
      parser_.NextToken();
      parser_.CheckToken(toSymbol);
      name = class_name;
      class_name = parser_.TokenString();
      parser_.NextToken();
    }
    int32_t position = 0;
    // An optional "[n]" after the class stores a child position: "object A: TA [3]" sets
    // ffChildPos with position 3.
    if (parser_.Token() == u'[') {
      parser_.NextToken();
      parser_.CheckToken(toInteger);
      position = ToInt32(parser_.TokenInt());
      parser_.NextToken();
      parser_.CheckToken(u']');
      parser_.NextToken();
      flags.Include(ffChildPos);
    }
    writer_.WritePrefix(flags, position);
    writer_.WriteStr(class_name);
    writer_.WriteStr(name);
    // Properties come first. The property list ends at the first "object", "inherited" or "inline"
    // keyword, at "end", or at the end of input.
    while (!IsObjectStart() && !parser_.TokenSymbolIs(u"end") && parser_.Token() != toEOF) {
      ParsePropertyText(parser_, writer_, TValueTextLayout::kObjectText);
    }
    // Each object writes two list ends: the first closes its properties, the second closes its
    // children.
    writer_.WriteListEnd();
    while (IsObjectStart()) ConvertObject();
    writer_.WriteListEnd();
    parser_.CheckTokenSymbol(u"end");
    parser_.NextToken();
    --nesting_;
  }

  bool IsObjectStart() const {
    return parser_.TokenSymbolIs(u"object") || parser_.TokenSymbolIs(u"inherited") ||
           parser_.TokenSymbolIs(u"inline");
  }

  int32_t ToInt32(int64_t value) const {
    // A position outside the 32-bit range is reported as a parser error rather than truncated.
    if (value < INT32_MIN || value > INT32_MAX) parser_.Error(u"Number expected");
    return static_cast<int32_t>(value);
  }

  TParser parser_;
  TWriter writer_;
  int nesting_ = 0;
};

// ---- Binary -> text

class BinaryToText {
 public:
  BinaryToText(TStream& input, TStream& output)
      : reader_(input), values_(reader_, TValueTextLayout::kObjectText), output_(output) {}

  void Run() {
    reader_.ReadSignature();
    ConvertObject(0);
  }

 private:
  void Put(StringView text) {
    const std::string bytes = StringToUtf8(text);
    output_.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  }
  // Indentation is two spaces per nesting level.
  void Indent(int level) { Put(String(static_cast<size_t>(level) * 2, u' ')); }

  void ConvertObject(int level) {
    // This is the same depth limit as the text side; a deeper binary image is treated as
    // malformed.
    if (level > kMaxNesting) throw EReadError(u"Invalid stream format");
    TFilerFlags flags;
    int32_t position;
    reader_.ReadPrefix(flags, position);
    const String class_name = reader_.ReadStr();
    const String name = reader_.ReadStr();
    Indent(level);
    // When both flags are set, "inherited" takes precedence over "inline".
    Put(flags.Contains(ffInherited) ? u"inherited " : flags.Contains(ffInline) ? u"inline " : u"object ");
    if (!name.empty()) Put(name + u": ");
    Put(class_name);
    if (flags.Contains(ffChildPos)) Put(u" [" + IntToStr(position) + u"]");
    Put(u"\r\n");
    while (!reader_.EndOfList()) {
      String line;
      // Property lines are indented one level deeper than their object's header.
      values_.AppendPropertyLine(line, level + 1);
      Put(line);
    }
    reader_.ReadListEnd();
    while (!reader_.EndOfList()) ConvertObject(level + 1);
    reader_.ReadListEnd();
    Indent(level);
    Put(u"end\r\n");
  }

  TReader reader_;
  TValueTextFormatter values_;
  TStream& output_;
};

}  // namespace

void ObjectTextToBinary(TStream& input, TStream& output) { TextToBinary(input, output).Run(); }

void ObjectBinaryToText(TStream& input, TStream& output) { BinaryToText(input, output).Run(); }
