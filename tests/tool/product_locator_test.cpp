// Finding the suite from its uninstall entries in the 32-bit registry view.
#include <gtest/gtest.h>

#include "tool/product_locator.h"
#include "rtl/wide_string.h"
#include "tool/product_paths.h"
#include "tool_fixture.h"

namespace {

TEST(ProductLocator, ReadsTheEntriesInOrderInThe32BitView) {
  {
    // Stored without a trailing backslash; the locator adds one.
    const ScopedUninstallEntry top(kTopEditionKey, u"D:\\Summit");
    EXPECT_EQ(GetProductInstallDir(), u"D:\\Summit\\") << "only the top edition";
    {
      const ScopedUninstallEntry standard(kStandardEditionKey, u"C:\\Systavo\\");
      // The standard edition key is read before the top edition's; a trailing backslash that is
      // already present is not doubled.
      EXPECT_EQ(GetProductInstallDir(), u"C:\\Systavo\\") << "the standard edition wins; its \\ is kept";
    }
    {
      const ScopedUninstallEntry empty(kStandardEditionKey, u"");
      EXPECT_EQ(GetProductInstallDir(), u"D:\\Summit\\") << "an empty location passes on";
    }
    {
      // std::nullopt stores a value of another type, which the locator skips like an empty string.
      const ScopedUninstallEntry number(kStandardEditionKey, std::nullopt);
      EXPECT_EQ(GetProductInstallDir(), u"D:\\Summit\\") << "a value of another type passes on";
    }
  }
  // The entries are gone once their scopes end, so nothing is found.
  EXPECT_EQ(GetProductInstallDir(), u"") << "no entries";
}

TEST(ProductLocator, EntriesOfThe64BitViewAreNotFound) {
  // Written to the 64-bit view, which the locator does not read.
  const ScopedUninstallEntry wide(kStandardEditionKey, u"C:\\Systavo64", KEY_WOW64_64KEY);
  EXPECT_EQ(GetProductInstallDir(), u"");
}

TEST(ProductPaths, TheDataFolderIsUnderRoamingApplicationData) {
  EXPECT_EQ(ProductEditionIndex(), 0);
  // Every edition's table entries are the same: one data folder suffix and the standard edition's
  // uninstall key.
  for (int32_t edition = 0; edition < kProductEditionCount; ++edition) {
    EXPECT_EQ(ProductPathTable(TProductPathKind::DataFolderSuffix, edition), u"\\Corvane\\Systavo\\");
    EXPECT_EQ(ProductPathTable(TProductPathKind::UninstallKey, edition),
              u"\\" + String(kStandardEditionKey));
  }
  const String data = GetProductDataDir();
  EXPECT_TRUE(data.find(u"\\AppData\\Roaming\\Corvane\\Systavo\\") != String::npos) << StringToUtf8(data);
}

}  // namespace

namespace {

// On Windows 2000 there are no registry views: the locator opens the keys
// without the 32-bit view flag, so a 64-bit process reads its own view.
TEST(ProductLocator, Windows2000ReadsWithoutTheViewFlag) {
  if (!RunningUnderWine()) GTEST_SKIP() << "needs Wine's per-program Windows version";
  const ScopedUninstallEntry narrow(kStandardEditionKey, u"C:\\Systavo32");
  const ScopedUninstallEntry wide(kStandardEditionKey, u"C:\\Systavo64", KEY_WOW64_64KEY);
  const struct {
    const char16_t* exe_name;
    const wchar_t* wine_version;
    const char* found;
  } cases[] = {{u"rd_locator_default.exe", nullptr, "C:\\Systavo32\\"},
               {u"rd_locator_win2k.exe", L"win2k", "C:\\Systavo64\\"}};
  for (const auto& c : cases) {
    // Wine applies a Windows version per executable name. The same probe therefore runs under two
    // names: the default name reads the 32-bit view, and the win2k name, opened without the view
    // flag, reads the 64-bit one.
    const ProbeReport run = RunProbeAs(u"tool_fixture\\locator_probe.exe", c.exe_name, c.wine_version);
    EXPECT_EQ(run.failure, "") << StringToUtf8(c.exe_name);
    EXPECT_EQ(run.text, c.found) << StringToUtf8(c.exe_name);
  }
}

}  // namespace
