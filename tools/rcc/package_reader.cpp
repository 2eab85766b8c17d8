#include "package_reader.h"

#include <zlib.h>

#include "resource_collection.h"

namespace rcc {
namespace {

constexpr uint16_t kCompressedFlag = 1;
constexpr uint16_t kFolderFlag = 2;
constexpr uint16_t kZstdFlag = 4;
// A compressed file whose stated length is larger is taken for damaged
// rather than inflated into memory.
constexpr uint32_t kMaxInflatedSize = 256u << 20;
// Deflate cannot expand data by more than about 1032 to 1: a stated length
// beyond that is damage, and would only cost an allocation and a fill.
constexpr uint64_t kMaxDeflateRatio = 1032;
constexpr int kMaxDepth = 64;
// Bound on the UTF-16 units of all listed paths together: a long folder name
// above many files would otherwise cost its length once per file.
constexpr size_t kMaxPathUnits = size_t(16) << 20;

class PackageView {
 public:
  PackageView(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool Read16(size_t at, uint16_t& value) const {
    if (at > size_ || size_ - at < 2) return false;
    value = uint16_t(data_[at] << 8 | data_[at + 1]);
    return true;
  }
  bool Read32(size_t at, uint32_t& value) const {
    if (at > size_ || size_ - at < 4) return false;
    value = uint32_t(data_[at]) << 24 | uint32_t(data_[at + 1]) << 16 | uint32_t(data_[at + 2]) << 8 | data_[at + 3];
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

// Walks the tree once: in a well-formed package every entry is listed by
// exactly one folder, so an entry met twice (folders sharing children, or a
// folder inside itself) is refused, and the work stays linear in the size.
class PackageWalker {
 public:
  PackageWalker(const PackageView& view, size_t size, size_t tree, size_t data, size_t names, size_t entry_size)
      : view_(view), tree_(tree), data_(data), names_(names), entry_size_(entry_size),
        visited_(tree < size ? (size - tree) / entry_size : 0, false) {}

  bool Walk(uint32_t entry, const std::u16string& parent, int depth, std::vector<PackagedFile>& files,
            std::string& error) {
    if (depth > kMaxDepth) return Fail(error, "folders nested too deep");
    if (entry >= visited_.size()) return Fail(error, "tree entry outside the data");
    if (visited_[entry]) return Fail(error, "an entry is listed twice, or a folder contains itself");
    visited_[entry] = true;
    const size_t at = tree_ + size_t(entry) * entry_size_;
    uint32_t name_offset = 0;
    uint16_t flags = 0;
    if (!view_.Read32(at, name_offset) || !view_.Read16(at + 4, flags)) return Fail(error, "tree entry outside the data");
    std::u16string name;
    if (depth > 0 && !ReadName(name_offset, name, error)) return false;
    const std::u16string path = depth == 0 ? std::u16string() : parent + u"/" + name;
    path_units_ += path.size();
    if (path_units_ > kMaxPathUnits) return Fail(error, "too many or too long paths");
    if (flags & kFolderFlag) {
      uint32_t count = 0;
      uint32_t first = 0;
      if (!view_.Read32(at + 6, count) || !view_.Read32(at + 10, first)) return Fail(error, "folder entry outside the data");
      if (count > visited_.size() || first > visited_.size() - count) return Fail(error, "folder entry outside the data");
      for (uint32_t i = 0; i < count; ++i) {
        if (!Walk(first + i, path, depth + 1, files, error)) return false;
      }
      return true;
    }
    uint32_t data_offset = 0;
    PackagedFile file;
    file.path = path;
    file.flags = flags;
    if (!view_.Read32(at + 10, data_offset) || !view_.Read32(data_ + data_offset, file.size)) {
      return Fail(error, "file entry outside the data");
    }
    file.data_at = data_ + data_offset + 4;
    files.push_back(std::move(file));
    return true;
  }

 private:
  static bool Fail(std::string& error, const char* reason) {
    error = reason;
    return false;
  }

  bool ReadName(uint32_t offset, std::u16string& name, std::string& error) const {
    const size_t at = names_ + offset;
    uint16_t length = 0;
    uint32_t hash = 0;
    if (!view_.Read16(at, length) || !view_.Read32(at + 2, hash)) return Fail(error, "name outside the data");
    for (uint16_t i = 0; i < length; ++i) {
      uint16_t unit = 0;
      if (!view_.Read16(at + 6 + 2 * size_t(i), unit)) return Fail(error, "name outside the data");
      name.push_back(char16_t(unit));
    }
    if (rcc::ResourceNameHash(name) != hash) return Fail(error, "a name does not match its hash");
    return true;
  }

  const PackageView& view_;
  size_t tree_;
  size_t data_;
  size_t names_;
  size_t entry_size_;
  std::vector<bool> visited_;  // one flag per entry that fits in the data
  size_t path_units_ = 0;
};

}  // namespace

bool ReadResourcePackage(const uint8_t* data, size_t size, std::vector<PackagedFile>& files, std::string& error) {
  files.clear();
  const PackageView view(data, size);
  uint32_t version = 0;
  uint32_t tree = 0;
  uint32_t data_offset = 0;
  uint32_t names = 0;
  if (size < 20 || std::string(reinterpret_cast<const char*>(data), 4) != "qres") {
    error = "not a resource package";
    return false;
  }
  view.Read32(4, version);
  view.Read32(8, tree);
  view.Read32(12, data_offset);
  view.Read32(16, names);
  if (version < 1 || version > 3) {
    error = "unknown package version " + std::to_string(version);
    return false;
  }
  // Version 1 has no modification times in its tree.
  PackageWalker walker(view, size, tree, data_offset, names, version == 1 ? 14 : 22);
  return walker.Walk(0, std::u16string(), 0, files, error);
}

bool ReadPackagedFile(const uint8_t* data, size_t size, const PackagedFile& file, std::string& content,
                      std::string& error) {
  content.clear();
  if (file.data_at > size || size - file.data_at < file.size) {
    error = "file data outside the package";
    return false;
  }
  const uint8_t* stored = data + file.data_at;
  if (file.flags & kZstdFlag) {
    error = "zstd-compressed";
    return false;
  }
  if (!(file.flags & kCompressedFlag)) {
    content.assign(reinterpret_cast<const char*>(stored), file.size);
    return true;
  }
  // A big-endian length, then one zlib stream.
  uint32_t length = 0;
  if (!PackageView(stored, file.size).Read32(0, length) || length > kMaxInflatedSize ||
      length > (uint64_t(file.size) - 4) * kMaxDeflateRatio + 64) {
    error = "damaged compressed data";
    return false;
  }
  content.resize(length);
  uLongf inflated = length;
  if (length > 0 && uncompress(reinterpret_cast<Bytef*>(content.data()), &inflated, stored + 4, uLong(file.size - 4)) != Z_OK) {
    content.clear();
    error = "damaged compressed data";
    return false;
  }
  content.resize(inflated);
  return true;
}

}  // namespace rcc
