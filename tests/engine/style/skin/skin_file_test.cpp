/*
 * Tests turning skin text into sections, and loading a skin file into the style table.
 * ParseSkinText splits the text into sections, each with a group taken from its "class=" line, a
 * skin class name and value lines, or it throws ESkinFileError with the line number. LoadSkinFile
 * either replaces the whole table and raises SkinGeneration by one, or leaves both unchanged and
 * reports the path with the error.
 */
#include "engine/style/skin/skin_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "rtl/filesystem.h"
#include "rtl/stringlist.h"
#include "rtl/streams.h"
#include "rtl/sysutils.h"

namespace {

TEST(SkinFile, SectionsAsCurrentValuesWritesThem) {
  const std::vector<TSkinSection> sections = ParseSkinText(
      u"\uFEFF[Toolbar]\r\nclass=TRdPanel\r\nColor=clRed\r\nHint='a=b'  +  'c'\r\n\r\n"
      u"[Title]\nclass=font\nHeight=-12\n#comment=kept\n");
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0].Group, u"TRdPanel");
  EXPECT_EQ(sections[0].SkinClass, u"Toolbar");
  EXPECT_EQ(sections[0].Lines, (std::vector<String>{u"Color=clRed", u"Hint='a=b'  +  'c'"}));
  EXPECT_EQ(sections[1].Group, u"font");
  EXPECT_EQ(sections[1].Lines, (std::vector<String>{u"Height=-12", u"#comment=kept"}));
}

TEST(SkinFile, MalformedTextIsRefusedWithItsLine) {
  struct Case {
    String text;
    String message;
  } cases[] = {
      {u"Color=clRed", u"Line 1: a value line before the first section"},
      {u"[A]\r\nColor=clRed", u"Line 2: \"class=\" with the style group expected"},
      {u"[A]\r\n[B]\r\nclass=X", u"Line 2: \"class=\" with the style group expected"},
      {u"[A]", u"Line 1: section [A] has no class line"},
      {u"[A\r\nclass=X", u"Line 1: a section header is \"[name]\""},
      {u"[]\r\nclass=X", u"Line 1: a section header is \"[name]\""},
      {u"[A]\r\nclass=\r\n", u"Line 2: \"class=\" with the style group expected"},
      {u"[A]\r\nclass=X\r\n\r\nno equals", u"Line 4: no \"=\" in \"no equals\""},
      {u"[A]\r\nclass=X\r\nColor=(1 2", u"Line 3: ')' expected on line 1"},
      {u"[A]\r\nclass=X\r\nS=[a b]", u"Line 3: ',' expected on line 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.text));
    try {
      ParseSkinText(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const ESkinFileError& e) {
      EXPECT_EQ(StringToUtf8(e.Message()), StringToUtf8(c.message));
    }
  }
}

class SkinFileLoad : public ::testing::Test {
 protected:
  SkinFileLoad() { made_ = CreateSkinStyleTable(); }
  ~SkinFileLoad() override {
    // Removes the file written by Write, if the test wrote one.
    std::remove(StringToUtf8(path_).c_str());
    if (made_) FreeSkinStyleTable();
  }
  void Write(const std::string& bytes) {
    TFileStream file(path_, fmCreate);
    file.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  }
  bool made_;
  String path_ = u"skin_file_test.skin";
};

TEST_F(SkinFileLoad, ReplacesTheTableOrLeavesItAsItWas) {
  TStringList old_lines;
  old_lines.Add(u"Color=clBlue");
  SetSkinValues(u"TRdPanel", u"Old", old_lines);
  Write("[New]\r\nclass=TRdPanel\r\nColor=clRed\r\n");
  // The generation lets the test check that a successful load raises it by exactly one.
  const int32_t generation = SkinGeneration();
  LoadSkinFile(path_);
  TStringList found;
  EXPECT_FALSE(FindSkinValues(u"TRdPanel", u"Old", found));
  // "Old" is gone because the load replaces the whole table, and the lookup finds "new" regardless
  // of case.
  ASSERT_TRUE(FindSkinValues(u"TRdPanel", u"new", found));
  EXPECT_EQ(found.Strings(0), u"Color=clRed");
  EXPECT_EQ(SkinGeneration(), generation + 1);

  Write("[Other]\r\nclass=TRdPanel\r\nColor=clGreen\r\n[Bad]\r\nColor=x\r\n");
  try {
    LoadSkinFile(path_);
    ADD_FAILURE() << "accepted";
  } catch (const ESkinFileError& e) {
    // Section [Bad] has no class line, so the whole file is refused and the path is put before the
    // message.
    EXPECT_EQ(e.Message(), path_ + u": Line 5: \"class=\" with the style group expected");
  }
  // The failed load leaves the previous table and generation as they were, and none of "Other"
  // gets in.
  EXPECT_TRUE(FindSkinValues(u"TRdPanel", u"New", found));
  EXPECT_FALSE(FindSkinValues(u"TRdPanel", u"Other", found));
  EXPECT_EQ(SkinGeneration(), generation + 1);
}

}  // namespace
