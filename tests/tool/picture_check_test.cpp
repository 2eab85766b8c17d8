// The check of edited pictures against the installed skin's package: names
// matched ignoring case below the package's images folder, pictures that
// are not PNGs, sizes that differ, and originals that cannot be read.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "package_reader.h"
#include "resource_collection.h"
#include "tool/picture_check.h"
#include "test_png.h"

namespace {

// A package of `files` (resource path below the root → bytes) under /skin,
// written by the resource compiler's own collection.
std::string Package(const std::vector<std::pair<std::vector<std::u16string>, std::string>>& files) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "rd-picture-check";
  std::filesystem::create_directories(folder);
  rcc::ResourceCollection collection;
  int index = 0;
  for (const auto& [path, bytes] : files) {
    const std::filesystem::path source = folder / ("file" + std::to_string(index++));
    std::ofstream(source, std::ios::binary) << bytes;
    rcc::ResourceFile file;
    file.path = {u"skin"};
    file.path.insert(file.path.end(), path.begin(), path.end());
    file.source = source.string();
    file.size = bytes.size();
    collection.Add(file);
  }
  const std::filesystem::path target = folder / "package.rcc";
  std::FILE* out = std::fopen(target.string().c_str(), "wb");
  std::string messages;
  EXPECT_TRUE(out && collection.Write(out, messages)) << messages;
  if (out) std::fclose(out);
  std::string package;
  {
    std::ifstream in(target, std::ios::binary);
    package.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::remove_all(folder);
  return package;
}

TPictureFile Picture(const char16_t* name, std::string bytes, bool read = true) {
  return TPictureFile{name, read, std::move(bytes)};
}

TEST(PictureCheck, FindsUnknownNamesNonPngsAndSizesThatDiffer) {
  const std::string package = Package({
      {{u"images", u"Button.png"}, GreyPng(4, 4)},
      {{u"images", u"Sub", u"b.png"}, GreyPng(8, 2)},
      {{u"images", u"c.png"}, GreyPng(4, 4)},
      {{u"images", u"d.png"}, GreyPng(4, 4)},
      {{u"images", u"e.png"}, GreyPng(4, 4)},
      {{u"images", u"odd.png"}, "an original that is no PNG"},
      {{u"top.png"}, GreyPng(4, 4)},  // outside the images folder
  });
  const std::vector<TPictureFile> pictures = {
      Picture(u"button.PNG", GreyPng(4, 4)),  // case ignored
      Picture(u"SUB/B.png", GreyPng(8, 2)),
      Picture(u"c.png", GreyPng(5, 4)),
      Picture(u"d.png", "not a picture"),
      Picture(u"e.png", std::string(), false),
      Picture(u"odd.png", GreyPng(3, 3)),  // only the name can be checked
      Picture(u"new.png", GreyPng(4, 4)),
      Picture(u"top.png", GreyPng(4, 4)),
  };
  std::vector<TPictureProblem> problems;
  std::string error;
  ASSERT_TRUE(CheckPicturesAgainstPackage(pictures, reinterpret_cast<const uint8_t*>(package.data()), package.size(),
                                          problems, error))
      << error;
  std::vector<String> described;
  for (const TPictureProblem& problem : problems) described.push_back(DescribePictureProblem(problem));
  EXPECT_EQ(described, (std::vector<String>{
                           u"c.png: 5 \u00D7 4 pixels, the original has 4 \u00D7 4.",
                           u"d.png: not a PNG picture, or it cannot be read.",
                           u"e.png: not a PNG picture, or it cannot be read.",
                           u"new.png: the original skin has no picture of this name.",
                           u"top.png: the original skin has no picture of this name.",
                       }));
}

TEST(PictureCheck, APackageThatCannotBeReadIsSaidSo) {
  const std::string damaged = "qres and nothing of a package";
  std::vector<TPictureProblem> problems;
  std::string error;
  EXPECT_FALSE(CheckPicturesAgainstPackage({Picture(u"a.png", GreyPng(1, 1))},
                                           reinterpret_cast<const uint8_t*>(damaged.data()), damaged.size(), problems,
                                           error));
  EXPECT_FALSE(error.empty());
}

TEST(PictureCheck, DecodedSizeNeedsPixelsThatDecode) {
  int32_t width = 0, height = 0;
  EXPECT_TRUE(DecodedPngSize(GreyPng(7, 3), width, height));
  EXPECT_EQ(width, 7);
  EXPECT_EQ(height, 3);
  std::string truncated = GreyPng(64, 64);
  truncated.resize(truncated.size() - 30);  // into the image data
  EXPECT_FALSE(DecodedPngSize(truncated, width, height));
}

TEST(PackagedFile, CompressedContentIsInflatedAndDamageRefused) {
  const std::string content = "the file's content, the file's content, the file's content";
  uLongf packed_size = compressBound(uLong(content.size()));
  std::string stored;
  PutBigEndian(stored, uint32_t(content.size()));
  std::string packed(packed_size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(content.data()),
           uLong(content.size()));
  stored += packed.substr(0, packed_size);
  const std::string data = "xxxx" + stored;

  rcc::PackagedFile file;
  file.flags = 1;
  file.data_at = 4;
  file.size = uint32_t(stored.size());
  std::string read;
  std::string error;
  EXPECT_TRUE(rcc::ReadPackagedFile(reinterpret_cast<const uint8_t*>(data.data()), data.size(), file, read, error));
  EXPECT_EQ(read, content);

  std::string damaged = data;
  damaged[damaged.size() - 3] ^= 0x55;
  EXPECT_FALSE(rcc::ReadPackagedFile(reinterpret_cast<const uint8_t*>(damaged.data()), damaged.size(), file, read, error));
  file.size += 1;  // past the end
  EXPECT_FALSE(rcc::ReadPackagedFile(reinterpret_cast<const uint8_t*>(data.data()), data.size(), file, read, error));
  file.size -= 1;
  file.flags = 4;  // zstd
  EXPECT_FALSE(rcc::ReadPackagedFile(reinterpret_cast<const uint8_t*>(data.data()), data.size(), file, read, error));
}

}  // namespace
