// Terminating programs by image name: on real processes under Wine, and on a
// listed set of fake ones for the matching rules and the outcome.
#include <windows.h>

#include <gtest/gtest.h>

#include "support/fake_system.h"
#include "rtl/wide_string.h"
#include "system/processes.h"
#include "support/folders_and_processes.h"

namespace {

// Copies the sleeper program to `folder\name` and starts it.
std::unique_ptr<ChildProcess> StartSleeperAs(TempFolder& temp, const String& subfolder, const String& name) {
  // MakeFolder returns the new subfolder's path, which becomes the directory of the copied
  // program.
  const String folder = temp.MakeFolder(subfolder);
  const String exe = folder + u"\\" + name;
  const String sleeper = TestProgramFolder() + u"system_sleeper.exe";
  // The last argument FALSE lets the copy replace a file already at `exe`.
  EXPECT_TRUE(CopyFileW(WideCStr(sleeper), WideCStr(exe), FALSE)) << StringToUtf8(exe);
  auto child = std::make_unique<ChildProcess>(exe);
  EXPECT_TRUE(child->started()) << StringToUtf8(exe);
  return child;
}

TEST(TerminateProcesses, EndsEveryProcessOfTheNameInAnyLetterCase) {
  TempFolder temp;
  // Separate folders: the file system may not tell Pavo.exe from PAVO.exe.
  const auto pavo = StartSleeperAs(temp, u"a", u"Pavo.exe");
  const auto upper = StartSleeperAs(temp, u"b", u"PAVO.exe");
  const auto other = StartSleeperAs(temp, u"c", u"Pavo64.exe");
  ASSERT_TRUE(pavo->started() && upper->started() && other->started());
  ASSERT_FALSE(pavo->WaitForExit(200));  // all three are running

  // One call must end both case variants, while Pavo64.exe, which only starts with the same
  // letters, must survive.
  EXPECT_TRUE(TerminateProcessesByName(u"PAVO.exe"));
  EXPECT_TRUE(pavo->WaitForExit(5000));
  EXPECT_TRUE(upper->WaitForExit(5000));
  // Processes ended by the call exit with code 0.
  EXPECT_EQ(pavo->ExitCode(), 0u);
  EXPECT_EQ(upper->ExitCode(), 0u);
  // A wait that times out shows the longer name was not matched.
  EXPECT_FALSE(other->WaitForExit(300));
}

TEST(TerminateProcesses, ANameNoProcessHasChangesNothing) {
  TempFolder temp;
  const auto pavo = StartSleeperAs(temp, u"a", u"Pavo.exe");
  ASSERT_TRUE(pavo->started());
  // False here means no process was ended, for an unknown name and for the empty one alike; the
  // sleeper still running confirms nothing was touched.
  EXPECT_FALSE(TerminateProcessesByName(u"rd-no-such-program-5d1c.exe"));
  EXPECT_FALSE(TerminateProcessesByName(u""));
  EXPECT_FALSE(pavo->WaitForExit(300));
}

TEST(TerminateProcesses, MatchesTheFileNameOrTheWholeNameFoldingOnlyAToZ) {
  FakeSystem fake;
  fake.processes = std::vector<FakeProcess>{
      {10, u"C:\\Program Files\\Systavo\\Pavo.exe"},
      {11, u"pavo.EXE"},
      {12, u"Pavo64.exe"},
      {13, u"xPAVO.exe"},
      {14, u"PAVO.exe.bak"},
      {15, u"D:PAVO.EXE"},
  };
  // Only 10, 11 and 15 match. 10 matches on the part after the last backslash, 11 matches whole
  // with case folded, and 15 shows the part after a drive colon also counts. 12, 13 and 14 differ
  // by extra letters before or after the name.
  EXPECT_TRUE(TerminateProcessesByName(u"PAVO.exe"));
  EXPECT_EQ(fake.terminated, (std::vector<DWORD>{10, 11, 15}));
  // Every process handle the walk opened has been closed again.
  EXPECT_EQ(fake.openHandles, 0);

  // Only a-z fold: an accented capital is another letter.
  fake.processes = std::vector<FakeProcess>{{20, u"\u00C9t\u00E9.exe"}, {21, u"\u00E9t\u00E9.exe"}};
  fake.terminated.clear();
  // Against the target, process 20 differs in the first letter, é against É, and process 21 in the
  // third, é against É. Only A-Z fold, so neither matches and the result is false.
  EXPECT_FALSE(TerminateProcessesByName(u"\u00E9T\u00C9.EXE"));
  // Process 20 now matches: É against É, t against T folded, é against é.
  EXPECT_TRUE(TerminateProcessesByName(u"\u00C9T\u00E9.EXE"));
  EXPECT_EQ(fake.terminated, std::vector<DWORD>{20});

  // The whole name matches too.
  fake.processes = std::vector<FakeProcess>{{30, u"C:\\Tools\\Pavo.exe"}};
  fake.terminated.clear();
  // A whole path given in lower case matches the full image name, drive and folders included.
  EXPECT_TRUE(TerminateProcessesByName(u"c:\\tools\\pavo.exe"));
  EXPECT_EQ(fake.terminated, std::vector<DWORD>{30});
}

TEST(TerminateProcesses, TheResultIsTheOutcomeOfTheLastAttempt) {
  FakeSystem fake;
  fake.processes = std::vector<FakeProcess>{{10, u"Pavo.exe"}, {11, u"Pavo.exe"}};
  fake.unopenable = {11};
  // 10 is ended but 11 cannot be opened and comes last, so the result is false even though a
  // process was terminated.
  EXPECT_FALSE(TerminateProcessesByName(u"Pavo.exe"));
  EXPECT_EQ(fake.terminated, std::vector<DWORD>{10});

  fake.unopenable = {10};
  fake.terminated.clear();
  // Swapping which one is unopenable makes the last attempt succeed, so the result is true. The
  // processes are tried in list order, 10 before 11.
  EXPECT_TRUE(TerminateProcessesByName(u"Pavo.exe"));
  EXPECT_EQ(fake.terminated, std::vector<DWORD>{11});
  // Handles are balanced even when some opens fail.
  EXPECT_EQ(fake.openHandles, 0);
}

TEST(TerminateProcesses, WithoutToolhelpNothingIsVisited) {
  TempFolder temp;
  const auto pavo = StartSleeperAs(temp, u"a", u"Pavo.exe");
  ASSERT_TRUE(pavo->started());
  FakeSystem fake;
  // With only Process32NextW hidden, no process is visited at all, not even the one the first
  // lookup would return. The call returns false and the real sleeper keeps running.
  fake.hiddenExports = {"Process32NextW"};
  EXPECT_FALSE(TerminateProcessesByName(u"Pavo.exe"));
  EXPECT_FALSE(pavo->WaitForExit(300));
}

}  // namespace
