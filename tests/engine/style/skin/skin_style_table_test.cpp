// The skin style table: what a loader sets is found by group and skin class,
// and nothing is found without a table.

#include <gtest/gtest.h>

#include "engine/style/skin/skin_style_table.h"
#include "rtl/stringlist.h"

namespace {

class SkinStyleTable : public testing::Test {
 protected:
  // Each test gets a fresh table and TearDown frees it; this matters because only one table can
  // exist at a time.
  void SetUp() override { ASSERT_TRUE(CreateSkinStyleTable()); }
  void TearDown() override { FreeSkinStyleTable(); }

  // What a loader does: the value lines as text.
  static bool Set(const String& group, const String& skin_class, StringView text) {
    TStringList lines;
    lines.SetText(text);
    // Returns whatever SetSkinValues reports, so the tests can assert that a store succeeded.
    return SetSkinValues(group, skin_class, lines);
  }
};

TEST_F(SkinStyleTable, FindsTheLinesOfAGroupAndSkinClass) {
  ASSERT_TRUE(Set(u"TRdPanel", u"Toolbar", u"Color=clRed\r\nFont.Size=9"));
  ASSERT_TRUE(Set(u"TRdPanel", u"Status", u"Color=clBlue"));
  ASSERT_TRUE(Set(u"font", u"Toolbar", u"Name=Tahoma"));

  TStringList found;
  // Skin class lookups ignore case, while the group name must match exactly, as the "trdpanel"
  // miss below shows.
  ASSERT_TRUE(FindSkinValues(u"TRdPanel", u"toolbar", found)) << "skin class names ignore case";
  // Text() ends every line with CRLF, including the last one.
  EXPECT_EQ(found.Text(), u"Color=clRed\r\nFont.Size=9\r\n");
  ASSERT_TRUE(FindSkinValues(u"font", u"Toolbar", found));
  EXPECT_EQ(found.Text(), u"Name=Tahoma\r\n");

  struct Miss {
    const char16_t* group;
    const char16_t* skin_class;
  };
  for (const Miss& miss : {Miss{u"trdpanel", u"Toolbar"}, Miss{u"TRdPanel", u"Menu"}, Miss{u"TRdImage", u"Toolbar"},
                           Miss{u"TRdPanel", u""}}) {
    // Filling the list first means the count check below proves that a miss empties it.
    found.SetText(u"left over");
    EXPECT_FALSE(FindSkinValues(miss.group, miss.skin_class, found)) << StringToUtf8(miss.group);
    EXPECT_EQ(found.Count(), 0) << "the caller's list is emptied";
  }
}

TEST_F(SkinStyleTable, ALoaderReplacesOrClearsWhatItSet) {
  ASSERT_TRUE(Set(u"TRdPanel", u"Toolbar", u"Color=clRed"));
  // "TOOLBAR" names the same skin class, so these lines replace the earlier ones instead of
  // joining them.
  ASSERT_TRUE(Set(u"TRdPanel", u"TOOLBAR", u"Color=clLime"));
  TStringList found;
  ASSERT_TRUE(FindSkinValues(u"TRdPanel", u"Toolbar", found));
  EXPECT_EQ(found.Text(), u"Color=clLime\r\n");

  ClearSkinValues();
  EXPECT_FALSE(FindSkinValues(u"TRdPanel", u"Toolbar", found));
}

// A plain test without the fixture, so no table exists at the start and both set and find must
// fail.
TEST(SkinStyleTableLife, NothingIsFoundOrSetWithoutATable) {
  ASSERT_FALSE(SkinStyleTableExists());
  TStringList lines;
  lines.SetText(u"Color=clRed");
  EXPECT_FALSE(SetSkinValues(u"TRdPanel", u"Toolbar", lines));
  EXPECT_FALSE(FindSkinValues(u"TRdPanel", u"Toolbar", lines));
  ASSERT_TRUE(CreateSkinStyleTable());
  // A second create while a table exists returns false.
  EXPECT_FALSE(CreateSkinStyleTable()) << "one table";
  FreeSkinStyleTable();
  EXPECT_FALSE(SkinStyleTableExists());
}

}  // namespace
