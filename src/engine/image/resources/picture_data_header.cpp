/*
 * Writes and reads the length-prefixed UTF-8 class name in front of a stored picture. On reading,
 * it also peeks at the next eight bytes for the PNG signature, then restores the position so the
 * graphic's own reader starts at its data.
 */
#include "engine/image/resources/picture_data_header.h"

#include <cstring>
#include <string>

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

}  // namespace

TPictureDataHeader ReadPictureDataHeader(TStream& stream) {
  TPictureDataHeader header;
  uint8_t length = 0;
  stream.ReadBuffer(&length, 1);
  std::string name(length, '\0');
  if (length > 0) stream.ReadBuffer(name.data(), length);
  header.ClassName = Utf8ToString(name);

  uint8_t peek[sizeof kPngSignature] = {};
  const int64_t at = stream.Position();
  // Read rather than ReadBuffer, so a stream shorter than the signature gives a short count
  // instead of an error.
  const int32_t got = stream.Read(peek, int32_t(sizeof peek));
  stream.SetPosition(at);
  header.PngFollows = got == int32_t(sizeof peek) && std::memcmp(peek, kPngSignature, sizeof peek) == 0;
  return header;
}

void WritePictureDataHeader(TStream& stream, StringView class_name) {
  std::string name = StringToUtf8(class_name);
  // The length has to fit one byte.
  if (name.size() > 255) name.resize(255);
  const uint8_t length = uint8_t(name.size());
  stream.WriteBuffer(&length, 1);
  if (length > 0) stream.WriteBuffer(name.data(), length);
}
