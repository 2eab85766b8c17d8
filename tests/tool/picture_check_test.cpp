// The check of edited pictures against the installed skin's package: names
// matched ignoring case below the package's images folder, a verdict for
// every picture (unchanged, changed, not a PNG, size differs, unknown,
// missing), originals that cannot be read, and the order of the rows.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include "package_reader.h"
#include "resource_collection.h"
#include "tool/picture_check.h"
#include "test_png.h"

namespace {

// A package of `files` (resource path below the root → bytes) under /skin,
// written by the resource compiler's own collection.
std::string Package(const std::vector<std::pair<std::vector<std::u16string>, std::string>>& files) {
  // Scratch folder for the source files and the written package. It is removed once the package is
  // in memory.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "rd-picture-check";
  std::filesystem::create_directories(folder);
  rcc::ResourceCollection collection;
  // Numbers the source files so that each one gets its own name, whatever its resource path is.
  int index = 0;
  for (const auto& [path, bytes] : files) {
    const std::filesystem::path source = folder / ("file" + std::to_string(index++));
    std::ofstream(source, std::ios::binary) << bytes;
    rcc::ResourceFile file;
    // Puts every resource below a "skin" folder at the package root.
    file.path = {u"skin"};
    file.path.insert(file.path.end(), path.begin(), path.end());
    file.source = source.string();
    file.size = bytes.size();
    collection.Add(file);
  }
  const std::filesystem::path target = folder / "package.rcc";
  std::FILE* out = std::fopen(target.string().c_str(), "wb");
  std::string messages;
  // A failed write is reported together with the compiler's messages; whatever bytes were written
  // are still returned.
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

// Edited pictures by name; a missing value is a file that cannot be read.
struct EditedPictures {
  // Each edited picture's name, with its bytes, or nullopt when reading it fails.
  std::vector<std::pair<String, std::optional<std::string>>> files;
  std::vector<String> read_names = {};  // in the order they were read

  std::vector<String> Names() const {
    std::vector<String> names;
    for (const auto& file : files) names.push_back(file.first);
    return names;
  }
  // The reader captures `this`, so the EditedPictures must outlive it. Every call appends to
  // read_names, even for names it does not hold.
  TPictureReader Reader() {
    // Returns false both for names it does not hold and for nullopt entries; otherwise it fills
    // `bytes` and returns true.
    return [this](const String& name, std::string& bytes) {
      read_names.push_back(name);
      for (const auto& [file_name, content] : files) {
        if (file_name != name) continue;
        if (!content) return false;
        bytes = *content;
        return true;
      }
      return false;
    };
  }
};

// Expects the check to succeed and returns its rows, which may be empty if it failed.
std::vector<TPictureRow> Rows(EditedPictures& pictures, const std::string& package, std::string& error) {
  std::vector<TPictureRow> rows;
  EXPECT_TRUE(CheckPicturesAgainstPackage(pictures.Names(), pictures.Reader(),
                                          reinterpret_cast<const uint8_t*>(package.data()), package.size(), rows,
                                          error))
      << error;
  return rows;
}

// The problems found, in words.
std::vector<String> Check(EditedPictures& pictures, const std::string& package, std::string& error) {
  // Keeps only rows that IsPictureProblem counts as problems, in row order, each as its described
  // sentence.
  std::vector<String> described;
  for (const TPictureRow& row : Rows(pictures, package, error)) {
    if (IsPictureProblem(row.verdict)) described.push_back(DescribePictureRow(row));
  }
  return described;
}

// A PNG whose header claims `width` x `height` over a few bytes of data.
std::string HugeClaimPng(uint32_t width, uint32_t height) {
  // Starts from a valid 1 × 1 grey PNG.
  std::string png = GreyPng(1, 1);
  std::string claim;
  PutBigEndian(claim, width);
  PutBigEndian(claim, height);
  // After the 8-byte signature come the chunk length and then "IHDR" at offset 12, so width and
  // height fill bytes 16..23.
  png.replace(16, 8, claim);
  // The CRC covers the 4-byte type and the 13 data bytes, 17 bytes from offset 12. The CRC itself
  // sits at 12 + 17 = 29.
  const std::string typed = png.substr(12, 17);  // "IHDR" and its data
  std::string crc;
  // Recomputing the CRC keeps the header well-formed, so only the claimed size is out of the
  // ordinary.
  PutBigEndian(crc, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
  png.replace(29, 4, crc);
  return png;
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
  // c.png differs in width, d.png is no PNG, e.png cannot be read, odd.png's original is no PNG,
  // and new.png and top.png have no original under images.
  EditedPictures pictures{{
      {u"button.PNG", GreyPng(4, 4)},  // case ignored
      {u"SUB/B.png", GreyPng(8, 2)},
      {u"c.png", GreyPng(5, 4)},
      {u"d.png", "not a picture"},
      {u"e.png", std::nullopt},
      {u"odd.png", GreyPng(3, 3)},  // only the name can be checked
      {u"new.png", GreyPng(4, 4)},
      {u"top.png", GreyPng(4, 4)},
  }};
  std::string error;
  // button.PNG and SUB/B.png match despite case, the latter through its subfolder, and odd.png
  // raises no problem.
  EXPECT_EQ(Check(pictures, package, error), (std::vector<String>{
                                                  u"c.png: 5 \u00D7 4 pixels, the original has 4 \u00D7 4.",
                                                  u"d.png: not a PNG picture, or it cannot be read.",
                                                  u"e.png: not a PNG picture, or it cannot be read.",
                                                  u"new.png: the original skin has no picture of this name.",
                                                  u"top.png: the original skin has no picture of this name.",
                                              }));
  // Pictures without an original are never read.
  EXPECT_EQ(pictures.read_names,
            (std::vector<String>{u"button.PNG", u"SUB/B.png", u"c.png", u"d.png", u"e.png", u"odd.png"}));
}

TEST(PictureCheck, OriginalsTheEditedFolderLacksAreListed) {
  const std::string package = Package({
      {{u"images", u"a.png"}, GreyPng(2, 2)},
      {{u"images", u"Sub", u"gone.png"}, GreyPng(2, 2)},
      {{u"images", u"z.png"}, GreyPng(2, 2)},
  });
  EditedPictures pictures{{{u"A.png", GreyPng(2, 2)}}};
  std::string error;
  // Originals absent from the edited folder are named by their path below images, with the
  // package's spelling kept ("Sub"), in package order.
  EXPECT_EQ(Check(pictures, package, error),
            (std::vector<String>{u"Sub/gone.png: the original skin has this picture, the edited pictures do not.",
                                 u"z.png: the original skin has this picture, the edited pictures do not."}));
}

TEST(PictureCheck, EveryPictureHasARowWithItsVerdictAndBothSizes) {
  const std::string package = Package({
      {{u"images", u"same.png"}, GreyPng(4, 4)},
      {{u"images", u"lighter.png"}, GreyPng(4, 4)},
      {{u"images", u"wider.png"}, GreyPng(4, 4)},
      {{u"images", u"huge.png"}, GreyPng(4, 4)},
      {{u"images", u"enormous.png"}, GreyPng(4, 4)},
      {{u"images", u"broken.png"}, GreyPng(4, 4)},
      {{u"images", u"gone.png"}, GreyPng(2, 3)},
  });
  // The last 20 bytes are cut off, so the file ends before its data does.
  std::string truncated = GreyPng(4, 4, 9);
  truncated.resize(truncated.size() - 20);
  EditedPictures pictures{{
      {u"same.png", GreyPng(4, 4)},
      {u"lighter.png", GreyPng(4, 4, 200)},
      {u"wider.png", GreyPng(6, 4)},
      {u"huge.png", HugeClaimPng(20000, 20000)},         // judged by its header, never decoded
      {u"enormous.png", HugeClaimPng(100000, 100000)},  // more than the decoder takes
      {u"broken.png", truncated},
      {u"new.png", GreyPng(4, 4)},
  }};
  struct Expected {
    String name;
    TPictureVerdict verdict;
    int32_t width, height, original_width, original_height;
    bool has_edited, has_original;
  };
  using V = TPictureVerdict;
  // Rows follow the edited pictures in the order given, then originals missing from them. gone.png
  // comes last with no edited size.
  const Expected expected[] = {
      {u"same.png", V::Unchanged, 4, 4, 4, 4, true, true},
      {u"lighter.png", V::Changed, 4, 4, 4, 4, true, true},
      {u"wider.png", V::SizeDiffers, 6, 4, 4, 4, true, true},
      {u"huge.png", V::SizeDiffers, 20000, 20000, 4, 4, true, true},
      {u"enormous.png", V::NotPng, 0, 0, 4, 4, true, true},
      {u"broken.png", V::NotPng, 0, 0, 4, 4, true, true},
      {u"new.png", V::UnknownName, 0, 0, 0, 0, true, false},
      {u"gone.png", V::Missing, 0, 0, 2, 3, false, true},
  };
  std::string error;
  const std::vector<TPictureRow> rows = Rows(pictures, package, error);
  ASSERT_EQ(rows.size(), std::size(expected));
  for (size_t i = 0; i < rows.size(); ++i) {
    const TPictureRow& row = rows[i];
    const Expected& want = expected[i];
    SCOPED_TRACE(StringToUtf8(want.name));
    EXPECT_EQ(row.name, want.name);
    EXPECT_EQ(row.verdict, want.verdict) << StringToUtf8(VerdictText(row.verdict));
    EXPECT_EQ(row.width, want.width);
    EXPECT_EQ(row.height, want.height);
    EXPECT_EQ(row.original_width, want.original_width);
    EXPECT_EQ(row.original_height, want.original_height);
    EXPECT_EQ(row.has_edited, want.has_edited);
    EXPECT_EQ(row.has_original, want.has_original);
    // A row with an original carries enough to read that original back out of the package; its
    // first 8 bytes must be the PNG signature.
    if (row.has_original) {
      std::string original;
      EXPECT_TRUE(rcc::ReadPackagedFile(reinterpret_cast<const uint8_t*>(package.data()), package.size(), row.original,
                                        original, error));
      EXPECT_EQ(original.substr(0, 8), "\x89PNG\r\n\x1A\n") << "the row leads to its original";
    }
  }
}

TEST(PictureCheck, ProblemsComeFirstAndTheSwitchKeepsOnlyThem) {
  using V = TPictureVerdict;
  // The verdicts at indices 0..6, so the expected orders below refer to these positions.
  const V verdicts[] = {V::Unchanged, V::Missing, V::Changed, V::NotPng, V::SizeDiffers, V::Unchanged, V::UnknownName};
  std::vector<TPictureRow> rows;
  for (V verdict : verdicts) {
    TPictureRow& row = rows.emplace_back();
    row.verdict = verdict;
  }
  // Problems (Missing 1, NotPng 3, SizeDiffers 4, UnknownName 6) come first in their original
  // order, then the rest (0, 2, 5). Changed at 2 is not a problem.
  EXPECT_EQ(PictureRowOrder(rows, false), (std::vector<size_t>{1, 3, 4, 6, 0, 2, 5}));
  // With the switch on, only the four problem rows are kept.
  EXPECT_EQ(PictureRowOrder(rows, true), (std::vector<size_t>{1, 3, 4, 6}));
  EXPECT_TRUE(PictureRowOrder({}, false).empty());
}

TEST(PictureCheck, APackageThatCannotBeReadIsSaidSo) {
  // Starts with the "qres" tag a package begins with, but holds nothing else of one.
  const std::string damaged = "qres and nothing of a package";
  std::vector<TPictureRow> rows;
  std::string error;
  EditedPictures pictures{{{u"a.png", GreyPng(1, 1)}}};
  EXPECT_FALSE(CheckPicturesAgainstPackage(pictures.Names(), pictures.Reader(),
                                           reinterpret_cast<const uint8_t*>(damaged.data()), damaged.size(), rows,
                                           error));
  EXPECT_FALSE(error.empty());
}

TEST(PictureCheck, DecodedSizeNeedsPixelsThatDecode) {
  int32_t width = 0, height = 0;
  // The size counts only when the pixels decode; a truncated file fails below even though its
  // header is intact.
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
  // The stored form is the content's length as a 4-byte big-endian number, followed by the zlib
  // stream.
  PutBigEndian(stored, uint32_t(content.size()));
  std::string packed(packed_size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(content.data()),
           uLong(content.size()));
  stored += packed.substr(0, packed_size);
  // Four leading filler bytes, so data_at = 4 shows the offset is honoured.
  const std::string data = "xxxx" + stored;

  rcc::PackagedFile file;
  // Flag 1 marks the content as compressed.
  file.flags = 1;
  file.data_at = 4;
  file.size = uint32_t(stored.size());
  std::string read;
  std::string error;
  EXPECT_TRUE(rcc::ReadPackagedFile(reinterpret_cast<const uint8_t*>(data.data()), data.size(), file, read, error));
  EXPECT_EQ(read, content);

  std::string damaged = data;
  // Flips bits near the end of the stream, which the inflater must refuse.
  damaged[damaged.size() - 3] ^= 0x55;
  EXPECT_FALSE(rcc::ReadPackagedFile(reinterpret_cast<const uint8_t*>(damaged.data()), damaged.size(), file, read, error));
  // One byte more than the data holds, so the stored range runs past the buffer's end.
  file.size += 1;  // past the end
  EXPECT_FALSE(rcc::ReadPackagedFile(reinterpret_cast<const uint8_t*>(data.data()), data.size(), file, read, error));
  file.size -= 1;
  file.flags = 4;  // zstd
  EXPECT_FALSE(rcc::ReadPackagedFile(reinterpret_cast<const uint8_t*>(data.data()), data.size(), file, read, error));
}

// A version 2 package whose tree has `levels` folders below the root, each
// listing the next two entries as its children, so that folders share
// children: a number of files growing like the Fibonacci numbers when
// walked naively.
std::string PackageWithSharedChildren(uint32_t levels) {
  std::string package = "qres";
  // Header layout: "qres", then version, tree, data and names offsets. The names start at 4 + 16 =
  // 20. One name entry (2-byte length, 4-byte hash, "a" as 2 bytes) ends at 28, where the data
  // begins. The data (4-byte length plus "x") ends at 33, where the tree begins.
  const uint32_t names = 20, data = 28, tree = 33;
  for (uint32_t value : {2u, tree, data, names}) PutBigEndian(package, value);
  package += std::string("\0\x01", 2);  // one name, "a"
  PutBigEndian(package, rcc::ResourceNameHash(u"a"));
  package += std::string("\0a", 2);
  PutBigEndian(package, 1);  // one file of one byte
  package += "x";
  // Each entry is 22 bytes: 4 for the name, 2 for the flags, 4 each for `a` and `b`, and 8 for the
  // time.
  const auto entry = [&](uint16_t flags, uint32_t a, uint32_t b) {
    PutBigEndian(package, 0);  // the name
    package += char(flags >> 8);
    package += char(flags & 0xFF);
    PutBigEndian(package, a);
    PutBigEndian(package, b);
    package += std::string(8, '\0');  // modification time
  };
  // Folder i lists two children starting at entry i + 1, so folders i and i + 1 both list entry i
  // + 2. Folder `levels` lists the two files.
  for (uint32_t i = 0; i <= levels; ++i) entry(2, 2, i + 1);  // folders: two children from the next entry
  entry(0, 0, 0);  // two files at the bottom
  entry(0, 0, 0);
  return package;
}

TEST(PackageReader, FoldersSharingChildrenOrHoldingThemselvesAreRefused) {
  std::vector<rcc::PackagedFile> files;
  std::string error;
  // 24 levels: walked naively, 0.6 KB list some 75000 files; 50 would never end.
  const std::string shared = PackageWithSharedChildren(24);
  EXPECT_FALSE(rcc::ReadResourcePackage(reinterpret_cast<const uint8_t*>(shared.data()), shared.size(), files, error));
  // The reader names the reason: an entry listed twice.
  EXPECT_NE(error.find("listed twice"), std::string::npos) << error;

  // A sound tree of the same kind, each folder with one child, still reads.
  std::string chain = PackageWithSharedChildren(3);
  // Byte 9 of an entry is the low byte of `a`, the child count (4 + 2 + 4 - 1). Each folder then
  // lists only the next entry: a chain of 4 folders ending at a file.
  for (uint32_t i = 0; i <= 3; ++i) chain[33 + 22 * i + 9] = 1;  // count 1
  ASSERT_TRUE(rcc::ReadResourcePackage(reinterpret_cast<const uint8_t*>(chain.data()), chain.size(), files, error))
      << error;
  ASSERT_EQ(files.size(), 1u);
  // The root folder adds no name; folders 1 to 3 and the file give four "a" parts.
  EXPECT_EQ(files[0].path, u"/a/a/a/a");
  std::string content;
  EXPECT_TRUE(rcc::ReadPackagedFile(reinterpret_cast<const uint8_t*>(chain.data()), chain.size(), files[0], content,
                                    error));
  EXPECT_EQ(content, "x");

  // Byte 13 is the low byte of `b`, the first child. Folder 2 then lists entry 1, its own parent,
  // and the loop must be refused.
  chain[33 + 22 * 2 + 13] = 1;  // the second folder lists its parent
  EXPECT_FALSE(rcc::ReadResourcePackage(reinterpret_cast<const uint8_t*>(chain.data()), chain.size(), files, error));
}

}  // namespace
