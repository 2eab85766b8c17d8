#pragma once
// CRC-64 of the ECMA-182 family in its reflected form (polynomial
// 0xC96C5795D7870F42, register started at all ones, complemented at the
// end: the variant known as CRC-64/XZ). "123456789" gives 0x995DC9BBDF1939FA.
// Keys of the shared decoded image data are such CRCs.

#include <cstddef>
#include <cstdint>

// A running CRC over several pieces of data.
class TCrc64 {
 public:
  void Update(const void* data, size_t size);
  uint64_t Value() const { return ~register_; }

 private:
  uint64_t register_ = ~uint64_t(0);
};

// The CRC of one piece of data.
uint64_t Crc64(const void* data, size_t size);
