// Editing an INI file in place: only the written line changes, the file's
// encoding stays when it can hold the value, UTF-16 otherwise.
#include <gtest/gtest.h>

#include <string>

#include "rtl/encoding.h"
#include "tool/ini_text_file.h"

namespace {

// Copies each char of `text` as one byte, so a test can spell out an ANSI or UTF-8 file byte for
// byte.
TBytes Bytes(std::string_view text) { return TBytes(text.begin(), text.end()); }

std::string Text(const TBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Builds a UTF-16 file as TEncoding::Unicode writes one: its preamble, then the encoded text. The
// UTF-16 tests compare Bytes() against this.
TBytes Utf16(std::u16string_view text) {
  TBytes bytes = TEncoding::Unicode().GetPreamble();
  const TBytes body = TEncoding::Unicode().GetBytes(text);
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

TEST(IniTextFile, ReplacesOnlyTheValueOfTheKeysLine) {
  const std::string original =
      "; settings\r\n[Other]\r\nSkin=keep\r\n\r\n[ main ]\r\n  skin =  old  ; not a comment\r\nLang=en\r\n";
  TIniTextFile file(Bytes(original));
  // Section and key match regardless of case and of the spaces around them ("[ main ]", "  skin
  // "). The value is the rest of the line after the leading spaces, so the "; not a comment" part
  // belongs to it.
  EXPECT_EQ(file.ReadString(u"MAIN", u"Skin", u""), u"old  ; not a comment");
  file.WriteString(u"Main", u"Skin", u"new");
  // The rewritten line keeps its indentation, its key spelling and the spaces up to the old value.
  // The whole old value is replaced, the ";" part included, and the CRLF ending stays.
  EXPECT_EQ(Text(file.Bytes()), "; settings\r\n[Other]\r\nSkin=keep\r\n\r\n[ main ]\r\n  skin =  new\r\nLang=en\r\n");
}

TEST(IniTextFile, AddsAMissingKeyAfterTheSectionsLastLineAndAMissingSectionAtTheEnd) {
  TIniTextFile file(Bytes("[Main]\nLang=en\n\n[Next]\nA=1"));
  file.WriteString(u"main", u"Skin", u"blue");
  file.WriteString(u"New", u"Skin", u"red");
  // "Skin=blue" goes straight after Lang=en, ahead of the blank line. The last line "A=1" had no
  // ending and gets the file's "\n" before the new section is appended.
  EXPECT_EQ(Text(file.Bytes()), "[Main]\nLang=en\nSkin=blue\n\n[Next]\nA=1\n[New]\nSkin=red\n");

  TIniTextFile empty{TBytes()};
  empty.WriteString(u"Main", u"Skin", u"x");
  // An empty file has no line ending to copy, so CRLF is used.
  EXPECT_EQ(Text(empty.Bytes()), "[Main]\r\nSkin=x\r\n");
}

TEST(IniTextFile, ListsSectionsOnceAndKeysOfTheFirstSectionInFileOrder) {
  TIniTextFile file(Bytes("[B]\nz=1\n;c=3\nno equals\ny = 2\n[a]\nk=v\n[b]\nw=9\n"));
  // "[b]" is the same section as "[B]", so it is listed once, under the first spelling.
  EXPECT_EQ(file.Sections(), (std::vector<String>{u"B", u"a"}));
  // Only the first "[B]" supplies keys. ";c=3" and "no equals" are skipped, and "y = 2" yields
  // "y".
  EXPECT_EQ(file.Keys(u"b"), (std::vector<String>{u"z", u"y"}));
  // "w" is only in the second "[b]", yet it reads as the default: lookups stop at the first
  // section of that name.
  EXPECT_EQ(file.ReadString(u"B", u"w", u"none"), u"none");
}

TEST(IniTextFile, KeepsAUnicodeEncodingAndItsBytes) {
  const TBytes original = Utf16(u"[Main]\r\nSkin=old\r\nName=\u6625\r\n");
  TIniTextFile file(original);
  file.WriteString(u"Main", u"Skin", u"\u00F1and\u00FA \u6625");
  // Compared by address, so the encoding must be the very TEncoding::Unicode() object, not an
  // equal copy.
  EXPECT_EQ(&file.Encoding(), &TEncoding::Unicode());
  EXPECT_EQ(file.Bytes(), Utf16(u"[Main]\r\nSkin=\u00F1and\u00FA \u6625\r\nName=\u6625\r\n"));

  TBytes utf8 = TEncoding::UTF8().GetPreamble();
  const std::string body = "[Main]\nSkin=old\n";
  utf8.insert(utf8.end(), body.begin(), body.end());
  TIniTextFile utf8_file(utf8);
  utf8_file.WriteString(u"Main", u"Skin", u"\u6625");
  // The BOM stays and the new value is written as UTF-8 bytes; the file does not switch to UTF-16.
  EXPECT_EQ(Text(utf8_file.Bytes()), "\xEF\xBB\xBF[Main]\nSkin=\xE6\x98\xA5\n");
}

TEST(IniTextFile, AnAnsiFileThatCannotHoldTheValueBecomesUtf16) {
  // U+6625 is in no single-byte code page; the rest of the text is kept.
  TIniTextFile file(Bytes("; x\n[Main]\nSkin=old\n"));
  file.WriteString(u"Main", u"Skin", u"\u6625");
  EXPECT_EQ(file.Bytes(), Utf16(u"; x\n[Main]\nSkin=\u6625\n"));

  TIniTextFile plain(Bytes("[Main]\nSkin=old\n"));
  plain.WriteString(u"Main", u"Skin", u"blue sky");
  // "blue sky" fits the ANSI code page, so the file keeps ANSI.
  EXPECT_EQ(&plain.Encoding(), &TEncoding::ANSI());
}

}  // namespace
