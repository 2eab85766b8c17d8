// The portable PNG picture: blank pictures, the options chunk, resizing,
// alpha, pixel access, conversion and save → load round trips.

#include <gtest/gtest.h>

#include <cstdint>

#include <cstring>

#include "engine/image/picture/png_picture.h"
#include "engine/image/png/png_errors.h"

namespace {

// Chunk type code that TextChunks matches against to pick out the tEXt chunks.
const TPngChunkType kText = {'t', 'E', 'X', 't'};

// Rewinds after writing so the caller can read the same stream from its start without seeking.
void Save(const TPngPicture& picture, TMemoryStream& stream) {
  picture.SaveToStream(stream);
  stream.SetPosition(0);
}

// Save followed by load, through a fresh memory stream, so a test sees only what survives the file
// format.
void LoadBack(const TPngPicture& from, TPngPicture& to) {
  TMemoryStream stream;
  Save(from, stream);
  to.LoadFromStream(stream);
}

// Collects the tEXt chunks in chunk-list order, so the index in the result follows the order the
// chunks are written in; the cast relies on the chunk's type code matching its class.
std::vector<const TChunktEXt*> TextChunks(const TPngPicture& picture) {
  std::vector<const TChunktEXt*> texts;
  for (size_t i = 0; i < picture.Chunks().Count(); ++i)
    if (picture.Chunks().Item(i).Type() == kText) texts.push_back(static_cast<TChunktEXt*>(&picture.Chunks().Item(i)));
  return texts;
}

// A picture whose pixel (x, y) has a colour made of its position.
void Paint(TPngPicture& picture) {
  // The low byte gets x*10, the next byte y*10, the third 0x40 and the top byte 0xFF; the
  // round-trip picture is 11 by 6, so x*10 reaches at most 100 and y*10 at most 50, and each fits
  // its byte.
  for (int32_t y = 0; y < picture.Height(); ++y)
    for (int32_t x = 0; x < picture.Width(); ++x)
      picture.SetPixel(x, y, uint32_t(x * 10) | uint32_t(y * 10) << 8 | 0x40u << 16 | 0xFFu << 24);
}

// The raw sample of a 1-, 4- or 8-bit layout.
uint32_t Sample(const TPngPicture& picture, int32_t x, int32_t y) {
  // Reads the packed sample straight from the row bytes, bypassing GetPixel, so tests can compare
  // the stored index or level itself.
  const uint8_t* row = picture.PixelLine(y);
  switch (picture.Header()->LayoutBits()) {
    // 1-bit samples pack the leftmost pixel into the high bit: x = 3 reads byte 0 shifted right by
    // 4.
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    // 4-bit samples put even x in the high nibble and odd x in the low one.
    case 4: return (row[x / 2] >> (x % 2 ? 0 : 4)) & 15;
    default: return row[x];
  }
}

// Each case starts from the same non-default options, so the check shows both which lines change a
// field and which leave it alone.
TEST(PngSkinOptions, ReadsEachLineByItsRules) {
  struct TCase {
    const char16_t* Text;
    TPngSkinOptions Expected;
  };
  // The AlphaBlendValue=300 case expects 44, which is 300 with only its low byte kept; keys match
  // regardless of case (alphablendvalue=7), unknown keys and empty values are skipped, and \r\n
  // and \n line ends both split lines.
  const TPngSkinOptions start{200, true, psfSmooth};
  const TCase cases[] = {
      {u"AlphaBlendValue=300", {44, true, psfSmooth}},
      {u"SmoothFilter=5", {200, true, psfDefault}},
      {u"SmoothFilter=1", {200, true, psfFastSmooth}},
      {u"GrayMode=abc", {200, true, psfSmooth}},
      {u"GrayMode=0\r\nalphablendvalue=7", {7, false, psfSmooth}},
      {u"Author=me\nGrayMode=2", {200, true, psfSmooth}},
      {u"AlphaBlendValue=", {200, true, psfSmooth}},
      {u"", {200, true, psfSmooth}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Text));
    TPngSkinOptions options = start;
    ReadSkinOptions(c.Text, options);
    EXPECT_EQ(options.AlphaBlendValue, c.Expected.AlphaBlendValue);
    EXPECT_EQ(options.GrayMode, c.Expected.GrayMode);
    EXPECT_EQ(options.SmoothFilter, c.Expected.SmoothFilter);
  }
  // Starting from the defaults instead shows that an unreadable GrayMode value does not switch
  // gray mode on.
  TPngSkinOptions off;
  ReadSkinOptions(u"GrayMode=abc", off);
  EXPECT_FALSE(off.GrayMode);
}

// The defaults are AlphaBlendValue 255, GrayMode off and psfDefault; only fields away from them
// are written, and psfSmooth is written as 2.
TEST(PngSkinOptions, WritesOnlyOptionsAwayFromTheirDefaults) {
  struct TCase {
    const char16_t* Text;
    TPngSkinOptions Options;
    const char16_t* Expected;
  };
  // Foreign lines such as Author are kept in place; an option line already in the text is
  // rewritten where it stands or dropped at its default, missing ones are appended, and the last
  // line gains a \r\n.
  const TCase cases[] = {
      {u"", {}, u""},
      {u"", {128, false, psfDefault}, u"AlphaBlendValue=128\r\n"},
      {u"", {255, true, psfSmooth}, u"GrayMode=1\r\nSmoothFilter=2\r\n"},
      {u"Author=me\r\nAlphaBlendValue=3\r\n", {}, u"Author=me\r\n"},
      {u"GrayMode=1\r\nAuthor=me", {9, true, psfDefault}, u"GrayMode=1\r\nAuthor=me\r\nAlphaBlendValue=9\r\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Text));
    EXPECT_EQ(WriteSkinOptions(c.Text, c.Options), String(c.Expected));
  }
}

TEST(PngPicture, SavesTheOptionsChunkOnlyWhenNeededAndLeavesOtherTextAlone) {
  TPngPicture picture;
  // A blank picture has no tEXt chunk, and saving it at default options adds none.
  picture.CreateBlank(kPngTrueColorAlpha, 8, false, 3, 4);
  EXPECT_TRUE(TextChunks(picture).empty());
  TPngPicture back;
  LoadBack(picture, back);
  EXPECT_TRUE(TextChunks(back).empty()) << "defaults write no options";

  picture.SetTextChunk(u"Comment", u"made by hand", false);
  picture.Options.AlphaBlendValue = 128;
  LoadBack(picture, back);
  std::vector<const TChunktEXt*> texts = TextChunks(back);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]->Keyword(), u"Comment");
  EXPECT_EQ(texts[0]->Text(), u"made by hand");
  // The options chunk is keyed RDPNG and comes after the user's comment in the saved chunk order.
  EXPECT_EQ(texts[1]->Keyword(), u"RDPNG");
  EXPECT_EQ(texts[1]->Text(), u"AlphaBlendValue=128\r\n");
  EXPECT_EQ(back.Options.AlphaBlendValue, 128);

  // Back at the defaults, the options chunk goes and the comment stays.
  back.Options = {};
  // Saving a picture whose options went back to the defaults removes the RDPNG chunk but not the
  // Comment chunk.
  TPngPicture again;
  LoadBack(back, again);
  texts = TextChunks(again);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->Keyword(), u"Comment");
  // 255 is the AlphaBlendValue default, so the reloaded picture reads it even with no options
  // chunk.
  EXPECT_EQ(again.Options.AlphaBlendValue, 255);
}

TEST(PngPicture, ReadsAnOptionsChunkWhateverTheKeywordCase) {
  TPngPicture picture;
  picture.CreateBlank(kPngTrueColor, 8, false, 2, 2);
  // Lower-case keyword and out-of-range values, to show that loading matches the keyword
  // regardless of case and applies the same line rules as ReadSkinOptions.
  picture.SetTextChunk(u"rdpng", u"AlphaBlendValue=300\r\nSmoothFilter=5\r\nGrayMode=abc\r\nOther=1\r\n", false);
  // Written by the codec as it is (a save of the picture would sync the chunk to its options).
  TMemoryStream file;
  // WritePng writes the chunk list unchanged, unlike SaveToStream, which first brings the options
  // chunk in line with Options.
  WritePng(file, picture.Chunks(), {});
  file.SetPosition(0);
  TPngPicture back;
  back.LoadFromStream(file);
  // 300 keeps its low byte, 44; SmoothFilter=5 falls back to psfDefault; GrayMode=abc leaves the
  // default off.
  EXPECT_EQ(back.Options.AlphaBlendValue, 44);
  EXPECT_EQ(back.Options.SmoothFilter, psfDefault);
  EXPECT_FALSE(back.Options.GrayMode);
  // Saving again rewrites that chunk only: the options at their values, the other line kept.
  LoadBack(back, picture);
  std::vector<const TChunktEXt*> texts = TextChunks(picture);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->Keyword(), u"RDPNG");
  EXPECT_EQ(texts[0]->Text(), u"AlphaBlendValue=44\r\nOther=1\r\n");
}

TEST(PngPicture, SetTextChunkKeepsAForeignChunkUnlessAskedToReplaceIt) {
  TPngPicture picture;
  picture.CreateBlank(kPngTrueColor, 8, false, 2, 2);
  picture.SetTextChunk(u"Comment", u"hello", false);
  // With replace set, an empty text or one with no option line leaves the existing Comment chunk
  // first in the list.
  picture.SetTextChunk(u"RDPNG", u"", true);
  EXPECT_EQ(TextChunks(picture)[0]->Keyword(), u"Comment");
  picture.SetTextChunk(u"RDPNG", u"hello", true);
  EXPECT_EQ(TextChunks(picture)[0]->Keyword(), u"Comment");
  // A text that holds an option line does replace it, leaving RDPNG as the only tEXt chunk.
  picture.SetTextChunk(u"RDPNG", u"GrayMode=1", true);
  EXPECT_EQ(TextChunks(picture)[0]->Keyword(), u"RDPNG");
  EXPECT_EQ(TextChunks(picture)[0]->Text(), u"GrayMode=1");
  EXPECT_EQ(TextChunks(picture).size(), 1u);
}

// CreateBlank takes height before width, so (5, 7) makes a picture 7 wide and 5 high.
TEST(PngPicture, CreateBlankAcceptsEveryPngPairAndTheDeviceType) {
  struct TCase {
    uint8_t Type, Depth;
    bool Want32;
    int LayoutBits;
    bool AlphaPlane;
    int Palette;  // PLTE entries, 0 for none
  };
  // Layout widths in bits: 2-bit grey and indexed are held as 4-bit, 16-bit samples as 8-bit,
  // colour with alpha as 24 bits plus a separate alpha plane unless Want32 asks for 32 bits.
  const TCase accepted[] = {
      {0, 1, false, 1, false, 2},    {0, 2, false, 4, false, 4},   {0, 4, false, 4, false, 16},
      {0, 8, false, 8, false, 256},  {0, 16, false, 8, false, 256}, {2, 8, false, 24, false, 0},
      {2, 16, false, 24, false, 0},  {3, 1, false, 1, false, 2},   {3, 2, false, 4, false, 4},
      {3, 4, false, 4, false, 16},   {3, 8, false, 8, false, 256}, {4, 8, false, 8, true, 256},
      {4, 16, false, 8, true, 256},  {6, 8, false, 24, true, 0},   {6, 8, true, 32, false, 0},
      {6, 16, true, 32, false, 0},   {240, 1, false, 32, false, 0},
      // Grey and truecolour with alpha below 8 bits are kept in their 8-bit form.
      {4, 1, false, 8, true, 256},   {4, 2, false, 8, true, 256},  {4, 4, false, 8, true, 256},
      {6, 1, false, 24, true, 0},    {6, 2, true, 32, false, 0},   {6, 4, false, 24, true, 0},
  };
  for (const TCase& c : accepted) {
    SCOPED_TRACE(testing::Message() << int(c.Type) << "/" << int(c.Depth));
    TPngPicture picture;
    picture.CreateBlank(c.Type, c.Depth, c.Want32, 5, 7);
    const TChunkIHDR* header = picture.Header();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(picture.Width(), 7);
    EXPECT_EQ(picture.Height(), 5);
    EXPECT_EQ(header->LayoutBits(), c.LayoutBits);
    // Rows are padded to whole 4-byte words: 24 bits times 7 pixels is 168, plus 31 gives 199,
    // divided by 32 gives 6 words, or 24 bytes.
    EXPECT_EQ(picture.BytesPerRow(), size_t((c.LayoutBits * 7 + 31) / 32 * 4));
    EXPECT_EQ(bool(header->AlphaData), c.AlphaPlane);
    const TChunkPLTE* plte = picture.Chunks().Find<TChunkPLTE>();
    EXPECT_EQ(plte ? plte->Count : 0, c.Palette);
    EXPECT_NE(picture.Chunks().Find<TChunkIDAT>(), nullptr);
    EXPECT_NE(picture.Chunks().Find<TChunkIEND>(), nullptr);
    // Type 240 is the device type: it reports 8 bits and a 32-bit layout but has no pixel buffer
    // of its own.
    if (c.Type == 240) {
      EXPECT_EQ(header->BitDepth, 8);
      EXPECT_FALSE(header->PixelData);  // made by the device side
      continue;
    }
    // A blank picture has every pixel and alpha byte zeroed.
    for (size_t i = 0; i < header->PixelData.Size; ++i) ASSERT_EQ(header->PixelData.Data()[i], 0);
    for (size_t i = 0; i < header->AlphaData.Size; ++i) ASSERT_EQ(header->AlphaData.Data()[i], 0);
    // For alpha types below 8 bits the header itself is raised to 8, and the result must still
    // save as a file that loads.
    if (c.Type == 4 || c.Type == 6) {
      EXPECT_EQ(header->BitDepth, c.Depth < 8 ? 8 : c.Depth);
      TMemoryStream file;
      Save(picture, file);
      file.SetPosition(0);
      TPngPicture back;
      EXPECT_NO_THROW(back.LoadFromStream(file)) << "saved as a PNG file";
      EXPECT_EQ(back.Width(), 7);
    }
  }
  // Pairs PNG forbids (such as indexed at 16 bits or truecolour below 8) and unknown colour types
  // such as 1 and 5.
  const std::pair<uint8_t, uint8_t> refused[] = {{3, 16}, {2, 1}, {2, 2}, {2, 4}, {4, 3},
                                                 {6, 32}, {1, 8}, {5, 8}, {0, 3}, {0, 32}};
  for (auto [type, depth] : refused) {
    SCOPED_TRACE(testing::Message() << int(type) << "/" << int(depth));
    TPngPicture picture;
    picture.CreateBlank(kPngTrueColor, 8, false, 2, 2);
    // Each refusal throws before touching the earlier 2 by 2 picture, so its width is still 2.
    EXPECT_THROW(picture.CreateBlank(type, depth, false, 5, 7), EPngInvalidColorType);
    EXPECT_EQ(picture.Width(), 2) << "a refused request leaves the picture as it was";
  }
  TPngPicture picture;
  // A height of 65536 and a negative width are both rejected as sizes.
  EXPECT_THROW(picture.CreateBlank(kPngTrueColor, 8, false, 65536, 1), EPngInvalidSize);
  EXPECT_THROW(picture.CreateBlank(kPngTrueColor, 8, false, 1, -1), EPngInvalidSize);
}

// Covers 24-bit, 24-bit plus alpha plane, 32-bit, 8-bit grey, and 4- and 1-bit indexed, against
// windows inside, larger than, partly outside and far outside the old 20 by 20 picture.
TEST(PngPicture, ResizeExShowsTheOldPicturesWindow) {
  struct TCase {
    uint8_t Type, Depth;
    bool Want32;
  };
  const TCase layouts[] = {{2, 8, false}, {6, 8, false}, {6, 8, true}, {0, 8, false}, {3, 4, false}, {3, 1, false}};
  struct TWindow {
    int32_t Width, Height, Top, Left;
  };
  // The last ones: origins at the ends of the coordinate range, whose
  // negation does not fit 32 bits.
  const TWindow windows[] = {{10, 10, 5, 5},          {30, 25, 0, 0},         {8, 6, -3, 15},
                             {20, 20, 0, 0},          {6, 5, INT32_MIN, 2},   {6, 5, 3, INT32_MIN},
                             {6, 5, INT32_MAX, 0},    {6, 5, 0, INT32_MAX}};
  for (const TCase& c : layouts) {
    for (const TWindow& w : windows) {
      SCOPED_TRACE(testing::Message() << int(c.Type) << "/" << int(c.Depth) << "/" << c.Want32 << " window "
                                      << w.Width << "x" << w.Height << "+" << w.Left << "+" << w.Top);
      TPngPicture old;
      old.CreateBlank(c.Type, c.Depth, c.Want32, 20, 20);
      // Every sample is ORed onto the zeroed blank, using a pattern that differs between
      // neighbours so a shifted copy would be caught.
      const int bits = old.Header()->LayoutBits();
      // Every pixel and alpha value made of its position.
      for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 20; ++x) {
          uint8_t* row = old.PixelLine(y);
          if (bits == 1) row[x / 8] = uint8_t(row[x / 8] | (((x + y) & 1) << (7 - x % 8)));
          else if (bits == 4) row[x / 2] = uint8_t(row[x / 2] | (((x + y) & 15) << (x % 2 ? 0 : 4)));
          else
            for (int b = 0; b < bits / 8; ++b) row[x * bits / 8 + b] = uint8_t(x * 7 + y * 3 + b + 1);
          if (uint8_t* alpha = old.AlphaLine(y)) alpha[x] = uint8_t(x + 20 * y);
        }
      }
      TPngPicture resized;
      resized.Assign(old);
      // Arguments are the new width, height, top and left of the window into the old picture; new
      // pixel (x, y) shows old pixel (x + Left, y + Top), and the last argument is what the alpha
      // plane gets outside the old picture.
      resized.ResizeEx(w.Width, w.Height, w.Top, w.Left, 255);
      ASSERT_EQ(resized.Width(), w.Width);
      ASSERT_EQ(resized.Height(), w.Height);
      for (int32_t y = 0; y < w.Height; ++y) {
        for (int32_t x = 0; x < w.Width; ++x) {
          // Summed in 64 bits because INT32_MIN and INT32_MAX offsets would overflow int32_t; e.g.
          // Left = INT32_MAX with x = 3 is far outside, not a wrapped negative.
          const int64_t left = int64_t(x) + w.Left, top = int64_t(y) + w.Top;
          const bool inside = left >= 0 && top >= 0 && left < 20 && top < 20;
          const int32_t ox = inside ? int32_t(left) : 0, oy = inside ? int32_t(top) : 0;
          if (bits >= 24) {
            // Outside the old picture colours are zero, except that a 32-bit pixel keeps a full
            // 0xFF alpha byte.
            const uint32_t want = inside ? old.GetPixel(ox, oy) : (bits == 32 ? 0xFF000000u : 0u);
            ASSERT_EQ(resized.GetPixel(x, y), want) << x << "," << y;
          } else {
            ASSERT_EQ(Sample(resized, x, y), inside ? Sample(old, ox, oy) : 0u) << x << "," << y;
          }
          if (const uint8_t* alpha = resized.AlphaLine(y)) {
            // A separate alpha plane copies the old alpha inside and holds 255 outside.
            ASSERT_EQ(alpha[x], inside ? old.AlphaLine(oy)[ox] : 255) << x << "," << y;
          }
        }
      }
    }
  }
}

TEST(PngPicture, ResizeExEdgeSizes) {
  TPngPicture picture;
  picture.CreateBlank(kPngTrueColor, 8, false, 20, 20);
  // A negative width or height throws and leaves the picture unresized.
  EXPECT_THROW(picture.ResizeEx(-1, 5, 0, 0, 255), EPNGInvalidNewSize);
  EXPECT_THROW(picture.ResizeEx(5, -1, 0, 0, 255), EPNGInvalidNewSize);
  EXPECT_EQ(picture.Width(), 20);
  // A zero width empties the picture entirely, so the height reads 0 as well, not 7.
  picture.ResizeEx(0, 7, 0, 0, 255);
  EXPECT_EQ(picture.Width(), 0);
  EXPECT_EQ(picture.Height(), 0);
  EXPECT_TRUE(picture.Empty());
  picture.ResizeEx(3, 2, 0, 0, 255);
  // Resizing an empty picture back up gives zeroed pixels.
  EXPECT_EQ(picture.GetPixel(2, 1), 0u);
}

// SetAllAlpha moves grey to grey with alpha and truecolour to truecolour with alpha, while indexed
// stays indexed with a tRNS chunk.
TEST(PngPicture, SetAllAlphaPerColourType) {
  struct TCase {
    uint8_t Type, Depth;
    bool Want32;
    uint8_t TypeAfter;
  };
  const TCase cases[] = {{0, 8, false, 4}, {0, 1, false, 4}, {0, 4, false, 4}, {2, 8, false, 6}, {2, 16, false, 6},
                         {3, 4, false, 3}, {4, 8, false, 4}, {6, 8, false, 6}, {6, 8, true, 6}, {6, 16, true, 6}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Type) << "/" << int(c.Depth) << "/" << c.Want32);
    TPngPicture picture;
    picture.CreateBlank(c.Type, c.Depth, c.Want32, 3, 5);
    // A blank grey picture is all zero, so one white pixel makes the unchanged-colour check mean
    // something.
    if (c.Type == 0) picture.SetPixel(1, 1, 0xFFFFFF);
    const uint32_t before = picture.GetPixel(1, 1) & 0xFFFFFF;
    ASSERT_TRUE(picture.SetAllAlpha(77));
    EXPECT_EQ(picture.Header()->ColorType, c.TypeAfter);
    // Mode 2 is what this test expects once every pixel has an alpha value, whatever the colour
    // type.
    EXPECT_EQ(picture.TransparencyMode(), 2);
    EXPECT_EQ(picture.GetPixel(1, 1) & 0xFFFFFF, before) << "colours stay";
    TPngPicture back;
    LoadBack(picture, back);
    back.ConvertTrueColorTo32Bit();
    // After reload, indexed alpha lives in tRNS entry 0, the index every blank pixel holds; other
    // types carry it per pixel, in the top byte for 32-bit or in the alpha plane.
    if (c.Type == 3) {
      const TChunktRNS* trns = back.Chunks().Find<TChunktRNS>();
      ASSERT_NE(trns, nullptr);
      EXPECT_EQ(trns->Alpha[0], 77);
    } else if (back.Is32Bit()) {
      for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(back.GetPixel(x, 2) >> 24, 77u);
    } else {
      for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(back.AlphaLine(2)[x], 77);
    }
  }
}

TEST(PngPicture, PixelsReadAndWrittenPerColourType) {
  struct TCase {
    uint8_t Type, Depth;
    bool Want32;
    uint32_t Written, Read;
  };
  // Values have red in the low byte. Read-backs show: a 24-bit layout drops the written top byte;
  // in 32-bit a zero top byte reads back opaque; 1-bit grey turns 0xF0 white; 4-bit grey 0x10
  // becomes level 1, read back as 0x11; 8-bit grey with alpha keeps only the low byte as its
  // level.
  const TCase cases[] = {
      {2, 8, false, 0x00336699, 0x00336699},  {6, 8, false, 0x80336699, 0x00336699},
      {6, 8, true, 0x00336699, 0xFF336699},   {6, 8, true, 0x40336699, 0x40336699},
      {0, 8, false, 0x00808080, 0x00808080},  {0, 1, false, 0x00F0F0F0, 0x00FFFFFF},
      {0, 4, false, 0x00101010, 0x00111111},  {4, 8, false, 0x00123456, 0x00565656},
      {3, 1, false, 0x00FFFFFF, 0x00000000},  // a blank palette is all black
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Type) << "/" << int(c.Depth) << "/" << c.Want32);
    TPngPicture picture;
    picture.CreateBlank(c.Type, c.Depth, c.Want32, 4, 9);
    // Pixel (7, 3) is the last column of the last row of this 9 by 4 picture.
    picture.SetPixel(7, 3, c.Written);
    EXPECT_EQ(picture.GetPixel(7, 3), c.Read);
    EXPECT_EQ(picture.GetPixel(6, 3) & 0xFFFFFF, 0u) << "the neighbour is untouched";
    // Writes just outside the picture on either side are ignored, and reads there return 0; row 4
    // is one past the last row.
    picture.SetPixel(9, 0, c.Written);
    picture.SetPixel(-1, 0, c.Written);
    EXPECT_EQ(picture.GetPixel(9, 0), 0u);
    EXPECT_EQ(picture.GetPixel(0, 4), 0u);
  }
  // Indexed pictures store the nearest palette entry.
  TPngPicture indexed;
  // For indexed pictures, SetPixel stores the index of the nearest palette colour and GetPixel
  // returns that entry's colour.
  indexed.CreateBlank(kPngIndexed, 8, false, 1, 2);
  TChunkPLTE* plte = indexed.Chunks().Find<TChunkPLTE>();
  // Entries are stored blue, green, red; SetPaletteColors must then rebuild the colour table or
  // SetPixel and GetPixel would still see the blank palette.
  plte->Entries[5] = {200, 10, 10, 0};  // blue, green, red
  plte->Entries[9] = {10, 10, 200, 0};
  indexed.Header()->SetPaletteColors(indexed.Chunks(), indexed.GammaTable);
  // 0xF0 in the low byte is red; entry 9 (red 200) is nearest, and reading back gives its red 200
  // as 0xC8 in the low byte.
  indexed.SetPixel(1, 0, 0x0000F0);  // reddish
  EXPECT_EQ(indexed.PixelLine(0)[1], 9);
  EXPECT_EQ(indexed.GetPixel(1, 0), 0x0A0AC8u);
}

TEST(PngPicture, ConvertTrueColorTo32BitKeepsColoursAndAlpha) {
  TPngPicture plain;
  plain.CreateBlank(kPngTrueColor, 8, false, 2, 3);
  plain.SetPixel(2, 1, 0x123456);
  // A plain truecolour picture becomes colour type 6 with every alpha byte 0xFF, and is marked
  // premultiplied, which fully opaque colours satisfy unchanged.
  ASSERT_TRUE(plain.ConvertTrueColorTo32Bit());
  EXPECT_EQ(plain.Header()->ColorType, kPngTrueColorAlpha);
  EXPECT_TRUE(plain.Is32Bit());
  EXPECT_EQ(plain.GetPixel(2, 1), 0xFF123456u);
  EXPECT_EQ(plain.AlphaMode, TPngAlphaMode::Premultiplied);

  TPngPicture alpha;
  alpha.CreateBlank(kPngTrueColorAlpha, 8, false, 2, 3);
  alpha.SetPixel(0, 0, 0x808080);
  alpha.AlphaLine(0)[0] = 64;
  ASSERT_TRUE(alpha.ConvertTrueColorTo32Bit());
  // With an existing alpha plane the 64 moves into the top byte (0x40) and the colour bytes are
  // not scaled, so the mode is straight.
  EXPECT_EQ(alpha.GetPixel(0, 0), 0x40808080u) << "straight: colours not multiplied";
  EXPECT_EQ(alpha.AlphaMode, TPngAlphaMode::Straight);
  EXPECT_TRUE(alpha.ConvertTrueColorTo32Bit()) << "already 32-bit";

  TPngPicture grey, none;
  grey.CreateBlank(kPngGrey, 8, false, 2, 2);
  // Only truecolour types convert; grey returns false, as does a picture with no header.
  EXPECT_FALSE(grey.ConvertTrueColorTo32Bit()) << "left to the device side";
  EXPECT_FALSE(none.ConvertTrueColorTo32Bit());
}

TEST(PngPicture, TransparencyModeByTypeAndChunk) {
  TPngPicture picture;
  EXPECT_EQ(picture.TransparencyMode(), 0);
  // Only the two alpha colour types report mode 2 from their type alone; a device picture reports
  // 0 until AlphaMode is set.
  const std::pair<uint8_t, int> plain[] = {{0, 0}, {2, 0}, {3, 0}, {4, 2}, {6, 2}, {240, 0}};
  for (auto [type, mode] : plain) {
    picture.CreateBlank(type, 8, false, 1, 1);
    EXPECT_EQ(picture.TransparencyMode(), mode) << int(type);
  }
  picture.CreateBlank(kPngDeviceBitmap, 8, false, 1, 1);
  picture.AlphaMode = TPngAlphaMode::Premultiplied;
  EXPECT_EQ(picture.TransparencyMode(), 2);
}

TEST(PngPicture, SaveLoadRoundTripsAndEquals) {
  const std::tuple<uint8_t, uint8_t, bool> cases[] = {{0, 1, false}, {0, 16, false}, {2, 8, false}, {3, 4, false},
                                                      {4, 8, false}, {6, 8, false},  {6, 8, true},  {6, 16, false}};
  for (auto [type, depth, want32] : cases) {
    SCOPED_TRACE(testing::Message() << int(type) << "/" << int(depth) << "/" << want32);
    TPngPicture picture;
    picture.CreateBlank(type, depth, want32, 6, 11);
    Paint(picture);
    if (uint8_t* alpha = picture.AlphaLine(2)) alpha[3] = 99;
    // Non-default options and interlacing force an options chunk and an interlaced IDAT, so the
    // round trip checks both paths.
    picture.Options = {10, true, psfFastSmooth};
    picture.InterlaceMethod = 1;
    TPngPicture back;
    LoadBack(picture, back);
    // The load yields the file's own layout, so a 32-bit original is compared only after the same
    // conversion.
    if (want32) back.ConvertTrueColorTo32Bit();
    EXPECT_TRUE(back.Equals(picture));
    EXPECT_EQ(back.Header()->InterlaceMethod, 1);
    TPngPicture copy;
    copy.Assign(back);
    EXPECT_TRUE(copy.Equals(back));
    // Flipping one bit of the copy's first pixel byte must make Equals fail, showing it compares
    // pixel data, not just the header.
    copy.PixelLine(0)[0] ^= 0x80;
    EXPECT_FALSE(copy.Equals(back));
  }
}

TEST(PngPicture, AFailedLoadLeavesThePictureAsItWas) {
  TPngPicture picture;
  picture.CreateBlank(kPngTrueColor, 8, false, 2, 3);
  picture.SetPixel(1, 1, 0x112233);
  picture.Options.AlphaBlendValue = 9;
  TMemoryStream good;
  Save(picture, good);
  TMemoryStream bad;
  // The first half of a valid file, so reading fails partway through the chunks rather than at the
  // signature.
  bad.WriteBuffer(good.Memory(), good.Size() / 2);
  bad.SetPosition(0);
  // The throw must leave size, pixels and options as they were, so a load does not touch the
  // picture's state until it succeeds.
  EXPECT_THROW(picture.LoadFromStream(bad), EPngError);
  EXPECT_EQ(picture.Width(), 3);
  EXPECT_EQ(picture.GetPixel(1, 1), 0x112233u);
  EXPECT_EQ(picture.Options.AlphaBlendValue, 9);
}

}  // namespace
