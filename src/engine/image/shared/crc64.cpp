/*
 * Computes the CRC eight bytes at a time with eight tables built at compile time, then the last
 * zero to seven bytes one at a time with the first table. The running register is kept between
 * Update calls.
 */
#include "engine/image/shared/crc64.h"

#include <array>
#include <cstring>

namespace {

constexpr uint64_t kPolynomial = 0xC96C5795D7870F42ull;

// Table k maps a byte to its CRC after k further zero bytes, so that eight
// bytes are folded in with eight look-ups and no dependency between them.
using TSlicingTables = std::array<std::array<uint64_t, 256>, 8>;

constexpr TSlicingTables MakeTables() {
  TSlicingTables tables{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint64_t crc = n;
    // Reflected bitwise step: shift right, folding in the polynomial when the bit shifted out was
    // 1.
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ kPolynomial : crc >> 1;
    tables[0][n] = crc;
  }
  for (size_t k = 1; k < 8; ++k)
    for (uint32_t n = 0; n < 256; ++n)
      tables[k][n] = (tables[k - 1][n] >> 8) ^ tables[0][tables[k - 1][n] & 0xFF];
  return tables;
}

constexpr TSlicingTables kTables = MakeTables();

uint64_t LoadLittleEndian64(const uint8_t* p) {
  uint64_t value = 0;
  // p[0] becomes the lowest byte whatever the host's byte order, as the reflected CRC takes the
  // lowest byte first.
  for (int i = 7; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

}  // namespace

void TCrc64::Update(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  uint64_t crc = register_;
  for (; size >= 8; size -= 8, p += 8) {
    crc ^= LoadLittleEndian64(p);
    crc = kTables[7][crc & 0xFF] ^ kTables[6][(crc >> 8) & 0xFF] ^ kTables[5][(crc >> 16) & 0xFF] ^
          kTables[4][(crc >> 24) & 0xFF] ^ kTables[3][(crc >> 32) & 0xFF] ^ kTables[2][(crc >> 40) & 0xFF] ^
          kTables[1][(crc >> 48) & 0xFF] ^ kTables[0][crc >> 56];
  }
  for (; size > 0; --size, ++p) crc = kTables[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
  register_ = crc;
}

uint64_t Crc64(const void* data, size_t size) {
  TCrc64 crc;
  crc.Update(data, size);
  return crc.Value();
}
