#pragma once
// Reads a binary resource package (the "qres" format our rcc writes, and
// packages whose files are zlib-compressed) from memory: the files it holds
// and their bytes. Portable.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rcc {

struct PackagedFile {
  std::u16string path;  // "/prefix/images/a.png"
  uint32_t size = 0;    // stored bytes (for a compressed file, with its 4-byte length)
  uint16_t flags = 0;   // 1: zlib-compressed, 4: zstd-compressed
  size_t data_at = 0;   // where the stored bytes start in the package
};

// Lists the files of the package in `data`, depth first. False, with the
// reason in `error`, when the bytes are not a well-formed package: a wrong
// magic or version, an offset outside the data, a name whose stored hash
// does not match it, an entry listed twice or a folder loop, paths beyond a
// bound. The work is linear in the size of the package.
bool ReadResourcePackage(const uint8_t* data, size_t size, std::vector<PackagedFile>& files, std::string& error);

// The content of `file`, listed from the same package bytes, inflated when
// it is zlib-compressed. False, with the reason in `error`, for stored
// bytes outside the package, a compression this reader does not know
// (zstd) or a damaged stream.
bool ReadPackagedFile(const uint8_t* data, size_t size, const PackagedFile& file, std::string& content,
                      std::string& error);

}  // namespace rcc
