#pragma once
// Reads a binary resource package (the "qres" format our rcc writes) from
// memory and lists the files it holds. Portable.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace suite {

struct PackagedFile {
  std::u16string path;  // "/prefix/images/a.png"
  uint32_t size = 0;
};

// Lists the files of the package in `data`, depth first. False, with the
// reason in `error`, when the bytes are not a well-formed package: a wrong
// magic or version, an offset outside the data, a name whose stored hash
// does not match it, a folder loop.
bool ReadResourcePackage(const uint8_t* data, size_t size, std::vector<PackagedFile>& files, std::string& error);

}  // namespace suite
