#pragma once
// One property value between its text and its binary form (filer.h). The
// object text of forms (objtext.h) and the one-line skin text of the style
// engine share the grammar and differ only in how the text is laid out.
//
// Grammar (text -> binary), starting at the parser's current token:
//   'text'#13'more' + 'next'   a string; "+" joins string tokens
//   ident, Font.Color          an identifier (True, False, nil, Null special)
//   12, -5, $FF                the smallest integer type that holds it
//   1.5, 1E20, 1.5s, 15000c, 3d  extended, single, currency (ten-thousandths), date
//   (v v v)                    a list, elements separated by white space
//   [a, b]                     a set; in skin text also [3, 'c'], where a
//                              string element stands for "#" + its first
//                              character's single-byte code
//   {0A0B}                     binary data
//   <item [n] Name = v ... end>  a collection of items of property assignments
// Anything else raises EParserError "Invalid property value". Lists and
// collections nest at most 200 deep.

#include "rtl/parser.h"
#include "rtl/reader.h"
#include "rtl/writer.h"

enum class TValueTextLayout {
  // Lists, long strings and binary data continue on indented lines; strings
  // keep to printable ASCII (other characters as #code); floats shortest.
  kObjectText,
  // One line: list elements, string segments and 32-byte binary chunks are
  // led by two spaces; strings carry their characters as UTF-8 (only
  // control characters, the apostrophe and unpaired surrogates as #code, a
  // surrogate pair never split); floats in fixed notation, 16 significant
  // digits (17 where 16 would not read back exactly) and 18 decimals. Collections have no text here (the skin text
  // flattens them into item lines).
  kSkinLine,
};

// Parses the value at the parser's token into `writer`; the parser then
// stands on the token after the value.
void ParseValueText(TParser& parser, TWriter& writer, TValueTextLayout layout);
// Parses "Name.Sub = value" (a property assignment of a collection item or
// an object) into `writer`: the dotted name, then the value.
void ParsePropertyText(TParser& parser, TWriter& writer, TValueTextLayout layout);


// Writes the value at the reader's position as text (binary -> text).
// Raises EReadError for a damaged value and for floats without a text form
// (infinities, NaN).
class TValueTextFormatter {
 public:
  TValueTextFormatter(TReader& reader, TValueTextLayout layout) : reader_(reader), layout_(layout) {}

  // Appends the value's text to `out`; `indent` is the indentation level of
  // the line it starts on (object text).
  void AppendValue(String& out, int indent);
  // Appends "<indentation>Name = value" and a line end (object text).
  void AppendPropertyLine(String& out, int indent);

 private:
  void Break(String& out) const;
  void Nest();
  void AppendString(String& out, StringView s);
  void AppendBinary(String& out);
  void AppendCollection(String& out);
  void AppendFloat(String& out, double value, StringView suffix) const;

  TReader& reader_;
  TValueTextLayout layout_;
  int level_ = 0;  // indentation of the current line (object text)
  int depth_ = 0;  // lists and collections entered
};
