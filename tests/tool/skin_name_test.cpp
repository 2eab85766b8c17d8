// The rules that turn the name box's text into a skin name, and the names
// the tool refuses.
#include <gtest/gtest.h>

#include "rtl/ustring.h"
#include "tool/skin_name.h"

namespace {

TEST(SkinName, TrimsBlanksAndControlsAndLowersOnlyAToZ) {
  const struct {
    std::u16string_view typed;
    std::u16string_view name;
  } cases[] = {
      {u"MySkin", u"myskin"},
      {u"  \t My Skin\r\n", u"my skin"},
      {u"\u00C9T\u00C9 Blue", u"\u00C9t\u00C9 blue"},  // letters beyond A-Z stay as typed
      {u"   ", u""},
      {u"\x01x\x1F", u"x"},
      {u"X.RCC", u"x.rcc"},
  };
  for (const auto& c : cases) EXPECT_EQ(SkinNameFromText(c.typed), c.name) << StringToUtf8(c.typed);
}

TEST(SkinName, BaseNameDropsEveryRccAndAnyFolderPart) {
  EXPECT_EQ(PackageBaseName(u"myskin"), u"myskin");
  EXPECT_EQ(PackageBaseName(u"x.rcc"), u"x");
  EXPECT_EQ(PackageBaseName(u"a.rcc.b.rcc"), u"a.b");
  EXPECT_EQ(PackageBaseName(u"x.RCC"), u"x.RCC");  // exact case only
  EXPECT_EQ(PackageBaseName(u"dir\\sub/name"), u"name");
}

TEST(SkinName, AcceptsOneValidFileNameOnly) {
  const std::u16string_view usable[] = {
      u"myskin", u"my skin", u"\u00F1and\u00FA", u"x.rcc", u"a.b", u"console", u"com10", u"lpt0", u"publicity",
      u"nul-ish", u"\u6625", u"com\u2074", u"it's", u"'quoted", u"o'neil'.x",
  };
  for (const auto name : usable) EXPECT_TRUE(IsUsableSkinName(name)) << StringToUtf8(name);

  const std::u16string_view refused[] = {
      u"", u".", u"..", u"..\\..\\evil", u"a/b", u"a\\b", u"c:x", u"a*", u"a?", u"a\"b", u"a<b", u"a>b", u"a|b",
      u"a\tb", u"tail.", u"tail ", u"con", u"CON", u"nul.txt", u"aux", u"prn", u"com1", u"LPT9", u"nul .x",
      u"public", u"PUBLIC", u"public.rcc",
      // The base name, which the packages are built under, passes the same rules.
      u"con.rcc", u"nul.rcc.rcc", u"com1.rcc", u".rcc", u"a..rcc", u"aux .rcc",
      // Superscript port numbers name devices too.
      u"com\u00B9", u"COM\u00B2.x", u"lpt\u00B3", u"lpt\u00B9.rcc",
      // Main.ini would hold the name without the quotes the file keeps.
      u"'blue'", u"''", u"'x'.rcc",
  };
  for (const auto name : refused) EXPECT_FALSE(IsUsableSkinName(name)) << StringToUtf8(name);
}

}  // namespace
