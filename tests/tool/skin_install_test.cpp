// Applying built packages to the suite: ending it and waiting for it,
// copies retried while a process still holds a package, and what could not
// be done reported instead of passing in silence.
#include <gtest/gtest.h>

#include "rtl/filesystem.h"
#include "rtl/wide_string.h"
#include "tool/skin_installer.h"
#include "tool_fixture.h"

namespace {

class SkinInstall : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    CreateDirectoryW(WideCStr(tool_dir_ + u"NewSkin"), nullptr);
    WriteBytes(tool_dir_ + u"NewSkin\\blue.rcc", "the new skin package");
    WriteBytes(tool_dir_ + u"NewSkin\\public.rcc", "the new shared package");
    WriteBytes(InstalledSkinPath(install_dir_, u"blue"), "the old skin package");
  }

  std::vector<String> Apply(uint32_t suite_exit_timeout_ms = kSuiteExitTimeoutMs, const String& name = u"blue") {
    TSkinInstallRequest request;
    request.tool_dir = tool_dir_;
    request.install_dir = install_dir_;
    request.data_dir = data_dir_;
    request.name = name;
    request.suite_exit_timeout_ms = suite_exit_timeout_ms;
    return ApplySkin(request);
  }

  // Holds `path` open as the suite would, for `milliseconds`.
  std::unique_ptr<ChildProcess> HoldFile(const String& path, int milliseconds) {
    auto locker = std::make_unique<ChildProcess>(TestProgramFolder() + u"tool_fixture\\file_locker.exe",
                                                 u"\"" + path + u"\" " + Utf8ToString(std::to_string(milliseconds)));
    EXPECT_TRUE(locker->started());
    for (int i = 0; i < 100 && !FileExists(path + u".held"); ++i) Sleep(20);
    EXPECT_TRUE(FileExists(path + u".held"));
    return locker;
  }

  bool Installed() const {
    return SameFileContent(tool_dir_ + u"NewSkin\\blue.rcc", InstalledSkinPath(install_dir_, u"blue")) &&
           SameFileContent(tool_dir_ + u"NewSkin\\public.rcc", install_dir_ + u"Skin\\public.dll");
  }

  bool SuiteStarted() const {
    return shell_->shellExecuteCalls.size() == 1 && shell_->shellExecuteCalls[0].file == install_dir_ + u"Pavo.exe";
  }
};

TEST_F(SkinInstall, WaitsForTheEndedSuiteBeforeReplacingItsPackages) {
  const auto suite = StartSuite();
  const std::vector<String> problems = Apply();
  EXPECT_TRUE(problems.empty()) << StringToUtf8(problems.empty() ? String() : problems[0]);
  EXPECT_TRUE(suite->WaitForExit(0));
  EXPECT_TRUE(Installed());
  EXPECT_NE(ReadBytes(MainIni()).find("Skin=blue"), std::string::npos);
  EXPECT_TRUE(SuiteStarted());
  EXPECT_EQ(shell_->shellExecuteCalls[0].verb, u"Open");
}

TEST_F(SkinInstall, ANameOutsideMainInisCodePageReachesTheSuiteExactly) {
  const String name = u"\u6625 \u00F1";
  WriteBytes(tool_dir_ + u"NewSkin\\" + name + u".rcc", "a skin package");
  EXPECT_TRUE(Apply(kSuiteExitTimeoutMs, name).empty());
  // Still one settings file the suite reads, now UTF-16 with its other lines.
  const std::string settings = ReadBytes(MainIni());
  ASSERT_GE(settings.size(), 2u);
  EXPECT_EQ(settings.substr(0, 2), "\xFF\xFE");
  ASSERT_TRUE(SuiteStarted());
  for (int i = 0; i < 100 && SuiteLog().empty(); ++i) Sleep(50);
  ASSERT_EQ(SuiteLog().size(), 1u);
  const std::string started = SuiteLog()[0];
  EXPECT_NE(started.find("skin=[\xE6\x98\xA5 \xC3\xB1]"), std::string::npos) << started;
  EXPECT_NE(started.find("skin_package=14/"), std::string::npos) << started;
}

TEST_F(SkinInstall, WithoutMainIniTheFilesAreStillInstalledAndTheSuiteStarted) {
  DeleteFileW(WideCStr(MainIni()));
  EXPECT_TRUE(Apply().empty());
  EXPECT_TRUE(Installed());
  EXPECT_FALSE(FileExists(MainIni()));
  EXPECT_TRUE(SuiteStarted());
}

TEST_F(SkinInstall, APackageHeldALittleLongerIsReplacedOnceReleased) {
  const auto locker = HoldFile(InstalledSkinPath(install_dir_, u"blue"), 1500);
  EXPECT_TRUE(Apply().empty());
  EXPECT_TRUE(locker->WaitForExit(0));
  EXPECT_TRUE(Installed());
  EXPECT_NE(ReadBytes(MainIni()).find("Skin=blue"), std::string::npos);
}

TEST_F(SkinInstall, APackageHeldPastTheBoundIsReportedAndNotSelected) {
  const auto locker = HoldFile(InstalledSkinPath(install_dir_, u"blue"), 20000);
  const std::vector<String> problems = Apply(800);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].find(InstalledSkinPath(install_dir_, u"blue")), String::npos);
  EXPECT_NE(problems[1].find(u"not selected"), String::npos);
  EXPECT_EQ(ReadBytes(InstalledSkinPath(install_dir_, u"blue")), "the old skin package");
  EXPECT_TRUE(SameFileContent(tool_dir_ + u"NewSkin\\public.rcc", install_dir_ + u"Skin\\public.dll"));
  EXPECT_NE(ReadBytes(MainIni()).find("Skin=classic"), std::string::npos);
  EXPECT_TRUE(SuiteStarted());
}

TEST_F(SkinInstall, AMissingSkinFolderAnUnwritableMainIniAndAFailedStartAreReported) {
  DeleteFileW(WideCStr(install_dir_ + u"Skin\\public.dll"));
  DeleteFileW(WideCStr(InstalledSkinPath(install_dir_, u"blue")));
  ASSERT_TRUE(RemoveDirectoryW(WideCStr(install_dir_ + u"Skin")));
  shell_->shellExecute = [](const ShellExecuteCall&) -> INT_PTR { return ERROR_FILE_NOT_FOUND; };
  std::vector<String> problems = Apply();
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_NE(problems[0].find(u"does not exist"), String::npos);
  EXPECT_NE(problems[1].find(u"not selected"), String::npos);
  EXPECT_NE(problems[2].find(u"could not be started"), String::npos);
  EXPECT_FALSE(DirectoryExists(install_dir_ + u"Skin")) << "the suite's folders are not the tool's to make";

  CreateDirectoryW(WideCStr(install_dir_ + u"Skin"), nullptr);
  const auto locker = HoldFile(MainIni(), 20000);
  problems = Apply();
  ASSERT_EQ(problems.size(), 2u) << StringToUtf8(problems[0]);
  EXPECT_NE(problems[0].find(MainIni()), String::npos);
  EXPECT_NE(ReadBytes(MainIni()).find("Skin=classic"), std::string::npos);
  EXPECT_TRUE(Installed());
}

}  // namespace
