// Undo of installs: what an install replaces is kept, a restore asks first
// and puts the newest backup back with the suite ended and started again,
// the first backup of each package and the newest others are kept, and
// nothing a record does not vouch for is restored or deleted.
#include <gtest/gtest.h>

#include "rtl/filesystem.h"
#include "rtl/wide_string.h"
#include "tool/ini_text_file.h"
#include "tool/skin_backup.h"
#include "tool_fixture.h"

namespace {

// Helpers around KeepSkinBackup and TSkinMaker that share the fixture's tool, install and data
// folders.
class SkinBackup : public ToolTest {
 protected:
  // Only tool_dir is set; every other setting keeps its default value.
  TSkinMaker NewMaker() {
    TSkinMakerSettings settings;
    settings.tool_dir = tool_dir_;
    return TSkinMaker(host_, settings);
  }
  TSkinInstallRequest Request(const String& name) const {
    TSkinInstallRequest request;
    request.tool_dir = tool_dir_;
    request.install_dir = install_dir_;
    request.data_dir = data_dir_;
    request.name = name;
    return request;
  }
  // ASSERT_TRUE in this void helper ends only the helper, so a failed backup shows up later as a
  // wrong backup count.
  void Keep(const String& name) {
    String problem;
    ASSERT_TRUE(KeepSkinBackup(Request(name), problem)) << StringToUtf8(problem);
  }
  // The installed shared package read as text, so installs and restores can be compared by
  // content.
  String SharedPackage() const { return ReadBytesText(install_dir_ + u"Skin\\public.dll"); }
  static String ReadBytesText(const String& path) { return Utf8ToString(ReadBytes(path)); }
  // The skin the suite's last start showed, as its log line tells.
  std::string LastSuiteStart() const {
    const std::vector<std::string> log = SuiteLog();
    return log.empty() ? std::string() : log.back();
  }
  // Changes one value of a backup's record, as someone else might.
  static void EditRecord(const String& folder, const String& key, const String& value) {
    TIniTextFile record(ReadFileBytes(folder + u"backup.ini"));
    record.WriteString(u"Backup", key, value);
    WriteFileBytes(folder + u"backup.ini", record.Bytes());
  }
};

TEST_F(SkinBackup, RestoreAfterTwoInstallsBringsBackTheFirstThenTheOriginal) {
  const String original_shared = SharedPackage();
  // Each Make shows one box: the success message.
  ExpectBoxes(1);
  Make(u"blue");
  const String blue_shared = SharedPackage();
  ASSERT_NE(blue_shared, original_shared);
  // The second skin's preview makes its shared package differ.
  ExpectBoxes(1);
  Make(u"green");
  ASSERT_EQ(IniValue(MainIni(), u"Main", u"Skin"), u"green");
  ASSERT_NE(SharedPackage(), blue_shared);
  // One backup per install: the first was kept while blue was installed, the second while green
  // was.
  ASSERT_EQ(SkinBackups(tool_dir_).size(), 2u);

  const auto running_suite = StartSuite();
  // The number of suite starts so far, so a new start line can be awaited below.
  const size_t starts = SuiteLog().size();
  // Yes answers the question, and OK dismisses the report.
  AnswerBoxes({IDYES, IDOK});
  TSkinMaker maker = NewMaker();
  maker.RestorePreviousSkin();
  ASSERT_EQ(Boxes().size(), 2u);
  // The question names the skin it goes back to and when it was replaced.
  const TSkinBackup latest_before = SkinBackups(tool_dir_).back();
  EXPECT_EQ(Boxes()[0].buttons, UINT(MB_YESNO));
  EXPECT_NE(Boxes()[0].text.find(u"\"blue\""), String::npos) << StringToUtf8(Boxes()[0].text);
  EXPECT_NE(Boxes()[0].text.find(u"\"green\""), String::npos);
  EXPECT_NE(Boxes()[0].text.find(u"Systavo will be closed and started again."), String::npos);
  EXPECT_EQ(Boxes()[1].text, u"The previous skin has been restored.");
  EXPECT_EQ(IniValue(MainIni(), u"Main", u"Skin"), u"blue");
  EXPECT_EQ(SharedPackage(), blue_shared);
  // A timeout of 0 only reports whether the suite has already ended.
  EXPECT_TRUE(running_suite->WaitForExit(0)) << "the suite was ended for the copies";
  // Polls for up to 400 × 50 ms = 20 s for the restarted suite's log line.
  for (int i = 0; i < 400 && SuiteLog().size() == starts; ++i) Sleep(50);
  EXPECT_NE(LastSuiteStart().find("skin=[blue]"), std::string::npos) << LastSuiteStart();
  EXPECT_EQ(SkinBackups(tool_dir_).size(), 1u) << "the restored backup is used up";
  EXPECT_EQ(latest_before.name, u"blue");
  EXPECT_TRUE(host_.restore_link_shown);

  // The remaining backup holds what blue's install replaced, so this restore returns to classic.
  AnswerBoxes({IDYES, IDOK});
  maker.RestorePreviousSkin();
  EXPECT_EQ(IniValue(MainIni(), u"Main", u"Skin"), u"classic");
  EXPECT_EQ(SharedPackage(), original_shared);
  EXPECT_TRUE(SkinBackups(tool_dir_).empty());
  EXPECT_FALSE(host_.restore_link_shown);
  EXPECT_FALSE(maker.CanRestore());
}

TEST_F(SkinBackup, ARestoreTheUserDeclinesChangesNothing) {
  Keep(u"blue");
  const std::string settings = ReadBytes(MainIni());
  WriteBytes(install_dir_ + u"Skin\\public.dll", "changed since");
  // Only the question is answered; declining shows no second box.
  AnswerBoxes({IDNO});
  NewMaker().RestorePreviousSkin();
  EXPECT_EQ(ReadBytes(install_dir_ + u"Skin\\public.dll"), "changed since");
  EXPECT_EQ(ReadBytes(MainIni()), settings);
  EXPECT_EQ(SkinBackups(tool_dir_).size(), 1u);
  EXPECT_TRUE(shell_->shellExecuteCalls.empty()) << "the suite was not touched";
}

TEST_F(SkinBackup, TheFirstBackupOfAPackageAndTheNewestFiveAreKept) {
  // Seven backups of one package with different contents, numbered 1 to 7.
  for (int i = 1; i <= 7; ++i) {
    WriteBytes(install_dir_ + u"Skin\\public.dll", "shared package " + std::to_string(i));
    Keep(u"blue");
  }
  const std::vector<TSkinBackup> backups = SkinBackups(tool_dir_);
  // Kept are the first plus the newest five, 1 and 3 to 7, which makes six. Backup 2 is the one
  // dropped.
  ASSERT_EQ(backups.size(), kMaxSkinBackups + 1);
  EXPECT_TRUE(backups.front().first);
  EXPECT_EQ(ReadBytes(backups.front().folder + u"public.dll"), "shared package 1");
  EXPECT_EQ(ReadBytes(backups[1].folder + u"public.dll"), "shared package 3");
  EXPECT_EQ(ReadBytes(backups.back().folder + u"public.dll"), "shared package 7");
  // No blue.dll was installed, so the backup lists only public.dll.
  EXPECT_EQ(backups.back().files, std::vector<String>{u"public.dll"}) << "nothing kept that was not there";
}

TEST_F(SkinBackup, TheNewestIsTheHighestSequenceWhateverTheFoldersAreCalled) {
  WriteBytes(install_dir_ + u"Skin\\public.dll", "older");
  Keep(u"blue");
  WriteBytes(install_dir_ + u"Skin\\public.dll", "newer");
  Keep(u"blue");
  std::vector<TSkinBackup> backups = SkinBackups(tool_dir_);
  ASSERT_EQ(backups.size(), 2u);
  // Swapped names: a name order would now pick the older one.
  const String root = SkinBackupRoot(tool_dir_);
  // The older folder is renamed "zz" and the newer one "0". By name "0" would sort first, so
  // back() would be the older backup.
  ASSERT_TRUE(MoveFileW(WideCStr(backups[0].folder), WideCStr(root + u"zz")));
  ASSERT_TRUE(MoveFileW(WideCStr(backups[1].folder), WideCStr(root + u"0")));
  backups = SkinBackups(tool_dir_);
  ASSERT_EQ(backups.size(), 2u);
  EXPECT_EQ(ReadBytes(backups.back().folder + u"public.dll"), "newer");
}

TEST_F(SkinBackup, ARecordIsBelievedOnlyForWhatAnInstallWrites) {
  WriteBytes(install_dir_ + u"Skin\\blue.dll", "old blue");
  Keep(u"blue");
  const TSkinBackup backup = SkinBackups(tool_dir_).back();
  // Planted beside the kept packages: neither is restored nor deleted.
  WriteBytes(backup.folder + u"evil.dll", "planted");
  WriteBytes(backup.folder + u"notes.txt", "the user's");
  WriteBytes(install_dir_ + u"Skin\\blue.dll", "new blue");

  AnswerBoxes({IDYES, IDOK});
  NewMaker().RestorePreviousSkin();
  EXPECT_EQ(ReadBytes(install_dir_ + u"Skin\\blue.dll"), "old blue");
  EXPECT_FALSE(FileExists(install_dir_ + u"Skin\\evil.dll"));
  EXPECT_EQ(ReadBytes(backup.folder + u"evil.dll"), "planted");
  EXPECT_EQ(ReadBytes(backup.folder + u"notes.txt"), "the user's");
  // The kept blue.dll leaves the backup folder when it is restored, while the files placed beside
  // it stay.
  EXPECT_FALSE(FileExists(backup.folder + u"blue.dll")) << "what the tool kept is gone";

  // Records that would lead outside the skin folder are no backups.
  Keep(u"blue");
  const String folder = SkinBackups(tool_dir_).back().folder;
  // Each further backup gets one record value spoiled: a Skin or Name that climbs out of its
  // folder, or a Sequence that is not a number.
  for (const auto& [key, value] : {std::pair<String, String>{u"Skin", u"..\\..\\x"},
                                  std::pair<String, String>{u"Name", u"..\\evil"},
                                  std::pair<String, String>{u"Sequence", u"x"}}) {
    Keep(u"blue");
    EditRecord(SkinBackups(tool_dir_).back().folder, key, value);
  }
  ASSERT_EQ(SkinBackups(tool_dir_).size(), 1u);
  EXPECT_EQ(SkinBackups(tool_dir_).back().folder, folder);
}

TEST_F(SkinBackup, ABackupThatBrokeOffIsCleanedUpAndNotOffered) {
  Keep(u"blue");
  TSkinBackup broken = SkinBackups(tool_dir_).back();
  // Complete = 0 marks a backup that broke off.
  EditRecord(broken.folder, u"Complete", u"0");
  // An empty folder with a numeric name, beside a folder the tool did not make.
  const String empty_folder = SkinBackupRoot(tool_dir_) + u"77";
  const String foreign_folder = SkinBackupRoot(tool_dir_) + u"mine";
  ASSERT_TRUE(CreateDirectoryW(WideCStr(empty_folder), nullptr));
  ASSERT_TRUE(CreateDirectoryW(WideCStr(foreign_folder), nullptr));
  WriteBytes(foreign_folder + u"\\public.dll", "not the tool's");
  EXPECT_TRUE(SkinBackups(tool_dir_).empty());

  // The next Keep removes the broken backup and the empty folder but leaves the foreign folder and
  // its file.
  Keep(u"blue");
  EXPECT_EQ(SkinBackups(tool_dir_).size(), 1u);
  EXPECT_FALSE(DirectoryExists(broken.folder));
  EXPECT_FALSE(DirectoryExists(empty_folder));
  EXPECT_EQ(ReadBytes(foreign_folder + u"\\public.dll"), "not the tool's");
}

TEST_F(SkinBackup, APartialRestoreIsReportedAndTheBackupKept) {
  ExpectBoxes(1);
  Make(u"blue");
  // Another process holds the shared package past the bound.
  const auto locker = std::make_unique<ChildProcess>(TestProgramFolder() + u"tool_fixture\\file_locker.exe",
                                                     u"\"" + install_dir_ + u"Skin\\public.dll\" 30000");
  // Waits up to 8 s for the .held marker, so the lock is in place before the restore starts.
  for (int i = 0; i < 400 && !FileExists(install_dir_ + u"Skin\\public.dll.held"); ++i) Sleep(20);
  AnswerBoxes({IDYES, IDOK});
  TSkinMaker maker(host_, TSkinMakerSettings{.tool_dir = tool_dir_, .suite_exit_timeout_ms = 500});
  maker.RestorePreviousSkin();
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[1].text.rfind(u"The previous skin could not be restored completely:\n", 0), 0u) << StringToUtf8(Boxes()[1].text);
  EXPECT_EQ(Boxes()[1].icon, UINT(MB_ICONWARNING));
  // The skin selection stays blue because blue's packages could not all be restored, and the
  // backup is kept for a later try.
  EXPECT_EQ(IniValue(MainIni(), u"Main", u"Skin"), u"blue") << "no selection without its packages";
  EXPECT_EQ(SkinBackups(tool_dir_).size(), 1u);
  locker->Terminate();
}

}  // namespace
