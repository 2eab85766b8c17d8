/*
 * Keeps the suite's identity strings in a table indexed first by edition and then by
 * TProductPathKind. The data folder is the roaming application data folder followed by the suffix
 * of the edition in force.
 */
#include "tool/product_paths.h"

#include <shlobj.h>

#include "system/known_folders.h"

namespace {

using TEditionStrings = std::array<std::u16string_view, 4>;  // by TProductPathKind

// Both editions keep their data in the same places.
constexpr TEditionStrings kEditionStrings = {
    u"\\Corvane\\Systavo\\",
    u"\\SOFTWARE\\Corvane\\Systavo",
    u"\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Systavo_is1",
    u"\\Systavo\\",
};
// Both rows of the table hold the same strings.
constexpr std::array<TEditionStrings, kProductEditionCount> kProductPaths = {kEditionStrings, kEditionStrings};

}  // namespace

// Always edition 0.
int32_t ProductEditionIndex() { return 0; }

std::u16string_view ProductPathTable(TProductPathKind kind, int32_t edition) {
  // at() throws for an edition outside 0 to 1 or a kind beyond the four strings.
  return kProductPaths.at(size_t(edition))[size_t(kind)];
}

String GetProductDataDir() {
  return GetSpecialFolderPath(nullptr, CSIDL_APPDATA) +
         String(ProductPathTable(TProductPathKind::DataFolderSuffix, ProductEditionIndex()));
}
