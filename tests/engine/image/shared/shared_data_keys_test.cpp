// The CRC-64 and the two keys of shared image data.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/image/shared/crc64.h"
#include "engine/image/shared/shared_data_keys.h"

namespace {

// The CRC one bit at a time, as its definition states it.
uint64_t BitwiseCrc64(const uint8_t* data, size_t size) {
  // The reflected form: the register starts as all ones, each byte is XORed into its low end and
  // shifted out to the right bit by bit, and the result is inverted.
  uint64_t crc = ~uint64_t(0);
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xC96C5795D7870F42ull : crc >> 1;
  }
  return ~crc;
}

TEST(Crc64, CheckValueAndEveryLengthAndAlignmentAgainstTheBitwiseDefinition) {
  // An empty input gives 0, because the all-ones start is inverted straight back.
  EXPECT_EQ(Crc64("123456789", 9), 0x995DC9BBDF1939FAull);
  EXPECT_EQ(Crc64("", 0), 0u);
  uint8_t data[80];
  for (size_t i = 0; i < sizeof data; ++i) data[i] = uint8_t(i * 73 + 5);
  // Eight start offsets, each with every length that fits, cover every alignment modulo 8 and
  // every tail length.
  for (size_t start = 0; start < 8; ++start)
    for (size_t size = 0; start + size <= sizeof data; ++size)
      ASSERT_EQ(Crc64(data + start, size), BitwiseCrc64(data + start, size)) << start << " " << size;
  TCrc64 pieces;  // the running register over pieces of odd sizes
  // The sizes 3, 20 and 57 add up to 80, so the pieces cover data exactly once and in order.
  pieces.Update(data, 3);
  pieces.Update(data + 3, 20);
  pieces.Update(data + 23, 57);
  EXPECT_EQ(pieces.Value(), BitwiseCrc64(data, sizeof data));
}

TEST(SharedDataKeys, TheStreamKeyFoldsTheHeaderIn) {
  const TCompressedRun run = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  TPngHeaderBytes a{0, 0, 0, 4, 0, 0, 0, 4, 8, 6, 0, 0, 0};
  TPngHeaderBytes b = a;
  b[3] = 8;  // twice as wide: the same run would fill a buffer twice as large
  EXPECT_NE(StreamKey(a, run), StreamKey(b, run));
  // A copy of the run gives the same key: only the bytes count, not which object holds them.
  EXPECT_EQ(StreamKey(a, run), StreamKey(a, TCompressedRun(run)));
  TCrc64 expected;
  expected.Update(a.data(), a.size());
  expected.Update(run.data(), run.size());
  // The key is one register run over the header bytes and then the run.
  EXPECT_EQ(StreamKey(a, run), expected.Value());
}

TEST(SharedDataKeys, TheContentKeyCoversLayoutPixelsAlphaAndExtraBytes) {
  TChunkIHDR header;
  header.Width = 4;
  header.Height = 2;
  header.ColorType = kPngTrueColorAlpha;
  header.BitDepth = 16;
  // PrepareLayout sets up the buffers; for 16-bit true colour with alpha both AlphaData and
  // ExtraData must exist, which the assertion checks.
  header.PrepareLayout(false);
  ASSERT_TRUE(header.AlphaData && header.ExtraData);
  const uint64_t base = ContentKey(header);
  EXPECT_EQ(ContentKey(header), base);
  struct TChange {
    const char* What;
    TPngBuffer* Buffer;
  } changes[] = {{"pixels", &header.PixelData}, {"alpha", &header.AlphaData}, {"extra bytes", &header.ExtraData}};
  for (const TChange& change : changes) {
    // Flipping a bit in each buffer's last byte, then flipping it back, shows the key reads every
    // buffer to its very end.
    change.Buffer->Data()[change.Buffer->Size - 1] ^= 1;
    EXPECT_NE(ContentKey(header), base) << change.What;
    change.Buffer->Data()[change.Buffer->Size - 1] ^= 1;
  }
  // A palette entry counts as well, even when no pixel byte changes.
  header.PixelInfo.Colors[3].Red = 9;
  EXPECT_NE(ContentKey(header), base) << "palette";
}

}  // namespace
