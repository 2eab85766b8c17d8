// WOW64: IsWow64Process bound once at run time, the answer cached once given.
#include <windows.h>

#include <gtest/gtest.h>

#include "support/fake_system.h"
#include "system/wow64.h"

namespace {

TEST(Wow64, ANative64BitProcessIsNotWow64) {
  FakeSystem fake;  // all real, but counted
  bool wow64 = true;
  // True means the query itself worked; the answer goes into `wow64`, which is overwritten with
  // false here.
  EXPECT_TRUE(QueryProcessWow64(GetCurrentProcess(), wow64));
  EXPECT_FALSE(wow64);
  EXPECT_FALSE(IsWow64());
  // The redirection switches are looked up with the first answer and kept.
  const Wow64FsRedirectionFunctions redirection = Wow64FsRedirection();
  EXPECT_NE(redirection.disable, nullptr);
  EXPECT_NE(redirection.revert, nullptr);
  // Each redirection export, Enable included, is looked up exactly once, although only disable and
  // revert are returned.
  EXPECT_EQ(fake.exportLookups["Wow64DisableWow64FsRedirection"], 1);
  EXPECT_EQ(fake.exportLookups["Wow64RevertWow64FsRedirection"], 1);
  EXPECT_EQ(fake.exportLookups["Wow64EnableWow64FsRedirection"], 1);
}

TEST(Wow64, TheAnswerIsCachedAfterTheFirstQuery) {
  FakeSystem fake;
  fake.isWow64Process = FakeIsWow64Process{TRUE, TRUE, false};
  EXPECT_TRUE(IsWow64());
  // Changing what the fake stores after the first answer has no effect: IsWow64 still says true
  // and IsWow64Process was called only once.
  fake.isWow64Process->stores = FALSE;
  EXPECT_TRUE(IsWow64());
  EXPECT_EQ(fake.isWow64ProcessCalls, 1);
  EXPECT_EQ(fake.exportLookups["IsWow64Process"], 1);
  // The first IsWow64 also triggers the single lookup of the redirection switches.
  EXPECT_EQ(fake.exportLookups["Wow64DisableWow64FsRedirection"], 1);
}

TEST(Wow64, WithoutIsWow64ProcessNothingIsWow64AndThatIsCached) {
  FakeSystem fake;
  fake.hiddenExports = {"IsWow64Process"};
  bool wow64 = true;
  // Without the export the query fails and still resets `wow64` from true to false.
  EXPECT_FALSE(QueryProcessWow64(GetCurrentProcess(), wow64));
  EXPECT_FALSE(wow64);
  EXPECT_FALSE(IsWow64());
  EXPECT_FALSE(IsWow64());
  EXPECT_FALSE(QueryProcessWow64(GetCurrentProcess(), wow64));
  // Looked up once; its absence remembered, the answer cached.
  EXPECT_EQ(fake.exportLookups["IsWow64Process"], 1);
  EXPECT_EQ(fake.getCurrentProcessCalls, 1);
}

TEST(Wow64, AQueryThatFailsOrRaisesAnswersNotWow64) {
  FakeSystem fake;
  bool wow64 = true;
  fake.isWow64Process = FakeIsWow64Process{FALSE, TRUE, false};  // failed, yet stored TRUE
  // A call that returns FALSE yields false and a not-WOW64 answer, even though the fake stored
  // TRUE in the output.
  EXPECT_FALSE(QueryProcessWow64(GetCurrentProcess(), wow64));
  EXPECT_FALSE(wow64);
  wow64 = true;
  fake.isWow64Process = FakeIsWow64Process{TRUE, TRUE, true};
  // A call that raises is treated the same way: the query fails and `wow64` is reset to false.
  EXPECT_FALSE(QueryProcessWow64(GetCurrentProcess(), wow64));
  EXPECT_FALSE(wow64);
}

TEST(Wow64, AnErrorDuringTheFirstAnswerLeavesItToBeAskedAgain) {
  FakeSystem fake;
  fake.isWow64Process = FakeIsWow64Process{TRUE, TRUE, false};
  fake.getCurrentProcessRaises = true;
  // GetCurrentProcess raising makes the first answer false before IsWow64Process is ever called,
  // and that false is not cached.
  EXPECT_FALSE(IsWow64());
  EXPECT_EQ(fake.isWow64ProcessCalls, 0);
  fake.getCurrentProcessRaises = false;
  EXPECT_TRUE(IsWow64());
  EXPECT_TRUE(IsWow64());
  // Two process lookups: the failed first call and the second, which succeeded and was cached, so
  // the third IsWow64 asks nothing.
  EXPECT_EQ(fake.getCurrentProcessCalls, 2);
}

}  // namespace
