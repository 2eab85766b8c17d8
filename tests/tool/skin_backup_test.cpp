// Undo of installs: what an install replaces is kept, a restore puts the
// newest backup back with the suite ended and started again, and only the
// newest backups are kept.
#include <gtest/gtest.h>

#include "rtl/filesystem.h"
#include "rtl/wide_string.h"
#include "tool/skin_backup.h"
#include "tool_fixture.h"

namespace {

class SkinBackup : public ToolTest {
 protected:
  TSkinMaker NewMaker() {
    TSkinMakerSettings settings;
    settings.tool_dir = tool_dir_;
    return TSkinMaker(host_, settings);
  }
  String SharedPackage() const { return ReadBytesText(install_dir_ + u"Skin\\public.dll"); }
  static String ReadBytesText(const String& path) { return Utf8ToString(ReadBytes(path)); }
  // The skin the suite's last start showed, as its log line tells.
  std::string LastSuiteStart() const {
    const std::vector<std::string> log = SuiteLog();
    return log.empty() ? std::string() : log.back();
  }
};

TEST_F(SkinBackup, RestoreAfterTwoInstallsBringsBackTheFirstThenTheOriginal) {
  const String original_shared = SharedPackage();
  ExpectBoxes(1);
  Make(u"blue");
  const String blue_shared = SharedPackage();
  ASSERT_NE(blue_shared, original_shared);
  // The second skin's preview makes its shared package differ.
  ExpectBoxes(1);
  Make(u"green");
  ASSERT_EQ(IniValue(MainIni(), u"Main", u"Skin"), u"green");
  ASSERT_NE(SharedPackage(), blue_shared);
  ASSERT_EQ(SkinBackupFolders(tool_dir_).size(), 2u);

  const auto running_suite = StartSuite();
  const size_t starts = SuiteLog().size();
  ExpectBoxes(1);
  TSkinMaker maker = NewMaker();
  maker.RestorePreviousSkin();
  EXPECT_EQ(Boxes()[0].text, u"The previous skin has been restored.");
  EXPECT_EQ(IniValue(MainIni(), u"Main", u"Skin"), u"blue");
  EXPECT_EQ(SharedPackage(), blue_shared);
  EXPECT_TRUE(running_suite->WaitForExit(0)) << "the suite was ended for the copies";
  for (int i = 0; i < 100 && SuiteLog().size() == starts; ++i) Sleep(50);
  EXPECT_NE(LastSuiteStart().find("skin=[blue]"), std::string::npos) << LastSuiteStart();
  EXPECT_EQ(SkinBackupFolders(tool_dir_).size(), 1u) << "the restored backup is used up";
  EXPECT_TRUE(host_.restore_link_shown);

  ExpectBoxes(1);
  maker.RestorePreviousSkin();
  EXPECT_EQ(IniValue(MainIni(), u"Main", u"Skin"), u"classic");
  EXPECT_EQ(SharedPackage(), original_shared);
  EXPECT_TRUE(SkinBackupFolders(tool_dir_).empty());
  EXPECT_FALSE(host_.restore_link_shown);
  EXPECT_FALSE(maker.CanRestore());
}

TEST_F(SkinBackup, AtMostFiveBackupsAreKeptTheNewestFirstToStay) {
  TSkinInstallRequest request;
  request.tool_dir = tool_dir_;
  request.install_dir = install_dir_;
  request.data_dir = data_dir_;
  request.name = u"blue";
  for (int i = 1; i <= 7; ++i) {
    WriteBytes(install_dir_ + u"Skin\\public.dll", "shared package " + std::to_string(i));
    String problem;
    ASSERT_TRUE(KeepSkinBackup(request, problem)) << StringToUtf8(problem);
  }
  const std::vector<String> folders = SkinBackupFolders(tool_dir_);
  ASSERT_EQ(folders.size(), kMaxSkinBackups);
  EXPECT_EQ(ReadBytes(folders.front() + u"public.dll"), "shared package 3");
  EXPECT_EQ(ReadBytes(folders.back() + u"public.dll"), "shared package 7");
  EXPECT_FALSE(FileExists(folders.back() + u"blue.dll")) << "nothing kept that was not there";
}

TEST_F(SkinBackup, APartialRestoreIsReportedAndTheBackupKept) {
  ExpectBoxes(1);
  Make(u"blue");
  // The skin folder is gone: nothing can be copied back.
  DeleteFileW(WideCStr(install_dir_ + u"Skin\\blue.dll"));
  DeleteFileW(WideCStr(install_dir_ + u"Skin\\public.dll"));
  ASSERT_TRUE(RemoveDirectoryW(WideCStr(install_dir_ + u"Skin")));
  ExpectBoxes(1);
  TSkinMaker maker = NewMaker();
  maker.RestorePreviousSkin();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text.rfind(u"The previous skin could not be restored completely:\n", 0), 0u);
  EXPECT_EQ(Boxes()[0].icon, UINT(MB_ICONWARNING));
  EXPECT_EQ(IniValue(MainIni(), u"Main", u"Skin"), u"blue") << "no selection without its packages";
  EXPECT_EQ(SkinBackupFolders(tool_dir_).size(), 1u);
}

}  // namespace
