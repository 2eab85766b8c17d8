// Resource packages as the Skin Tool meets them: the installed skin's package
// is read by the picture check before every build, and anyone may have put
// any bytes there. Lists the package, reads its files, and runs the check of
// a few edited pictures against it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "package_reader.h"
#include "tool/picture_check.h"

namespace {

// The smallest picture the check decodes: one grey pixel.
constexpr uint8_t kGreyPixelPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x3a, 0x7e, 0x9b, 0x55, 0x00,
    0x00, 0x00, 0x0a, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x68, 0x00, 0x00, 0x00, 0x82, 0x00, 0x81,
    0x77, 0xcd, 0x72, 0xb6, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<rcc::PackagedFile> files;
  std::string error;
  if (rcc::ReadResourcePackage(data, size, files, error)) {
    std::string content;
    for (size_t i = 0; i < files.size() && i < 16; ++i) rcc::ReadPackagedFile(data, size, files[i], content, error);
  }
  const std::vector<String> names = {u"a.png", u"Sub/B.PNG", u"missing.png"};
  const TPictureReader read = [](const String&, std::string& bytes) {
    bytes.assign(reinterpret_cast<const char*>(kGreyPixelPng), sizeof kGreyPixelPng);
    return true;
  };
  std::vector<TPictureRow> rows;
  CheckPicturesAgainstPackage(names, read, data, size, rows, error);
  for (const TPictureRow& row : rows) DescribePictureRow(row);
  PictureRowOrder(rows, true);
  return 0;
}
