// Waiting for ended programs to go away, on real processes under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include "rtl/wide_string.h"
#include "system/process_exits.h"
#include "system/processes.h"
#include "support/folders_and_processes.h"

namespace {

// Copies the sleeper program into the temp folder under `name` and starts it. Copy and start
// failures are only non-fatal expectations, so each test still asserts started() before relying on
// the child.
std::unique_ptr<ChildProcess> StartSleeperAs(TempFolder& temp, const String& name) {
  const String exe = temp.path() + u"\\" + name;
  EXPECT_TRUE(CopyFileW(WideCStr(TestProgramFolder() + u"system_sleeper.exe"), WideCStr(exe), FALSE));
  auto child = std::make_unique<ChildProcess>(exe);
  EXPECT_TRUE(child->started()) << StringToUtf8(exe);
  return child;
}

TEST(WaitForProcessesToEnd, ReturnsOnceTheEndedProcessesHaveGone) {
  TempFolder temp;
  const auto first = StartSleeperAs(temp, u"Pavo.exe");
  ASSERT_TRUE(first->started());
  // A 100 ms wait that times out shows the sleeper is running before anything ends it.
  ASSERT_FALSE(first->WaitForExit(100));
  // The terminate call and the wait use different letter cases of the name, so both must match
  // names without regard to A-Z case.
  ASSERT_TRUE(TerminateProcessesByName(u"pavo.EXE"));
  EXPECT_TRUE(WaitForProcessesToEnd(u"PAVO.exe", 5000));
  // With a zero timeout this is true only if the process had already gone when
  // WaitForProcessesToEnd returned true.
  EXPECT_TRUE(first->WaitForExit(0)) << "it reported an end before the process had gone";
}

TEST(WaitForProcessesToEnd, GivesUpAtTheBoundWhileOneStillRuns) {
  TempFolder temp;
  const auto running = StartSleeperAs(temp, u"Pavo.exe");
  ASSERT_TRUE(running->started());
  const ULONGLONG start = GetTickCount64();
  EXPECT_FALSE(WaitForProcessesToEnd(u"PAVO.exe", 400));
  const ULONGLONG waited = GetTickCount64() - start;
  // At least 350 ms out of the 400 ms bound leaves room for timer slack, and the 30 s ceiling
  // catches a wait that ignores its bound.
  EXPECT_GE(waited, 350u);
  EXPECT_LT(waited, 30000u);
  EXPECT_FALSE(running->WaitForExit(0));
}

TEST(WaitForProcessesToEnd, NothingToWaitForWhenNoneRuns) {
  // A name no process has counts as already ended and gives true at once, while the empty name
  // gives false.
  EXPECT_TRUE(WaitForProcessesToEnd(u"rd-no-such-program-91c2.exe", 5000));
  EXPECT_FALSE(WaitForProcessesToEnd(u"", 5000));
}

}  // namespace
