// What "Make" adds around the build: the check of the edited pictures
// against the installed skin (shown when something does not match), the status
// line and the wait cursor, and the build log.
#include <gtest/gtest.h>

#include "rtl/exceptions.h"
#include "rtl/filesystem.h"
#include "rtl/wide_string.h"
#include "test_png.h"
#include "tool/skin_installer.h"
#include "tool_fixture.h"

namespace {

// True when part occurs anywhere in text.
bool Contains(const String& text, const String& part) { return text.find(part) != String::npos; }

// The problems of a check shown, in words.
std::vector<String> Problems(const TPreflightResult& check) {
  // Keeps only the rows whose verdict is a problem, each put into words, in the check's row order.
  std::vector<String> problems;
  for (const TPictureRow& row : check.rows) {
    if (IsPictureProblem(row.verdict)) problems.push_back(DescribePictureRow(row));
  }
  return problems;
}

class SkinMakeChecks : public ToolTest {
 protected:
  // The selected skin's package made from the pictures as shipped, then
  // one picture resized and one added under a name the skin does not know.
  void EditPicturesBadly() {
    InstallOriginalSkin(u"classic");
    // 17 × 9 is a size the shipped button.png does not have, and Extra.png is a name the installed
    // package lacks.
    WriteBytes(tool_dir_ + u"classic\\images\\button.png", GreyPng(17, 9));
    WriteBytes(tool_dir_ + u"classic\\images\\Extra.png", GreyPng(4, 4));
  }
  // The package that Make writes into NewSkin under the given base name.
  String Built(const String& name) const { return tool_dir_ + u"NewSkin\\" + name + u".rcc"; }
};

TEST_F(SkinMakeChecks, ProblemsAreShownAndCancelBuildsNothing) {
  EditPicturesBadly();
  // Answers the check window with Cancel.
  host_.make_anyway = false;
  Make(u"blue");

  // A cancelled check ends without any message box.
  EXPECT_TRUE(Boxes().empty());
  ASSERT_EQ(host_.pictures_shown.size(), 1u);
  const TPreflightResult& check = host_.pictures_shown[0];
  // The check compares against the installed package of the selected skin, which is classic.
  EXPECT_EQ(check.original_package, install_dir_ + u"Skin\\classic.dll");
  const std::vector<String> problems = Problems(check);
  // Extra.png comes before button.png in the rows.
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0], u"Extra.png: the original skin has no picture of this name.");
  EXPECT_TRUE(Contains(problems[1], u"button.png: 17 \u00D7 9 pixels, the original has ")) << StringToUtf8(problems[1]);
  EXPECT_FALSE(FileExists(Built(u"blue")));
  EXPECT_FALSE(FileExists(Built(u"public")));
  EXPECT_EQ(IniValue(MainIni(), u"Main", u"Skin"), u"classic");
  // Make is disabled while it runs and enabled again afterwards, recorded in that order.
  EXPECT_EQ(host_.make_enabled, (std::vector<bool>{false, true}));
  EXPECT_TRUE(Contains(MakeLog(), u"Outcome: cancelled after the picture check; nothing was built."));
}

TEST_F(SkinMakeChecks, MakeAnywayBuildsAndInstalls) {
  EditPicturesBadly();
  host_.make_anyway = true;
  // OK on the success message lets the install go ahead.
  AnswerBoxes({IDOK});
  Make(u"blue");
  EXPECT_EQ(host_.pictures_shown.size(), 1u);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, u"New skin is created successfully. Click the \"OK\" button to apply the new skin!");
  EXPECT_TRUE(SameFileContent(Built(u"blue"), InstalledSkinPath(install_dir_, u"blue")));
  EXPECT_EQ(IniValue(MainIni(), u"Main", u"Skin"), u"blue");
  const String log = MakeLog();
  // The log lists each problem indented by two spaces.
  EXPECT_TRUE(Contains(log, u"  button.png: 17 \u00D7 9 pixels")) << StringToUtf8(log);
  EXPECT_TRUE(Contains(log, u"Making the skin anyway, as the user chose."));
}

TEST_F(SkinMakeChecks, PicturesAsShippedPassWithoutTheCheckShown) {
  InstallOriginalSkin(u"classic");
  // What the compiler never packs is not checked either.
  const String images = tool_dir_ + u"classic\\images\\";
  // Hidden system files and a shortcut are skipped by the check, so only the 4 shipped pictures
  // are counted, with no problems.
  for (const String name : {u"Thumbs.db", u"desktop.ini"}) {
    WriteBytes(images + name, "the shell's");
    SetFileAttributesW(WideCStr(images + name), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  }
  WriteBytes(images + u"button.png.lnk", "a shortcut");
  ExpectBoxes(1);  // the success message only
  Make(u"blue");
  EXPECT_TRUE(FileExists(Built(u"blue")));
  EXPECT_TRUE(host_.pictures_shown.empty());
  EXPECT_TRUE(Contains(MakeLog(), u"\": 4 pictures, 0 problems")) << StringToUtf8(MakeLog());
}

TEST_F(SkinMakeChecks, OriginalsMissingFromTheEditedFolderAreListed) {
  InstallOriginalSkin(u"classic");
  ASSERT_TRUE(DeleteFileW(WideCStr(tool_dir_ + u"classic\\images\\button.png")));
  Make(u"blue");
  ASSERT_EQ(host_.pictures_shown.size(), 1u);
  EXPECT_EQ(Problems(host_.pictures_shown[0]),
            (std::vector<String>{u"button.png: the original skin has this picture, the edited pictures do not."}));
}

TEST_F(SkinMakeChecks, AnOriginalPackageThatCannotBeReadIsLoggedSo) {
  InstallOriginalSkin(u"classic");
  const String package = install_dir_ + u"Skin\\classic.dll";
  // Share mode 0 opens the package exclusively, so the tool's read fails until the handle is
  // closed after Make.
  const HANDLE locked = CreateFileW(WideCStr(package), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  ExpectBoxes(1);
  Make(u"blue");
  CloseHandle(locked);
  const String log = MakeLog();
  EXPECT_TRUE(Contains(log, u"Picture check not made: the original package \"" + package + u"\" could not be read ("))
      << StringToUtf8(log);
  // The log tells a package that could not be read apart from one that is absent.
  EXPECT_FALSE(Contains(log, u"no original package"));
}

TEST_F(SkinMakeChecks, ALogThatReachedItsBoundIsRotated) {
  ASSERT_TRUE(CreateDirectoryW(WideCStr(tool_dir_ + u"NewSkin"), nullptr));
  const String log = tool_dir_ + u"NewSkin\\make.log";
  // A log exactly at kMaxMakeLogBytes.
  const std::string full(size_t(kMaxMakeLogBytes), 'x');
  WriteBytes(log, full);
  // A write to a log at its bound moves the log to make.log.old and starts a new one, which stays
  // under 100 bytes with one line.
  TMakeLog(log).Write(u"after");
  EXPECT_EQ(ReadBytes(log + u".old"), full);
  EXPECT_LT(ReadBytes(log).size(), 100u);
  // The new log is small, so this write does not rotate, and .old still holds the full log.
  TMakeLog(log).Write(u"again");
  EXPECT_EQ(ReadBytes(log + u".old"), full) << "a small log stays";
  EXPECT_TRUE(Contains(MakeLog(), u"after"));
  EXPECT_TRUE(Contains(MakeLog(), u"again"));
}

TEST_F(SkinMakeChecks, WithoutTheSelectedSkinsPackageTheCheckIsSkippedAndLogged) {
  // The selected skin (Skin=classic) has no package in this suite.
  ExpectBoxes(1);
  Make(u"blue");
  EXPECT_TRUE(FileExists(Built(u"blue")));
  EXPECT_TRUE(Contains(MakeLog(), u"Picture check skipped: no original package at \"" + install_dir_ +
                                      u"Skin\\classic.dll\""));
}

TEST_F(SkinMakeChecks, TheSuccessLogHasEachStepAndTheWindowShowsTheSteps) {
  ExpectBoxes(1);
  // Typed "Blue" is logged as "blue", the name as lowered.
  Make(u"Blue");
  const String log = MakeLog();
  EXPECT_TRUE(Contains(log, u"  Make \"blue\"\r\n")) << StringToUtf8(log);
  // Two compiler runs per package, each with its exit code and duration.
  size_t runs = 0;
  // Counts each compiler command line, searching again from one past the last match.
  for (size_t at = log.find(u"rcc.exe\" -"); at != String::npos; at = log.find(u"rcc.exe\" -", at + 1)) ++runs;
  // Two packages, the skin and the shared one, at two runs each make 4.
  EXPECT_EQ(runs, 4u);
  EXPECT_TRUE(Contains(log, u"-project: exit code 0, "));
  EXPECT_TRUE(Contains(log, u"Copied \"" + tool_dir_ + u"NewSkin\\blue.rcc\" to \"" + install_dir_ + u"Skin\\blue.dll\""));
  EXPECT_TRUE(Contains(log, u"Kept the replaced skin files in \""));
  EXPECT_TRUE(Contains(log, u"Outcome: the skin was built and applied.\r\n"));
  // Every line starts with its date and time.
  EXPECT_EQ(log.substr(4, 1), u"-");
  EXPECT_EQ(log.substr(13, 1), u":");

  // One status per step, ending with an empty string that clears the line.
  EXPECT_EQ(host_.statuses, (std::vector<String>{u"Checking the pictures\u2026", u"Building the skin package\u2026",
                                                 u"Building the shared package\u2026", u"Installing\u2026", u""}));
  EXPECT_EQ(host_.wait_cursor, (std::vector<bool>{true, false}));
  EXPECT_TRUE(host_.restore_link_shown);
}

TEST_F(SkinMakeChecks, AFailedBuildIsLoggedWithTheCompilersExitCode) {
  // In "no-list" mode the fake compiler's -project run exits with 1, so Make throws, and the wait
  // cursor is still turned off.
  UseFakeCompiler("no-list");
  EXPECT_THROW(Make(u"blue"), Exception);  // "Make qrc failed", for the error display
  const String log = MakeLog();
  EXPECT_TRUE(Contains(log, u"-project: exit code 1, ")) << StringToUtf8(log);
  EXPECT_TRUE(Contains(log, u"Outcome: failed: Make qrc failed\r\n"));
  EXPECT_EQ(host_.wait_cursor, (std::vector<bool>{true, false}));
}

}  // namespace
