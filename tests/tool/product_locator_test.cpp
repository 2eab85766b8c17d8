// Finding the suite from its uninstall entries in the 32-bit registry view.
#include <gtest/gtest.h>

#include "tool/product_locator.h"
#include "tool/product_paths.h"
#include "tool_fixture.h"

namespace {

TEST(ProductLocator, ReadsTheEntriesInOrderInThe32BitView) {
  {
    const ScopedUninstallEntry top(kTopEditionKey, u"D:\\Summit");
    EXPECT_EQ(GetProductInstallDir(), u"D:\\Summit\\") << "only the top edition";
    {
      const ScopedUninstallEntry standard(kStandardEditionKey, u"C:\\Systavo\\");
      EXPECT_EQ(GetProductInstallDir(), u"C:\\Systavo\\") << "the standard edition wins; its \\ is kept";
    }
    {
      const ScopedUninstallEntry empty(kStandardEditionKey, u"");
      EXPECT_EQ(GetProductInstallDir(), u"D:\\Summit\\") << "an empty location passes on";
    }
    {
      const ScopedUninstallEntry number(kStandardEditionKey, std::nullopt);
      EXPECT_EQ(GetProductInstallDir(), u"D:\\Summit\\") << "a value of another type passes on";
    }
  }
  EXPECT_EQ(GetProductInstallDir(), u"") << "no entries";
}

TEST(ProductLocator, EntriesOfThe64BitViewAreNotFound) {
  const ScopedUninstallEntry wide(kStandardEditionKey, u"C:\\Systavo64", KEY_WOW64_64KEY);
  EXPECT_EQ(GetProductInstallDir(), u"");
}

TEST(ProductPaths, TheDataFolderIsUnderRoamingApplicationData) {
  EXPECT_EQ(ProductEditionIndex(), 0);
  for (int32_t edition = 0; edition < kProductEditionCount; ++edition) {
    EXPECT_EQ(ProductPathTable(TProductPathKind::DataFolderSuffix, edition), u"\\Corvane\\Systavo\\");
    EXPECT_EQ(ProductPathTable(TProductPathKind::UninstallKey, edition),
              u"\\" + String(kStandardEditionKey));
  }
  const String data = GetProductDataDir();
  EXPECT_TRUE(data.find(u"\\AppData\\Roaming\\Corvane\\Systavo\\") != String::npos) << StringToUtf8(data);
}

}  // namespace
