// The head of a stored picture: the class name, the PNG signature seen
// after it without being consumed, and data that ends too soon.
#include <gtest/gtest.h>

#include <string>

#include "engine/image/resources/picture_data_header.h"
#include "rtl/exceptions.h"

namespace {

const std::string kSignature = "\x89PNG\r\n\x1A\n";

TPictureDataHeader Read(const std::string& bytes, int64_t* position = nullptr) {
  TResourceStream stream(bytes.data(), int64_t(bytes.size()));
  const TPictureDataHeader header = ReadPictureDataHeader(stream);
  if (position) *position = stream.Position();
  return header;
}

TEST(PictureDataHeader, NameAndWhatFollows) {
  const struct {
    std::string bytes;
    const char16_t* name;
    bool png;
  } table[] = {
      {"\x09TPngImage" + kSignature + "rest", u"TPngImage", true},
      {"\x07TBitmap" + kSignature, u"TBitmap", true},  // a bitmap class carrying PNG data
      {"\x07TBitmapBM", u"TBitmap", false},
      {std::string("\x00", 1) + kSignature, u"", true},
      {"\x09TRdgImage" + kSignature.substr(0, 7), u"TRdgImage", false},  // a short peek is no error
      {"\x04T\xC3\xA9x", u"T\u00E9x", false},
      {"\x02\xFF\xFE", u"\uFFFD\uFFFD", false},  // not UTF-8
  };
  for (const auto& row : table) {
    int64_t position = 0;
    const TPictureDataHeader header = Read(row.bytes, &position);
    EXPECT_EQ(header.ClassName, row.name);
    EXPECT_EQ(header.PngFollows, row.png);
    EXPECT_EQ(position, 1 + int64_t(uint8_t(row.bytes[0]))) << "the signature is looked at, not consumed";
  }
}

TEST(PictureDataHeader, ANameCutShortIsAReadError) {
  EXPECT_THROW(Read("\x09TPng"), EReadError);
  EXPECT_THROW(Read(""), EReadError);
}

TEST(PictureDataHeader, WrittenAsItIsRead) {
  TMemoryStream stream;
  WritePictureDataHeader(stream, u"TRdgImage");
  stream.WriteBuffer(kSignature.data(), int32_t(kSignature.size()));
  stream.SetPosition(0);
  const TPictureDataHeader header = ReadPictureDataHeader(stream);
  EXPECT_EQ(header.ClassName, u"TRdgImage");
  EXPECT_TRUE(header.PngFollows);
}

}  // namespace
