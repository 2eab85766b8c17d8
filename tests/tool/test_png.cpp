/*
 * Writes a small 8-bit greyscale PNG with zlib: the PNG signature, an IHDR chunk, one IDAT chunk
 * of deflated scanlines and an empty IEND. PutChunk frames each chunk as a big-endian length, the
 * type, the data and a CRC-32.
 */
#include "test_png.h"

#include <zlib.h>

namespace {

void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutBigEndian(out, uint32_t(data.size()));
  const std::string typed = std::string(type, 4) + data;
  out += typed;
  // The CRC covers the four type bytes and the data, but not the length.
  PutBigEndian(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

}  // namespace

void PutBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(value >> shift));
}

std::string GreyPng(uint32_t width, uint32_t height, uint8_t shade) {
  std::string out = "\x89PNG\r\n\x1A\n";
  std::string header;
  PutBigEndian(header, width);
  PutBigEndian(header, height);
  header += std::string("\x08\x00\x00\x00\x00", 5);
  PutChunk(out, "IHDR", header);
  // Every row is one filter byte followed by `width` shade bytes, so 3 x 2 gives 8 bytes.
  std::string rows(size_t(height) * (width + 1), char(shade));
  for (size_t row = 0; row < height; ++row) rows[row * (width + 1)] = 0;  // filter 0
  uLongf packed_size = compressBound(uLong(rows.size()));
  std::string packed(packed_size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(rows.data()),
           uLong(rows.size()));
  packed.resize(packed_size);
  PutChunk(out, "IDAT", packed);
  PutChunk(out, "IEND", "");
  return out;
}
