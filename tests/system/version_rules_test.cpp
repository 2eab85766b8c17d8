// The version rules end to end: Wine reports another Windows version to an
// executable named in HKCU\Software\Wine\AppDefaults\<exe name>, value
// "Version". The probe program runs under such names and tells what the
// layer did on that version.
#include <windows.h>

#include <gtest/gtest.h>

#include "rtl/wide_string.h"
#include "support/folders_and_processes.h"

namespace {

struct VersionCase {
  const char* name;
  const wchar_t* wineVersion;  // nullptr: Wine's default
  const char* report;
};

void PrintTo(const VersionCase& c, std::ostream* out) { *out << c.name; }

class VersionRules : public testing::TestWithParam<VersionCase> {};

TEST_P(VersionRules, HoldOnTheVersionWineReports) {
  if (!RunningUnderWine()) GTEST_SKIP() << "needs Wine's per-program Windows version";
  const VersionCase& c = GetParam();
  const ProbeReport run =
      RunProbeAs(u"system_version_probe.exe", u"rd_probe_" + Utf8ToString(c.name) + u".exe", c.wineVersion);
  EXPECT_EQ(run.failure, "");
  EXPECT_EQ(run.text, c.report);
}

INSTANTIATE_TEST_SUITE_P(
    Wine, VersionRules,
    testing::Values(VersionCase{"default", nullptr,
                                "version=6.1\n"
                                "reveal=select,explore\n"
                                "roaming=C:\\Users\\U1\\AppData\\Roaming\n"},
                    VersionCase{"winxp64", L"winxp64",
                                "version=5.2\n"
                                "reveal=select,open\n"
                                "roaming=C:\\Documents and Settings\\U1\\Application Data\n"},
                    VersionCase{"win2k", L"win2k",
                                "version=5.0\n"
                                "reveal=open\n"
                                "roaming=C:\\Documents and Settings\\U1\\Application Data\n"}),
    [](const testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

}  // namespace
