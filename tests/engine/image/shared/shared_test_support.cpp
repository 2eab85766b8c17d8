/*
 * Builds PNG files in memory by drawing a blank picture and saving it, loads pictures back from
 * such bytes, reads files from the corpus directory, and sends the image debug output into a list
 * while a TDebugLines lives. MakePngFile and LoadPicture work as a pair: the first returns the
 * bytes a memory stream holds after SaveToStream, and the second writes them into a fresh stream,
 * rewinds it and hands it to LoadFromStream.
 */
#include "shared_test_support.h"

#include <fstream>
#include <iterator>
#include <string>

std::vector<uint8_t> MakePngFile(int32_t width, int32_t height, uint32_t seed, uint8_t color_type, uint8_t bit_depth,
                                 bool interlaced) {
  TPngPicture picture;
  picture.ShareAllowed = false;
  picture.CreateBlank(color_type, bit_depth, false, height, width);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      picture.SetPixel(x, y, (uint32_t(x) * 37 + uint32_t(y) * 11 + seed * 101) * 2654435761u);
  if (uint8_t* alpha = picture.AlphaLine(0))
    for (int32_t i = 0; i < width * height; ++i) alpha[i] = uint8_t(i * 7 + seed);
  picture.InterlaceMethod = interlaced ? 1 : 0;
  TMemoryStream stream;
  picture.SaveToStream(stream);
  const auto* bytes = static_cast<const uint8_t*>(stream.Memory());
  return std::vector<uint8_t>(bytes, bytes + stream.Size());
}

void LoadPicture(TPngPicture& picture, const std::vector<uint8_t>& file) {
  TMemoryStream stream;
  stream.Write(file.data(), int32_t(file.size()));
  // After Write the position is at the end, so without the rewind LoadFromStream would start past
  // the data.
  stream.SetPosition(0);
  picture.LoadFromStream(stream);
}

std::vector<uint8_t> ReadCorpusFile(const char* relative_path) {
  std::ifstream in(std::string(RD_PNG_CORPUS) + "/" + relative_path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<String>& TDebugLines::Lines() {
  // A function-local static, so the capture-less lambda in the constructor can reach it and every
  // TDebugLines shares one list.
  static std::vector<String> lines;
  return lines;
}

TDebugLines::TDebugLines() {
  Lines().clear();
  // The previous output is kept so the destructor can put it back, which lets the recorder be
  // scoped to one test.
  previous_ = SetImageDebugOutput([](const String& line) { Lines().push_back(line); });
}

TDebugLines::~TDebugLines() { SetImageDebugOutput(previous_); }
