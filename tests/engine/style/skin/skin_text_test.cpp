/*
 * Checks how skin text is produced from binary component images and parsed back. WriteImage builds
 * a minimal image for one object "S" of class "TX" with a single property "P", whose value bytes
 * come from TextToBinary. BinaryToSkinText turns that image into a "[S]" section. Each case must
 * give the expected text, and TextToBinary of that text must yield the same bytes as the original
 * value text. Other tests check parser error messages and the sections WriteSkinImage writes for a
 * real control.
 */
#include "engine/style/skin/skin_text.h"

#include <gtest/gtest.h>

#include "rtl/parser.h"
#include "rtl/sysutils.h"
#include "test_components.h"

namespace {

// A one-property component image around a value given as text.
void WriteImage(TMemoryStream& image, StringView value_text) {
  TWriter writer(image);
  writer.WriteSignature();
  // An empty prefix with no flags, so no inheritance markers come before the class name.
  writer.WritePrefix({}, 0);
  writer.WriteStr(u"TX");
  writer.WriteStr(u"S");
  writer.WriteStr(u"P");
  // The value bytes go straight into the stream after the property name, exactly as TextToBinary
  // encodes them.
  TextToBinary(value_text, image);
  // The first list end closes the property list and the second closes the empty child list.
  writer.WriteListEnd();
  writer.WriteListEnd();
  // Rewinds so BinaryToSkinText starts reading at the signature.
  image.SetPosition(0);
}

// The value text of the skin line that `value_text` is written back as.
String WrittenValue(StringView value_text) {
  TMemoryStream image;
  WriteImage(image, value_text);
  const String text = BinaryToSkinText(image);
  // The expected section header, class line and property key that come before the value.
  const String head = u"[S]\r\nclass=TX\r\nP=";
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_EQ(text.substr(text.size() - 2), u"\r\n");
  // Strips that header and the closing CRLF, leaving only the value text.
  return text.substr(head.size(), text.size() - head.size() - 2);
}

// Encodes value text on its own, so two texts can be compared by the bytes they stand for.
std::string ValueBytes(StringView value_text) {
  TMemoryStream stream;
  TextToBinary(value_text, stream);
  return std::string(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

String Repeat(char16_t c, size_t n) { return String(n, c); }

TEST(SkinText, ValuesRoundTripThroughTheirWrittenText) {
  const String long70 = Repeat(u'a', 70);
  const String smile = u"\U0001F600";
  struct Case {
    String text;
    String written;
  } cases[] = {
      {u"12", u"12"},
      {u"-70000", u"-70000"},
      {u"5000000000", u"5000000000"},
      {u"$FF", u"255"},
      {u"1.5", u"1.500000000000000000"},
      {u"-0.1", u"-0.100000000000000000"},
      {u"1E20", u"1.000000000000000E+20"},
      {u"2.5e-3", u"0.002500000000000000"},
      {u"0.30000000000000004", u"0.300000000000000040"},  // 17 digits where 16 would not read back
      {u"1000000", u"1000000"},
      {u"1000000.0", u"1000000.000000000000000000"},
      {u"1.5s", u"1.5s"},
      {u"0.1S", u"0.1s"},
      {u"15000c", u"15000c"},
      {u"45000.25d", u"45000.25d"},
      {u"''", u"''"},
      {u"'abc'", u"'abc'"},
      {u"'it''s'", u"'it'#39's'"},
      {u"'a'#13#10'b'", u"'a'#13#10'b'"},
      {u"'ab' + 'cd' + #65", u"'abcdA'"},
      {u"'caf\u00e9 \u4e2d'", u"'caf\u00e9 \u4e2d'"},  // UTF-8 in the text, not #code
      {u"'" + long70 + u"'", u"  '" + Repeat(u'a', 64) + u"' +  'aaaaaa'"},
      // A pair at position 64 is never split: the segment ends before it.
      {u"'" + Repeat(u'a', 63) + smile + u"b'", u"  '" + Repeat(u'a', 63) + u"' +  '" + smile + u"b'"},
      {u"'" + Repeat(u'a', 62) + smile + u"b'", u"  '" + Repeat(u'a', 62) + smile + u"' +  'b'"},
      // Unpaired surrogates have no UTF-8 form.
      {u"'x'#55357'y'", u"'x'#55357'y'"},
      {u"#56832", u"#56832"},
      {u"{0A0B}", u"{0A0B}"},
      {u"{}", u"{}"},
      {u"{" + Repeat(u'1', 80) + u"}",
       u"{  " + Repeat(u'1', 64) + u"  " + Repeat(u'1', 16) + u"}"},
      {u"(1 'a' (2 3))", u"(  1  'a'  (  2  3))"},
      {u"()", u"()"},
      {u"[tsBold, tsItalic]", u"[tsBold, tsItalic]"},
      {u"[]", u"[]"},
      {u"[1, 'A']", u"[1, #65]"},
      {u"clRed", u"clRed"},
      {u"Form1.Button", u"Form1.Button"},
      {u"true", u"True"},
      {u"nil", u"nil"},
  };
  // Strings are cut into 64-character segments joined by " +  ". With 70 letters this gives 64 and
  // 6. With 63 letters followed by a surrogate pair, the pair would run to 65, so the first
  // segment ends after the 63 letters. With 62 letters the pair fills positions 63 and 64 and
  // stays in the first segment.
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.text));
    const String written = WrittenValue(c.text);
    EXPECT_EQ(StringToUtf8(written), StringToUtf8(c.written));
    // Equal bytes show that the written form reads back as the same value, even where the text
    // differs, as with "$FF" and "255".
    EXPECT_EQ(ValueBytes(written), ValueBytes(c.text));  // the text reads back as the same value
  }
}

TEST(SkinText, MalformedValuesRaiseParserErrors) {
  // 250 nested opening and closing parentheses, deeper than the parser accepts.
  const String deep = Repeat(u'(', 250) + Repeat(u')', 250);
  struct Case {
    String text;
    std::string message;
  } cases[] = {
      {u"", "Invalid property value on line 1"},
      {u")", "Invalid property value on line 1"},
      {u"(1 2", "')' expected on line 1"},
      {u"'abc", "Invalid string constant on line 1"},
      {u"'a' + 1", "String expected on line 1"},
      {u"[tsBold tsItalic]", "',' expected on line 1"},
      {u"['']", "Invalid property value on line 1"},  // no character to stand for
      {u"[(]", "Identifier expected on line 1"},
      {u"{0G}", "Invalid binary value on line 1"},
      {u"{0}", "Invalid binary value on line 1"},
      {u"<item Width = 1>", "Identifier expected on line 1"},
      {u"<item Width = 1", "end expected on line 1"},
      {u"<item [99999999999] end>", "Number expected on line 1"},
      {u"1E400", "Number expected on line 1"},
      {u"1E39s", "Invalid property value on line 1"},
      {u"#70000", "Invalid string constant on line 1"},
      {deep, "Nesting too deep on line 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.text));
    TMemoryStream stream;
    try {
      TextToBinary(c.text, stream);
      ADD_FAILURE() << "no error";
    } catch (const EParserError& e) {
      EXPECT_EQ(StringToUtf8(e.Message()), c.message);
    }
  }
}

TEST(SkinText, UnknownValueTypeNamesTheSectionAndPath) {
  TMemoryStream image;
  TWriter writer(image);
  writer.WriteSignature();
  writer.WriteStr(u"TX");
  // An empty object name; the message below names the class and the property path.
  writer.WriteStr(u"");
  writer.WriteStr(u"Font.Color");
  // A type byte one past the last known value type.
  writer.WriteValue(static_cast<TValueType>(kLastValueType + 1));
  image.SetPosition(0);
  try {
    BinaryToSkinText(image);
    ADD_FAILURE() << "no error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), u"Error reading TX.Font.Color: 22");
  }
}

TEST(SkinText, SectionOfAnObjectLeavesOutTextsPlacementAndChildren) {
  TTestControl control(nullptr);
  // Width is set only to show that placement stays out of the section.
  control.SetWidth(120);  // placement: never part of a look
  control.caption_ = u"Typed by the user";
  control.Align = taClient;
  control.Style = TTestStyles{tsBold, tsUnderline};
  control.Letter = u'Z';
  control.Ratio = 0.25;
  control.Font()->Color = 0xFF;
  control.Font()->Name = u"Tahoma";
  auto* first = static_cast<TTestItem*>(control.Items()->Add());
  first->Width = 10;
  first->Caption = u"left out in items too";
  static_cast<TTestItem*>(control.Items()->Add())->Width = 20;
  control.Data = "\x01\x02";
  // The child is owned by the control, and the expected text has no line for it.
  TTestControl child(&control);  // owned components are not part of the section
  child.SetName(u"Child");

  TMemoryStream image;
  // The expected text leaves out Width, the caption and item captions, and gives Font.Color as an
  // identifier.
  WriteSkinImage(image, u"TTestControl", u"Toolbar", control, &control);
  image.SetPosition(0);
  EXPECT_EQ(StringToUtf8(BinaryToSkinText(image)),
            "[Toolbar]\r\n"
            "class=TTestControl\r\n"
            "Align=taClient\r\n"
            "Style=[tsBold, tsUnderline]\r\n"
            "Letter='Z'\r\n"
            "Ratio=0.250000000000000000\r\n"
            "Font.Color=clRed\r\n"
            "Font.Name='Tahoma'\r\n"
            "Items[0].Width=10\r\n"
            "Items[1].Width=20\r\n"
            "Data={0102}\r\n");
}

TEST(SkinText, SectionIsNamedAfterTheClassWithoutAnObjectName) {
  TTestControl control(nullptr);
  TMemoryStream image;
  WriteSkinImage(image, u"TTestControl", u"", control, nullptr);
  image.SetPosition(0);
  // A default control writes only the header and class lines; its empty item collection adds no
  // line.
  EXPECT_EQ(BinaryToSkinText(image), u"[TTestControl]\r\nclass=TTestControl\r\n");
}

}  // namespace
