/*
 * Lays out a picture's header and buffers as bytes and folds them through one running CRC-64 per
 * key.
 */
#include "engine/image/shared/shared_data_keys.h"

#include "engine/image/shared/crc64.h"

TPngHeaderBytes HeaderBytesOf(const TChunkIHDR& header) {
  // The fields as read, not as they would be written again: the writer
  // normalises some (a depth of 2 never interlaced), the decoder does not.
  TPngHeaderBytes bytes{};
  for (int i = 0; i < 4; ++i) {
    // Big-endian: a width of 300, which is 0x0000012C, gives the bytes 00 00 01 2C.
    bytes[size_t(i)] = uint8_t(uint32_t(header.Width) >> (24 - 8 * i));
    bytes[size_t(4 + i)] = uint8_t(uint32_t(header.Height) >> (24 - 8 * i));
  }
  bytes[8] = header.BitDepth;
  bytes[9] = header.ColorType;
  bytes[10] = header.CompressionMethod;
  bytes[11] = header.FilterMethod;
  bytes[12] = header.InterlaceMethod;
  return bytes;
}

uint64_t StreamKey(const TPngHeaderBytes& header, const TCompressedRun& run) {
  TCrc64 crc;
  crc.Update(header.data(), header.size());
  crc.Update(run.data(), run.size());
  return crc.Value();
}

uint64_t ContentKey(const TChunkIHDR& header) {
  TCrc64 crc;
  crc.Update(&header.PixelInfo, sizeof header.PixelInfo);
  // The presence flags keep pixels plus alpha apart from the same bytes held as pixels alone.
  const uint8_t present[3] = {uint8_t(bool(header.PixelData)), uint8_t(bool(header.AlphaData)),
                              uint8_t(bool(header.ExtraData))};
  crc.Update(present, sizeof present);
  for (const TPngBuffer* buffer : {&header.PixelData, &header.AlphaData, &header.ExtraData})
    if (*buffer) crc.Update(buffer->Data(), buffer->Size);
  return crc.Value();
}
