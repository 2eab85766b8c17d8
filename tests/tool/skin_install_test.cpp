// Applying built packages to the suite: ending it and waiting for it,
// copies retried while a process still holds a package, and what could not
// be done reported instead of passing in silence.
#include <gtest/gtest.h>

#include <algorithm>

#include "rtl/filesystem.h"
#include "rtl/numbers.h"
#include "rtl/wide_string.h"
#include "tool/skin_installer.h"
#include "tool/skin_maker.h"
#include "tool_fixture.h"

namespace {

class SkinInstall : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    // NewSkin stands in for the build output that ApplySkin copies from: blue.rcc becomes the skin
    // package and public.rcc the shared package.
    CreateDirectoryW(WideCStr(tool_dir_ + u"NewSkin"), nullptr);
    WriteBytes(tool_dir_ + u"NewSkin\\blue.rcc", "the new skin package");
    WriteBytes(tool_dir_ + u"NewSkin\\public.rcc", "the new shared package");
    // Tests that expect a refused or failed copy read this text back to show the installed package
    // was left as it was.
    WriteBytes(InstalledSkinPath(install_dir_, u"blue"), "the old skin package");
  }

  // Builds one request from the fixture's folders and returns ApplySkin's whole result, refusals
  // included. Tests pass a short timeout, such as 300 or 800 ms, so that a wait which cannot
  // succeed runs out quickly.
  TSuiteChangeResult ApplyOutcome(uint32_t suite_exit_timeout_ms = kSuiteExitTimeoutMs, const String& name = u"blue") {
    TSkinInstallRequest request;
    request.tool_dir = tool_dir_;
    request.install_dir = install_dir_;
    request.data_dir = data_dir_;
    request.name = name;
    request.suite_exit_timeout_ms = suite_exit_timeout_ms;
    // Each call counts in painted_, which some tests expect to be above zero to show the window
    // was kept painted during a wait.
    request.keep_painted = [this] { ++painted_; };
    return ApplySkin(request);
  }
  // What went wrong; an install that was refused fails the test.
  std::vector<String> Apply(uint32_t suite_exit_timeout_ms = kSuiteExitTimeoutMs, const String& name = u"blue") {
    TSuiteChangeResult result = ApplyOutcome(suite_exit_timeout_ms, name);
    // The refusal's reason is printed as UTF-8, so a failure says why the install was refused.
    EXPECT_EQ(result.refusal, TSuiteChangeRefusal::None) << StringToUtf8(result.reason);
    // An empty list means everything was installed and started as asked; each entry names one
    // thing that could not be done.
    return result.problems;
  }
  // The names in `folder`.
  static std::vector<String> Names(const String& folder) {
    // Both callers pass a folder that ends in a backslash, because the search pattern is just the
    // folder with "*" appended; a folder that cannot be searched gives an empty list.
    std::vector<String> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(WideCStr(folder + u"*"), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      const String name = FromWide(found.cFileName);
      if (name != u"." && name != u"..") names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // Sorted so that two listings of the same folder compare equal, whatever order FindNextFileW
    // returns them in.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Holds `path` open as the suite would, for `milliseconds`.
  std::unique_ptr<ChildProcess> HoldFile(const String& path, int milliseconds) {
    // The path is quoted so a folder with spaces reaches the helper as one argument; the duration
    // follows as decimal text.
    auto locker = std::make_unique<ChildProcess>(TestProgramFolder() + u"tool_fixture\\file_locker.exe",
                                                 u"\"" + path + u"\" " + Utf8ToString(std::to_string(milliseconds)));
    EXPECT_TRUE(locker->started());
    // Polls for path + ".held" for up to 400 × 20 ms = 8 s, so the caller's apply starts only once
    // that file exists.
    for (int i = 0; i < 400 && !FileExists(path + u".held"); ++i) Sleep(20);
    EXPECT_TRUE(FileExists(path + u".held"));
    return locker;
  }

  bool Installed() const {
    // The shared package is built as public.rcc but installed as Skin\public.dll, so this checks
    // both copies byte for byte.
    return SameFileContent(tool_dir_ + u"NewSkin\\blue.rcc", InstalledSkinPath(install_dir_, u"blue")) &&
           SameFileContent(tool_dir_ + u"NewSkin\\public.rcc", install_dir_ + u"Skin\\public.dll");
  }

  int painted_ = 0;  // calls to keep the window painted while waiting

  bool SuiteStarted() const {
    // Exactly one ShellExecute call, for Pavo.exe in the install folder: a missing start or a
    // second start both fail this.
    return shell_->shellExecuteCalls.size() == 1 && shell_->shellExecuteCalls[0].file == install_dir_ + u"Pavo.exe";
  }
};

TEST_F(SkinInstall, WaitsForTheEndedSuiteBeforeReplacingItsPackages) {
  const auto suite = StartSuite();
  const std::vector<String> problems = Apply();
  EXPECT_TRUE(problems.empty()) << StringToUtf8(problems.empty() ? String() : problems[0]);
  // WaitForExit(0) does not wait, so this holds only if the suite had already ended when ApplySkin
  // returned.
  EXPECT_TRUE(suite->WaitForExit(0));
  EXPECT_TRUE(Installed());
  // The running suite was ended, the packages were replaced, Main.ini was pointed at blue, and the
  // suite was started again with the "Open" verb.
  EXPECT_NE(ReadBytes(MainIni()).find("Skin=blue"), std::string::npos);
  EXPECT_TRUE(SuiteStarted());
  EXPECT_EQ(shell_->shellExecuteCalls[0].verb, u"Open");
}

TEST_F(SkinInstall, ANameOutsideMainInisCodePageReachesTheSuiteExactly) {
  // A CJK character and an n with tilde, which the ini's code page cannot hold.
  const String name = u"\u6625 \u00F1";
  WriteBytes(tool_dir_ + u"NewSkin\\" + name + u".rcc", "a skin package");
  EXPECT_TRUE(Apply(kSuiteExitTimeoutMs, name).empty());
  // Still one settings file the suite reads, now UTF-16 with its other lines.
  const std::string settings = ReadBytes(MainIni());
  ASSERT_GE(settings.size(), 2u);
  // Main.ini now starts with the UTF-16 little-endian byte-order mark.
  EXPECT_EQ(settings.substr(0, 2), "\xFF\xFE");
  ASSERT_TRUE(SuiteStarted());
  // Gives the restarted suite up to 400 × 50 ms = 20 s to write its first log line.
  for (int i = 0; i < 400 && SuiteLog().empty(); ++i) Sleep(50);
  ASSERT_EQ(SuiteLog().size(), 1u);
  const std::string started = SuiteLog()[0];
  // The same two characters, written as UTF-8 between the brackets.
  EXPECT_NE(started.find("skin=[\xE6\x98\xA5 \xC3\xB1]"), std::string::npos) << started;
  EXPECT_NE(started.find("skin_package=14/"), std::string::npos) << started;
}

TEST_F(SkinInstall, WithoutMainIniTheFilesAreStillInstalledAndTheSuiteStarted) {
  DeleteFileW(WideCStr(MainIni()));
  EXPECT_TRUE(Apply().empty());
  EXPECT_TRUE(Installed());
  // With no settings file to write, none is created, yet the packages are still copied and the
  // suite still starts.
  EXPECT_FALSE(FileExists(MainIni()));
  EXPECT_TRUE(SuiteStarted());
}

TEST_F(SkinInstall, APackageHeldALittleLongerIsReplacedOnceReleased) {
  // Held for 1.5 s, well inside the default bound, so the copy is retried until the helper lets
  // go.
  const auto locker = HoldFile(InstalledSkinPath(install_dir_, u"blue"), 1500);
  EXPECT_TRUE(Apply().empty());
  EXPECT_GT(painted_, 0) << "the window stays painted while the copy is retried";
  // The helper has already ended by the time Apply returns, so the copy must have waited for the
  // release rather than failing.
  EXPECT_TRUE(locker->WaitForExit(0));
  EXPECT_TRUE(Installed());
  EXPECT_NE(ReadBytes(MainIni()).find("Skin=blue"), std::string::npos);
}

TEST_F(SkinInstall, APackageHeldPastTheBoundIsReportedAndNotSelected) {
  // A 20 s hold against an 800 ms bound, so the retries give up first.
  const auto locker = HoldFile(InstalledSkinPath(install_dir_, u"blue"), 20000);
  const std::vector<String> problems = Apply(800);
  // In order: the held package's path, then the note that the skin was not selected.
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].find(InstalledSkinPath(install_dir_, u"blue")), String::npos);
  EXPECT_NE(problems[1].find(u"not selected"), String::npos);
  EXPECT_EQ(ReadBytes(InstalledSkinPath(install_dir_, u"blue")), "the old skin package");
  // The shared package is replaced even though the skin package was not, while Main.ini stays on
  // classic and the suite is still started.
  EXPECT_TRUE(SameFileContent(tool_dir_ + u"NewSkin\\public.rcc", install_dir_ + u"Skin\\public.dll"));
  EXPECT_NE(ReadBytes(MainIni()).find("Skin=classic"), std::string::npos);
  EXPECT_TRUE(SuiteStarted());
}

TEST_F(SkinInstall, AMissingSkinFolderLeavesTheSuiteAlone) {
  // Both files go first, because RemoveDirectoryW removes only an empty folder.
  DeleteFileW(WideCStr(install_dir_ + u"Skin\\public.dll"));
  DeleteFileW(WideCStr(InstalledSkinPath(install_dir_, u"blue")));
  ASSERT_TRUE(RemoveDirectoryW(WideCStr(install_dir_ + u"Skin")));
  const auto suite = StartSuite();
  const std::string settings = ReadBytes(MainIni());
  // SkinFolderMissing is found before anything is touched: the suite keeps running, nothing is
  // started, Main.ini stays byte-identical, and the folder is not recreated.
  const TSuiteChangeResult result = ApplyOutcome();
  EXPECT_EQ(result.refusal, TSuiteChangeRefusal::SkinFolderMissing);
  EXPECT_NE(result.reason.find(u"does not exist"), String::npos);
  EXPECT_FALSE(suite->WaitForExit(0)) << "the suite was not ended";
  EXPECT_TRUE(shell_->shellExecuteCalls.empty());
  EXPECT_EQ(ReadBytes(MainIni()), settings);
  EXPECT_FALSE(DirectoryExists(install_dir_ + u"Skin")) << "the suite's folders are not the tool's to make";
}

TEST_F(SkinInstall, AnUnwritableMainIniAndAFailedStartAreReported) {
  // Every ShellExecute call through the fake shell fails with ERROR_FILE_NOT_FOUND, a value of 32
  // or less, which ShellExecute uses for failure.
  shell_->shellExecute = [](const ShellExecuteCall&) -> INT_PTR { return ERROR_FILE_NOT_FOUND; };
  // Main.ini stays held for longer than the whole test, so writing it cannot succeed.
  const auto locker = HoldFile(MainIni(), 20000);
  const std::vector<String> problems = Apply();
  // The packages are installed anyway; only the ini write and the start are reported, in that
  // order.
  ASSERT_EQ(problems.size(), 2u) << StringToUtf8(problems[0]);
  EXPECT_NE(problems[0].find(MainIni()), String::npos);
  EXPECT_NE(problems[1].find(u"could not be started"), String::npos);
  EXPECT_NE(ReadBytes(MainIni()).find("Skin=classic"), std::string::npos);
  EXPECT_TRUE(Installed());
}

TEST_F(SkinInstall, FilesAreReplacedThroughASiblingAndKeepTheirAttributes) {
  // A second name of each file shows whether its old bytes were written over.
  const String main_link = data_dir_ + u"Main linked.ini";
  const String package_link = install_dir_ + u"blue linked.dll";
  // A hard link is a second name for the same data. Writing into the existing file would show the
  // new bytes through the link as well; replacing it with a new file leaves the link holding the
  // old bytes.
  ASSERT_TRUE(CreateHardLinkW(WideCStr(main_link), WideCStr(MainIni()), nullptr));
  ASSERT_TRUE(CreateHardLinkW(WideCStr(package_link), WideCStr(InstalledSkinPath(install_dir_, u"blue")), nullptr));
  const std::string settings = ReadBytes(MainIni());
  // Read-only and hidden are set so the test can check that replacing Main.ini keeps them.
  const DWORD attributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
  ASSERT_TRUE(SetFileAttributesW(WideCStr(MainIni()), attributes));
  // Listings taken before the apply show afterwards that no temporary sibling was left behind.
  const std::vector<String> data_files = Names(data_dir_);
  const std::vector<String> skin_files = Names(install_dir_ + u"Skin\\");

  EXPECT_TRUE(Apply().empty());
  EXPECT_TRUE(Installed());
  EXPECT_NE(ReadBytes(MainIni()).find("Skin=blue"), std::string::npos);
  EXPECT_EQ(GetFileAttributesW(WideCStr(MainIni())) & attributes, attributes);
  EXPECT_EQ(ReadBytes(main_link), settings);
  EXPECT_EQ(ReadBytes(package_link), "the old skin package");
  EXPECT_EQ(Names(data_dir_), data_files) << "no file left beside Main.ini";
  EXPECT_EQ(Names(install_dir_ + u"Skin\\"), skin_files) << "no file left in the skin folder";
  // Cleared so the read-only file can be removed or rewritten after the test.
  SetFileAttributesW(WideCStr(MainIni()), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(SkinInstall, NothingIsInstalledWithoutABackup) {
  const auto suite = StartSuite();
  // A file where the backups' folder belongs.
  WriteBytes(tool_dir_ + u"NewSkin\\backup", "in the way");
  const std::string settings = ReadBytes(MainIni());
  // Withheld: nothing is copied and Main.ini is unchanged, but the suite had already been ended,
  // so it is started again.
  const TSuiteChangeResult result = ApplyOutcome();
  EXPECT_EQ(result.refusal, TSuiteChangeRefusal::Withheld);
  EXPECT_NE(result.reason.find(u"No backup"), String::npos) << StringToUtf8(result.reason);
  EXPECT_EQ(ReadBytes(InstalledSkinPath(install_dir_, u"blue")), "the old skin package");
  EXPECT_EQ(ReadBytes(install_dir_ + u"Skin\\public.dll"), "an older shared package");
  EXPECT_EQ(ReadBytes(MainIni()), settings);
  EXPECT_TRUE(SuiteStarted()) << "the ended suite runs again as it did";
}

TEST_F(SkinInstall, AnUnwritableSkinFolderIsFoundBeforeTheSuiteIsEnded) {
  const auto suite = StartSuite();
  // The check's own file cannot be made where a folder of its name is in the way.
  const String probe = install_dir_ + u"Skin\\~SkinTool" + IntToHex(uint32_t(GetCurrentProcessId()), 1) + u".tmp";
  // A folder under that name makes creating the probe file fail with ERROR_ACCESS_DENIED.
  ASSERT_TRUE(CreateDirectoryW(WideCStr(probe), nullptr));
  const TSuiteChangeResult result = ApplyOutcome();
  // Removed as soon as the result is in, so the later checks do not see the folder.
  RemoveDirectoryW(WideCStr(probe));
  EXPECT_EQ(result.refusal, TSuiteChangeRefusal::SkinFolderNotWritable);
  EXPECT_EQ(result.error, uint32_t(ERROR_ACCESS_DENIED));
  EXPECT_NE(result.reason.find(u"cannot be written"), String::npos) << StringToUtf8(result.reason);
  EXPECT_FALSE(suite->WaitForExit(0)) << "the suite was not ended";
  EXPECT_TRUE(shell_->shellExecuteCalls.empty());
  EXPECT_EQ(ReadBytes(InstalledSkinPath(install_dir_, u"blue")), "the old skin package");
}

TEST_F(SkinInstall, ASuiteThatCannotBeEndedIsToldAndNotStartedTwice) {
  // One suite process whose path differs from the install path only in case, and whose id cannot
  // be opened, so the tool can neither end it nor wait on it.
  shell_->processes = std::vector<FakeProcess>{{4242, u"C:\\Program Files\\Systavo\\PAVO.exe"}};
  shell_->unopenable = {4242};
  // A 300 ms bound, so the wait for the suite to end runs out quickly.
  const TSuiteChangeResult result = ApplyOutcome(300);
  EXPECT_EQ(result.refusal, TSuiteChangeRefusal::SuiteStillRunning);
  EXPECT_GT(painted_, 0) << "the window stays painted while the suite is waited for";
  EXPECT_NE(result.reason.find(u"still running"), String::npos);
  // A suite that may still be running is not started again, so ShellExecute is never called.
  EXPECT_TRUE(shell_->shellExecuteCalls.empty()) << "no second copy";
  EXPECT_EQ(ReadBytes(InstalledSkinPath(install_dir_, u"blue")), "the old skin package");
  EXPECT_NE(ReadBytes(MainIni()).find("Skin=classic"), std::string::npos);
}

}  // namespace
