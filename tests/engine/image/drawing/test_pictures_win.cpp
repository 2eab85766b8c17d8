/*
 * Builds the source pictures for the drawing tests. MakePicture creates a blank TPngImage in the
 * layout a TKind names and fills every pixel row, and any alpha plane, from a TByteSource seeded
 * by the caller. For the premultiplied and palette kinds it then rewrites the colours, or the
 * palette and its transparency, so they agree with the mode. The keyed kind comes from the corpus
 * through LoadCorpus instead. RandomBackground makes seeded BGRA bytes to draw over, and KindName
 * labels kinds in test output.
 */
#include "test_pictures_win.h"

#include <fstream>
#include <iterator>
#include <string>

#include "../pixels/pixel_test_support.h"
#include "engine/image/pixels/pixel_tables.h"
#include "rtl/streams.h"

const char* KindName(TKind kind) {
  switch (kind) {
    case TKind::Straight32: return "32-bit straight";
    case TKind::Premultiplied32: return "32-bit premultiplied";
    case TKind::Plane24: return "24-bit with alpha plane";
    case TKind::Opaque24: return "24-bit opaque";
    case TKind::PaletteAlpha: return "palette with alpha";
    case TKind::Grey8: return "grey";
    case TKind::KeyedFile: return "truecolour with key (ftbrn2c08.png)";
  }
  // Reached only for a value outside the enumerators, since every case above returns.
  return "?";
}

// Reads the whole file into memory and decodes it from a memory stream; a missing or empty file
// leaves the image as created, undecoded.
TPngImagePtr LoadCorpus(const char* name) {
  std::ifstream file(std::string(RD_PNG_CORPUS) + "/" + name, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  TMemoryStream stream;
  stream.Write(bytes.data(), int32_t(bytes.size()));
  stream.SetPosition(0);
  TPngImagePtr image(CreateObject<TPngImage>());
  if (!bytes.empty()) image->LoadFromStream(stream);
  return image;
}

TPngImagePtr MakePicture(TKind kind, int32_t width, int32_t height, uint32_t seed) {
  // The keyed kind ignores width, height and seed: its size and pixels are those of the corpus
  // file.
  if (kind == TKind::KeyedFile) return LoadCorpus("pngsuite/ftbrn2c08.png");
  TByteSource random(seed);
  TPngImagePtr image(CreateObject<TPngImage>());
  switch (kind) {
    case TKind::Straight32:
    // Both 32-bit kinds start from the same blank layout, and only the premultiplied one is
    // rewritten below; CreateBlank takes height before width.
    case TKind::Premultiplied32: image->CreateBlank(kPngTrueColorAlpha, 8, true, false, height, width); break;
    case TKind::Plane24: image->CreateBlank(kPngTrueColorAlpha, 8, false, false, height, width); break;
    case TKind::Opaque24: image->CreateBlank(kPngTrueColor, 8, false, false, height, width); break;
    case TKind::PaletteAlpha: image->CreateBlank(kPngIndexed, 8, false, false, height, width); break;
    case TKind::Grey8: image->CreateBlank(kPngGrey, 8, false, false, height, width); break;
    default: break;
  }
  TPngPicture& picture = image->Picture();
  TChunkIHDR& header = *picture.Header();
  // Rows are filled one at a time through PixelLine, up to BytesPerRow, then the separate alpha
  // plane when the layout keeps one.
  for (int32_t y = 0; y < height; ++y) random.Fill(picture.PixelLine(y), header.BytesPerRow());
  if (header.AlphaData) random.Fill(header.AlphaData.Data(), header.AlphaData.Size);
  // The mode is set first, then each of blue, green and red is scaled by its pixel's alpha at
  // offset 3 through the Mul table, indexed by alpha and then channel.
  if (kind == TKind::Premultiplied32) {
    image->SetAlphaMode(TPngAlphaMode::Premultiplied);
    for (int32_t y = 0; y < height; ++y) {
      uint8_t* p = picture.PixelLine(y);
      for (int32_t x = 0; x < width; ++x, p += 4)
        for (int c = 0; c < 3; ++c) p[c] = Mul[p[3]][p[c]];
    }
  }
  // After random palette colours, SetPaletteColors makes the header's derived colours follow the
  // new entries. The tRNS chunk is looked up only after SetAllAlpha(255), and its result is
  // dereferenced unchecked; all 256 entries then get random alphas, and SingleColor is cleared so
  // each index carries its own alpha.
  if (kind == TKind::PaletteAlpha) {
    TChunkPLTE& plte = *picture.Chunks().Find<TChunkPLTE>();
    for (int i = 0; i < plte.Count; ++i) plte.Entries[i] = {random.Next(), random.Next(), random.Next(), 0};
    header.SetPaletteColors(picture.Chunks(), picture.GammaTable);
    image->SetAllAlpha(255);
    TChunktRNS& trns = *picture.Chunks().Find<TChunktRNS>();
    for (int i = 0; i < 256; ++i) trns.Alpha[i] = random.Next();
    trns.SingleColor = false;
  }
  return image;
}

// Gives 4 bytes per pixel in the BGRA order TTestSurface::Write takes; without alpha, every fourth
// byte from index 3 is forced to 255, so a 2 x 1 background has bytes 3 and 7 set.
std::vector<uint8_t> RandomBackground(int32_t width, int32_t height, bool with_alpha, uint32_t seed) {
  TByteSource random(seed);
  std::vector<uint8_t> bytes(4 * size_t(width) * size_t(height));
  random.Fill(bytes.data(), bytes.size());
  if (!with_alpha)
    for (size_t i = 3; i < bytes.size(); i += 4) bytes[i] = 255;
  return bytes;
}
