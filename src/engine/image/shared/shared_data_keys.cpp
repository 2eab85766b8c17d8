#include "engine/image/shared/shared_data_keys.h"

#include <algorithm>

#include "engine/image/shared/crc64.h"

TPngHeaderBytes HeaderBytesOf(const TChunkIHDR& header) {
  std::vector<uint8_t> data;
  header.SaveData(data, header);
  TPngHeaderBytes bytes{};
  std::copy_n(data.begin(), std::min(data.size(), bytes.size()), bytes.begin());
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
  const uint8_t present[3] = {uint8_t(bool(header.PixelData)), uint8_t(bool(header.AlphaData)),
                              uint8_t(bool(header.ExtraData))};
  crc.Update(present, sizeof present);
  for (const TPngBuffer* buffer : {&header.PixelData, &header.AlphaData, &header.ExtraData})
    if (*buffer) crc.Update(buffer->Data(), buffer->Size);
  return crc.Value();
}
