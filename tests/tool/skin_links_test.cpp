// What the main window's links show, and where the tool folder is.
#include <gtest/gtest.h>

#include "support/folders_and_processes.h"
#include "tool/skin_links.h"
#include "tool/tool_folder.h"

namespace {

TEST(SkinLinks, TheCreatedSkinIsTheInstalledPackageOfTheNameAsLowered) {
  // Blanks are trimmed and the name lowered; an empty or all-blank name falls back to classic, and
  // an empty suite folder gives an empty path.
  EXPECT_EQ(CreatedSkinPath(u"C:\\Suite\\", u"  My Skin "), u"C:\\Suite\\Skin\\my skin.dll");
  EXPECT_EQ(CreatedSkinPath(u"C:\\Suite\\", u""), u"C:\\Suite\\Skin\\classic.dll");
  EXPECT_EQ(CreatedSkinPath(u"C:\\Suite\\", u" \t"), u"C:\\Suite\\Skin\\classic.dll");
  EXPECT_EQ(CreatedSkinPath(u"", u"blue"), u"") << "nothing to show without the suite";
  EXPECT_EQ(SkinImagesFolder(u"D:\\Tool \u00E9\\"), u"D:\\Tool \u00E9\\classic\\images");
}

TEST(ToolFolder, IsTheFolderOfTheRunningExecutable) { EXPECT_EQ(ToolFolder(), TestProgramFolder()); }

}  // namespace
