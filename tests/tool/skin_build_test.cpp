// The "Make" sequence up to the success test and its endings, with the real
// rcc.exe (or a misbehaving one) in a tool folder whose path has a blank and
// a non-ASCII letter.
#include <gtest/gtest.h>

#include <algorithm>

#include "package_reader.h"
#include "resource_collection.h"
#include "rtl/exceptions.h"
#include "rtl/filesystem.h"
#include "rtl/numbers.h"
#include "rtl/wide_string.h"
#include "tool/ini_text_file.h"
#include "tool/skin_installer.h"
#include "tool/skin_maker.h"
#include "tool/skin_name.h"
#include "tool/skin_package_builder.h"
#include "tool_fixture.h"

namespace {

// Compared exactly against the texts of the boxes shown.
const String kSuccess = u"New skin is created successfully. Click the \"OK\" button to apply the new skin!";

// Reads a package with the suite's own reader. EXPECT rather than ASSERT, so a damaged package
// returns the paths read so far and the Contains checks fail as well.
std::vector<String> PackagedPaths(const String& package) {
  const std::string bytes = ReadBytes(package);
  std::vector<rcc::PackagedFile> files;
  std::string error;
  EXPECT_TRUE(rcc::ReadResourcePackage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), files, error))
      << error;
  std::vector<String> paths;
  for (const auto& file : files) paths.push_back(file.path);
  return paths;
}

bool Contains(const std::vector<String>& list, const String& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Returns the message of an Exception thrown by make, or "(no error)" so the comparison shows a
// readable value; exceptions of other types pass through.
String MakeFailure(const std::function<void()>& make) {
  try {
    make();
  } catch (const Exception& error) {
    return error.Message();
  }
  return u"(no error)";
}

class SkinBuild : public ToolTest {};

TEST_F(SkinBuild, BuildsInstallsAndRestartsTheRunningSuite) {
  const auto old_suite = StartSuite();
  // One start is logged before Make, so the restart shows as a second line.
  ASSERT_EQ(SuiteLog().size(), 1u);
  // The typed text "  Night Ñ Blue " loses its outer blanks and capitals; the inner blanks stay.
  const String name = u"night \u00D1 blue";  // typed with blanks around and capitals
  ExpectBoxes(1);
  Make(u"  Night \u00D1 Blue ");

  EXPECT_EQ(BoxTexts(), std::vector<String>{kSuccess});
  const String packages = tool_dir_ + u"NewSkin\\";
  // The skin's package: its files under the prefix of its name, the stamp inside.
  const std::vector<String> skin_files = PackagedPaths(packages + name + u".rcc");
  EXPECT_TRUE(Contains(skin_files, u"/" + name + u"/color_setting.ini"));
  EXPECT_TRUE(Contains(skin_files, u"/" + name + u"/images/logo.png"));
  // The build writes the name into the source folder's color_setting.ini, under [validate]
  // skinname.
  EXPECT_EQ(IniValue(tool_dir_ + u"classic\\color_setting.ini", u"validate", u"skinname"), name);
  // The shared package carries the new preview.
  EXPECT_TRUE(FileExists(tool_dir_ + u"public\\preview\\preview_" + name + u".png"));
  EXPECT_TRUE(Contains(PackagedPaths(packages + u"public.rcc"), u"/public/preview/preview_" + name + u".png"));
  // The lists stay in NewSkin, none in the source folders.
  EXPECT_TRUE(FileExists(packages + name + u".qrc"));
  EXPECT_FALSE(FileExists(tool_dir_ + u"classic\\" + name + u".qrc"));
  EXPECT_FALSE(FileExists(tool_dir_ + u"public\\public.qrc"));

  // The old suite ended, the packages replaced, the skin selected, the suite started again.
  EXPECT_TRUE(old_suite->WaitForExit(0));
  // The skin package is installed under InstalledSkinPath, and public.rcc as Skin\public.dll.
  EXPECT_TRUE(SameFileContent(packages + name + u".rcc", InstalledSkinPath(install_dir_, name)));
  EXPECT_TRUE(SameFileContent(packages + u"public.rcc", install_dir_ + u"Skin\\public.dll"));
  EXPECT_EQ(IniValue(MainIni(), u"Main", u"Skin"), name);
  EXPECT_EQ(IniValue(MainIni(), u"Main", u"Language"), u"en");
  // Waits up to 5 s for the restarted suite to log its start.
  for (int i = 0; i < 100 && SuiteLog().size() < 2; ++i) Sleep(50);
  const std::vector<std::string> log = SuiteLog();
  ASSERT_EQ(log.size(), 2u);
  // The log is UTF-8: "\xC3\x91" is the UTF-8 encoding of Ñ (U+00D1).
  EXPECT_NE(log[1].find("skin=[night \xC3\x91 blue]"), std::string::npos) << log[1];
  // The restarted suite found its skin package.
  EXPECT_EQ(log[1].find("skin_package=none"), std::string::npos) << log[1];

  // The link shown and the installed file revealed; the button back on.
  EXPECT_TRUE(host_.open_skin_link_shown);
  EXPECT_EQ(shell_->selectedPaths, std::vector<String>{InstalledSkinPath(install_dir_, name)});
  // Make is disabled for the build and enabled again afterwards; messages were pumped while the
  // build ran.
  EXPECT_EQ(host_.make_enabled, (std::vector<bool>{false, true}));
  EXPECT_GT(host_.messages_let_through, 0);
}

TEST_F(SkinBuild, AnInstallThatCannotHappenIsToldAndTouchesNothing) {
  const std::string settings = ReadBytes(MainIni());
  const String shared = install_dir_ + u"Skin\\public.dll";
  const std::string shared_before = ReadBytes(shared);
  // No backup can be kept where a file stands in for the backups' folder.
  ASSERT_TRUE(CreateDirectoryW(WideCStr(tool_dir_ + u"NewSkin"), nullptr));
  WriteBytes(tool_dir_ + u"NewSkin\\backup", "in the way");
  ExpectBoxes(2);
  Make(u"blue");
  ASSERT_EQ(boxes_->requests.size(), 2u);
  EXPECT_EQ(boxes_->requests[0].text, kSuccess);
  const TMessageBoxRequest& report = boxes_->requests[1];
  // The report begins with the built-but-not-installed text, followed by the backup problem.
  EXPECT_EQ(report.text.rfind(u"The new skin was built but not installed:\n\nNo backup", 0), 0u) << StringToUtf8(report.text);
  EXPECT_EQ(report.icon, UINT(MB_ICONWARNING));
  EXPECT_EQ(report.owner, host_.OwnerWindow());
  EXPECT_EQ(ReadBytes(MainIni()), settings);
  EXPECT_EQ(ReadBytes(shared), shared_before);
  EXPECT_FALSE(FileExists(InstalledSkinPath(install_dir_, u"blue")));
  EXPECT_FALSE(host_.open_skin_link_shown);
  EXPECT_EQ(MakeLog().find(u"built and applied"), String::npos);
}

TEST_F(SkinBuild, ADeniedSkinFolderOffersToStartAgainAsAdministrator) {
  // The check's own file cannot be made where a folder of its name is in the way.
  const String probe = install_dir_ + u"Skin\\~SkinTool" + IntToHex(uint32_t(GetCurrentProcessId()), 1) + u".tmp";
  ASSERT_TRUE(CreateDirectoryW(WideCStr(probe), nullptr));
  // OK dismisses the success box, and Yes accepts the offer to start again as administrator.
  AnswerBoxes({IDOK, IDYES});
  Make(u"blue");
  // Removed after Make so the fixture's cleanup is not blocked by this folder.
  RemoveDirectoryW(WideCStr(probe));
  ASSERT_EQ(boxes_->requests.size(), 2u);
  const TMessageBoxRequest& offer = boxes_->requests[1];
  EXPECT_EQ(offer.buttons, UINT(MB_YESNO));
  EXPECT_NE(offer.text.find(u"cannot be written"), String::npos) << StringToUtf8(offer.text);
  EXPECT_NE(offer.text.find(u"as administrator?"), String::npos);
  ASSERT_EQ(shell_->shellExecuteCalls.size(), 1u) << "the suite was not started, the tool was";
  EXPECT_EQ(shell_->shellExecuteCalls[0].verb, u"runas");
  EXPECT_EQ(shell_->shellExecuteCalls[0].parameters, String(kElevatedArgument));
  // The tool closes itself once, after starting the elevated copy.
  EXPECT_EQ(host_.closed, 1);
  EXPECT_FALSE(FileExists(InstalledSkinPath(install_dir_, u"blue")));
}

TEST_F(SkinBuild, ASharedPackageThatFailedIsToldAfterTheSkinIsApplied) {
  // The compiler cannot write the shared package where a folder of its name stands.
  ASSERT_TRUE(CreateDirectoryW(WideCStr(tool_dir_ + u"NewSkin"), nullptr));
  // A folder named public.rcc keeps the compiler from writing the shared package, while the skin
  // package still builds.
  ASSERT_TRUE(CreateDirectoryW(WideCStr(tool_dir_ + u"NewSkin\\public.rcc"), nullptr));
  const std::string shared_before = ReadBytes(install_dir_ + u"Skin\\public.dll");
  ExpectBoxes(3);
  Make(u"blue");
  ASSERT_EQ(boxes_->requests.size(), 3u);
  // Three boxes in order: the failed shared package step, the success message, and the report that
  // the skin was applied without the shared package.
  EXPECT_EQ(boxes_->requests[0].text, u"Make skin failed!");
  EXPECT_EQ(boxes_->requests[1].text, kSuccess);
  const String report = boxes_->requests[2].text;
  EXPECT_NE(report.find(u"shared package (public.rcc) was not built"), String::npos) << StringToUtf8(report);
  EXPECT_EQ(IniValue(MainIni(), u"Main", u"Skin"), u"blue");
  EXPECT_TRUE(SameFileContent(tool_dir_ + u"NewSkin\\blue.rcc", InstalledSkinPath(install_dir_, u"blue")));
  // The installed shared package is left as it was.
  EXPECT_EQ(ReadBytes(install_dir_ + u"Skin\\public.dll"), shared_before);
  const String log = MakeLog();
  EXPECT_NE(log.find(u"shared package (public.rcc) was not built"), String::npos);
  EXPECT_EQ(log.find(u"built and applied"), String::npos);
}

TEST_F(SkinBuild, ReplacingAnInstalledSkinOfTheNameIsAskedFirst) {
  WriteBytes(InstalledSkinPath(install_dir_, u"blue"), "the user's own blue");
  // No answers the question about replacing the skin; "Blue" is lowered to "blue", the installed
  // name.
  AnswerBoxes({IDNO});
  Make(u"Blue");
  ASSERT_EQ(boxes_->requests.size(), 1u);
  EXPECT_EQ(boxes_->requests[0].buttons, UINT(MB_YESNO));
  // The second button, No, is the default.
  EXPECT_EQ(boxes_->requests[0].defaultButton, UINT(MB_DEFBUTTON2));
  EXPECT_NE(boxes_->requests[0].text.find(u"\"blue\""), String::npos);
  EXPECT_EQ(ReadBytes(InstalledSkinPath(install_dir_, u"blue")), "the user's own blue");
  EXPECT_FALSE(FileExists(tool_dir_ + u"NewSkin\\blue.rcc")) << "nothing built";

  AnswerBoxes({IDYES, IDOK});
  Make(u"Blue");
  EXPECT_TRUE(SameFileContent(tool_dir_ + u"NewSkin\\blue.rcc", InstalledSkinPath(install_dir_, u"blue")));
}

TEST_F(SkinBuild, RefusesEmptyAndUnsafeNamesBeforeWritingAnything) {
  const std::string settings = ReadBytes(tool_dir_ + u"classic\\color_setting.ini");
  // The first two texts reduce to an empty name. The others hold path parts, separators, device
  // names such as con and Nul.txt, the shared package's name, a colon or a trailing dot.
  const String typed[] = {u"", u"  \t ", u"..\\..\\evil", u"a/b", u"con", u"Nul.txt", u"PUBLIC", u"a:b", u"tail."};
  for (const String& text : typed) {
    ExpectBoxes(1);
    // Reset for each text, so a count of 1 means the name box was focused once for this attempt.
    host_.name_box_focused = 0;
    Make(text);
    ASSERT_EQ(boxes_->requests.size(), 1u) << StringToUtf8(text);
    // SkinNameFromText decides which of the two messages is expected.
    if (SkinNameFromText(text).empty()) {
      EXPECT_EQ(boxes_->requests[0].text, u"Skin name cannot be empty!");
    } else {
      EXPECT_NE(boxes_->requests[0].text.find(u"cannot be used"), String::npos) << StringToUtf8(text);
    }
    EXPECT_EQ(host_.name_box_focused, 1) << StringToUtf8(text);
  }
  // No text got far enough to disable Make.
  EXPECT_TRUE(host_.make_enabled.empty());
  EXPECT_FALSE(DirectoryExists(tool_dir_ + u"NewSkin"));
  EXPECT_FALSE(DirectoryExists(temp_.path() + u"\\evil"));
  EXPECT_EQ(ReadBytes(tool_dir_ + u"classic\\color_setting.ini"), settings);
}

TEST_F(SkinBuild, WithoutTheSuiteOpensTheHomePageAndBuildsNothing) {
  // Removes the uninstall entry, so the suite is not found.
  entry_.reset();
  ExpectBoxes(1);
  Make(u"blue");
  EXPECT_EQ(BoxTexts(), std::vector<String>{u"Please install Systavo"});
  ASSERT_EQ(shell_->shellExecuteCalls.size(), 1u);
  EXPECT_EQ(shell_->shellExecuteCalls[0].verb, u"Open");
  EXPECT_EQ(shell_->shellExecuteCalls[0].file, String(kProductHomePage));
  EXPECT_EQ(shell_->shellExecuteCalls[0].show, SW_SHOWNORMAL);
  EXPECT_FALSE(DirectoryExists(tool_dir_ + u"NewSkin"));
  EXPECT_TRUE(host_.make_enabled.empty());
}

TEST_F(SkinBuild, ErrorsThatStopTheBuildEnableMakeAgain) {
  // Without rcc.exe the build throws; even so, Make is enabled again.
  DeleteFileW(WideCStr(tool_dir_ + u"rcc.exe"));
  EXPECT_EQ(MakeFailure([&] { Make(u"blue"); }), u"Not find rcc.exe");
  EXPECT_EQ(host_.make_enabled, (std::vector<bool>{false, true}));

  // The fake compiler writes no list, so the build stops with "Make qrc failed".
  UseFakeCompiler("no-list");
  host_.make_enabled.clear();
  EXPECT_EQ(MakeFailure([&] { Make(u"blue"); }), u"Make qrc failed");
  EXPECT_EQ(host_.make_enabled, (std::vector<bool>{false, true}));
  EXPECT_TRUE(shell_->shellExecuteCalls.empty()) << "nothing installed or started";
}

TEST_F(SkinBuild, APackageStepWithoutPackageNeverPassesForSuccess) {
  UseFakeCompiler("no-package");
  // A package and a list left by an earlier, interrupted build.
  CreateDirectoryW(WideCStr(tool_dir_ + u"NewSkin"), nullptr);
  WriteBytes(tool_dir_ + u"NewSkin\\blue.rcc", "stale package");
  WriteBytes(tool_dir_ + u"classic\\blue.qrc", "stale list");
  const auto suite = StartSuite();
  ExpectBoxes(3);
  Make(u"blue");

  // Three boxes: two step failures and the final failure.
  EXPECT_EQ(BoxTexts(), (std::vector<String>{u"Make skin failed!", u"Make skin failed!", u"Failed to make new skin!"}));
  const TMessageBoxRequest& warning = boxes_->requests[0];
  EXPECT_EQ(warning.owner, host_.OwnerWindow());
  EXPECT_EQ(warning.caption, u"Systavo Skin Tool");
  EXPECT_EQ(warning.icon, UINT(MB_ICONWARNING));
  EXPECT_FALSE(FileExists(tool_dir_ + u"NewSkin\\blue.rcc"));
  EXPECT_FALSE(FileExists(tool_dir_ + u"classic\\blue.qrc"));
  EXPECT_FALSE(suite->WaitForExit(0)) << "the suite is left alone";
  EXPECT_EQ(host_.make_enabled, (std::vector<bool>{false, true}));
}

TEST_F(SkinBuild, ACompilerThatHangsIsStoppedAtTheBound) {
  UseFakeCompiler("hang");
  const ULONGLONG start = GetTickCount64();
  // The compiler is given a 1500 ms bound; the expected message is built from that same bound.
  EXPECT_EQ(MakeFailure([&] { Make(u"blue", 1500); }), CompilerTimeoutMessage(1500));
  EXPECT_LT(GetTickCount64() - start, 60000u) << "it waited for the compiler to end by itself";
  // The fake compiler writes its process id to this file.
  const DWORD pid = DWORD(std::stoul(ReadBytes(tool_dir_ + u"fake_rcc_pid.txt")));
  const HANDLE compiler = OpenProcess(SYNCHRONIZE, FALSE, pid);
  // OpenProcess can fail once the process has ended and its id is gone; only an open handle is
  // checked.
  if (compiler) {
    // WAIT_OBJECT_0 at 0 ms means the process has already ended.
    EXPECT_EQ(WaitForSingleObject(compiler, 0), WAIT_OBJECT_0) << "the compiler still runs";
    CloseHandle(compiler);
  }
  EXPECT_EQ(host_.make_enabled, (std::vector<bool>{false, true}));
}

TEST_F(SkinBuild, ANameWithRccIsBuiltUnderItsBaseNameButNotInstalled) {
  ExpectBoxes(1);
  // "X.rcc" builds under the base name x, but no install follows, so the only box is the failure.
  Make(u"X.rcc");
  EXPECT_EQ(BoxTexts(), std::vector<String>{u"Failed to make new skin!"});
  EXPECT_TRUE(FileExists(tool_dir_ + u"NewSkin\\x.rcc"));
  EXPECT_TRUE(Contains(PackagedPaths(tool_dir_ + u"NewSkin\\x.rcc"), u"/x/color_setting.ini"));
  EXPECT_FALSE(FileExists(install_dir_ + u"Skin\\x.rcc.dll"));

  // The suite's reader refuses damaged packages instead of reading past them.
  const std::string package = ReadBytes(tool_dir_ + u"NewSkin\\x.rcc");
  std::vector<rcc::PackagedFile> files;
  std::string error;
  // 4 bytes, 40 bytes, and the whole package less 30 bytes are all refused.
  for (size_t length : {size_t(4), size_t(40), package.size() - 30}) {
    EXPECT_FALSE(rcc::ReadResourcePackage(reinterpret_cast<const uint8_t*>(package.data()), length, files, error))
        << length;
  }
  // The names block holds "x" as: length 1, its hash, the UTF-16 big-endian letter.
  const uint32_t hash = rcc::ResourceNameHash(u"x");
  // The name's length 1 as a big-endian 16-bit number, the hash as a big-endian 32-bit number,
  // then "x" as UTF-16 big-endian: the bytes 0 and 'x'.
  const char stored[] = {0, 1, char(hash >> 24), char(hash >> 16), char(hash >> 8), char(hash), 0, 'x'};
  std::string renamed = package;
  const size_t name = renamed.find(std::string(stored, sizeof stored));
  ASSERT_NE(name, std::string::npos);
  // name + 7 is the low byte of the letter, so the stored name becomes "y" while the hash still
  // belongs to "x".
  renamed[name + 7] = 'y';  // "/y/..." no longer matches its stored hash
  EXPECT_FALSE(rcc::ReadResourcePackage(reinterpret_cast<const uint8_t*>(renamed.data()), renamed.size(), files, error));
  EXPECT_EQ(error, "a name does not match its hash");
}

TEST_F(SkinBuild, ACustomPreviewIsSavedAndKeptForLaterBuilds) {
  const String preview_dir = tool_dir_ + u"public\\preview\\";
  // custom.png is a copy of the 32×32 logo.png.
  ASSERT_TRUE(CopyFileW(WideCStr(tool_dir_ + u"classic\\images\\logo.png"), WideCStr(preview_dir + u"custom.png"), FALSE));
  // One success box for each of the two Makes below.
  ExpectBoxes(2);
  Make(u"one");
  // Deleted before the second build, yet its preview is still 32×32, so the custom picture saved
  // by the first build is reused.
  DeleteFileW(WideCStr(preview_dir + u"custom.png"));
  Make(u"two");
  for (const char16_t* name : {u"one", u"two"}) {
    TPicture saved;
    saved.LoadFromFile(preview_dir + u"preview_" + name + u".png");
    EXPECT_EQ(saved.Width(), 32) << StringToUtf8(name);
    EXPECT_EQ(saved.Height(), 32) << StringToUtf8(name);
  }
}

}  // namespace
