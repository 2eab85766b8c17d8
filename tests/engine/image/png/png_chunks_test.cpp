// Chunk objects, the layout description and the gamma tables.

#include <gtest/gtest.h>

#include "engine/image/png/png_errors.h"
#include "engine/image/png/png_gamma.h"
#include "engine/image/png/png_io.h"
#include "png_test_support.h"

namespace {

using namespace png_test;

// Add refuses critical chunk types with EPngInvalidChunk while the list is not building. That
// covers the header, IDAT and an unknown critical type. The ancillary tEXt is accepted at once.
// After SetBuilding(true), Insert can put a header at index 0, which is the only place Header()
// reports it.
TEST(PngChunks, CriticalChunksAreAddedOnlyWhileBuilding) {
  TPNGList list;
  EXPECT_THROW(list.Add(std::make_unique<TChunkIHDR>()), EPngInvalidChunk);
  EXPECT_THROW(list.Add(CreateChunk({'I', 'D', 'A', 'T'})), EPngInvalidChunk);
  EXPECT_THROW(list.Add(CreateChunk({'A', 'B', 'C', 'D'})), EPngInvalidChunk);
  list.Add(CreateChunk({'t', 'E', 'X', 't'}));
  list.SetBuilding(true);
  list.Insert(0, std::make_unique<TChunkIHDR>());
  list.SetBuilding(false);
  ASSERT_EQ(list.Count(), 2u);
  EXPECT_NE(list.Header(), nullptr);
  EXPECT_NE(list.Find<TChunktEXt>(), nullptr);
}

// Header() follows whatever TChunkIHDR sits at index 0. Find<T> is checked after adds, inserts,
// deletes, moves, self-move and Clear, so any cached position has to be kept in step with each
// change.
TEST(PngChunks, TheHeaderAndChunksAreFoundAfterEveryChange) {
  TPNGList list;
  list.SetBuilding(true);
  list.Add(std::make_unique<TChunk>(TChunktRNS::kType));  // a raw chunk of a known type
  list.Add(CreateChunk({'z', 'T', 'X', 't'}));
  EXPECT_EQ(list.Header(), nullptr);
  // The raw TChunk carries the tRNS type code but is not found, so Find goes by the chunk's class,
  // not by its type code.
  EXPECT_EQ(list.Find<TChunktRNS>(), nullptr);
  EXPECT_EQ(list.Find<TChunktEXt>(), &list.Item(1));  // a subclass of another type
  TChunk& trns = list.Add(CreateChunk(TChunktRNS::kType));
  EXPECT_EQ(list.Find<TChunktRNS>(), &trns);
  TChunk& header = list.Insert(0, std::make_unique<TChunkIHDR>());
  EXPECT_EQ(list.Header(), &header);
  // An IHDR inserted at index 1 sits after the first one and leaves Header() pointing at the chunk
  // at index 0.
  list.Insert(1, std::make_unique<TChunkIHDR>());  // not first: not the header
  EXPECT_EQ(list.Header(), &header);
  // Moving hands the chunk objects over, so the header's address stays valid in the new list and
  // the old one reports no header.
  TPNGList moved(std::move(list));
  EXPECT_EQ(moved.Header(), &header);
  EXPECT_EQ(list.Header(), nullptr);  // NOLINT: the list moved from is empty
  list = std::move(moved);
  TPNGList& same = list;
  // Move-assigning a list to itself through a reference must leave its chunks and header in place.
  list = std::move(same);
  EXPECT_EQ(list.Header(), &header);
  // Deleting index 0 brings the IHDR inserted at 1 to the front, so Header() is found again rather
  // than staying null.
  list.Delete(0);
  EXPECT_NE(list.Header(), nullptr);  // the second header moved up
  list.Delete(0);
  EXPECT_EQ(list.Header(), nullptr);
  list.Insert(0, std::make_unique<TChunkIHDR>());
  list.Clear();
  EXPECT_EQ(list.Header(), nullptr);
}

// CreateChunk picks a class from the four-letter type. typeid on the dereferenced pointer compares
// the exact dynamic type, so sRGB, which has no class here, must come back as a plain TChunk and
// not as any subclass.
TEST(PngChunks, KnownTypesMakeTheirClasses) {
  EXPECT_NE(dynamic_cast<TChunkzTXt*>(CreateChunk({'z', 'T', 'X', 't'}).get()), nullptr);
  EXPECT_NE(dynamic_cast<TChunktIME*>(CreateChunk({'t', 'I', 'M', 'E'}).get()), nullptr);
  EXPECT_NE(dynamic_cast<TChunkpHYs*>(CreateChunk({'p', 'H', 'Y', 's'}).get()), nullptr);
  const auto unknown = CreateChunk({'s', 'R', 'G', 'B'});
  EXPECT_EQ(typeid(*unknown), typeid(TChunk));
}

// One expected layout: colour type and bit depth, whether 32-bit pixels are asked for, the bits
// per pixel the layout must use, and whether a separate alpha plane is kept.
struct TLayoutCase {
  uint8_t ColorType, Depth;
  bool Want32Bit;
  int Bits;
  bool AlphaPlane;
};

TEST(PngChunks, LayoutFollowsTheColourTypeTable) {
  // Depth 2 grey and indexed pictures widen to 4 bits, and 16-bit samples lay out as 8. Types 4
  // and 6 get a separate alpha plane, except type 6 with 32-bit asked, where it needs none. Type 2
  // stays 24 bits even when 32 are asked for.
  const TLayoutCase cases[] = {
      {0, 1, false, 1, false},  {0, 2, false, 4, false},  {0, 4, false, 4, false}, {0, 8, false, 8, false},
      {0, 16, false, 8, false}, {3, 2, false, 4, false},  {3, 8, false, 8, false}, {4, 8, false, 8, true},
      {4, 16, false, 8, true},  {2, 8, false, 24, false}, {2, 16, true, 24, false}, {6, 8, false, 24, true},
      {6, 16, false, 24, true}, {6, 8, true, 32, false},  {6, 16, true, 32, false},
  };
  for (const TLayoutCase& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.ColorType) << "/" << int(c.Depth) << " 32-bit " << c.Want32Bit);
    TChunkIHDR h;
    h.Width = 5;
    h.Height = 3;
    h.ColorType = c.ColorType;
    h.BitDepth = c.Depth;
    h.PrepareLayout(c.Want32Bit);
    EXPECT_EQ(h.LayoutBits(), c.Bits);
    // Rows are padded to a multiple of 4 bytes. At 24 bits, 5 pixels take (120 + 31) / 32 × 4 = 16
    // bytes. At 1 bit they take (5 + 31) / 32 × 4 = 4 bytes.
    EXPECT_EQ(h.BytesPerRow(), size_t((c.Bits * 5 + 31) / 32 * 4));
    EXPECT_EQ(h.PixelData.Size, h.BytesPerRow() * 3);
    EXPECT_EQ(bool(h.AlphaData), c.AlphaPlane);
    // Only depth 16 gets ExtraData, as large as the whole pixel buffer.
    EXPECT_EQ(h.ExtraData.Size, c.Depth == 16 ? h.PixelData.Size : 0u);
    const TPngBitmapInfoHeader info = h.PixelInfo.Header;  // a packed copy: no references into it
    EXPECT_EQ(uint32_t(info.biSize), 40u);
    EXPECT_EQ(int32_t(info.biWidth), 5);
    // A negative height, as the bitmap info header convention uses, marks rows stored top row
    // first.
    EXPECT_EQ(int32_t(info.biHeight), -3);
    EXPECT_EQ(int(info.biPlanes), 1);
    EXPECT_EQ(uint32_t(info.biCompression), 0u);
    EXPECT_EQ(uint32_t(info.biClrUsed), 0u);
  }
}

TEST(PngChunks, GreyPalettesAndGammaTables) {
  uint8_t gamma[256], inverse[256];
  // BuildGammaTables takes the file's gamma scaled by 100000, as a gAMA chunk stores it.
  BuildGammaTables(45455, gamma, inverse);  // 1/2.2: what a display shows already
  for (int i = 0; i < 256; ++i) ASSERT_EQ(gamma[i], i);
  BuildGammaTables(100000, gamma, inverse);  // linear samples: brightened for display
  EXPECT_EQ(gamma[0], 0);
  EXPECT_EQ(gamma[255], 255);
  EXPECT_EQ(gamma[128], 186);   // 255 × (128/255)^(1/2.2)
  EXPECT_EQ(inverse[186], 127);  // and back, within the tables' rounding
  // Going the other way: 255 × (64/255)^2.2 ≈ 12.2, rounded to 12.
  EXPECT_EQ(inverse[64], 12);

  // A 4 × 1 grey picture at depth 2. Its one row is filter byte 0 and a single packed byte.
  TPNGList list = Read(SimpleFile(4, 1, 2, 0, {0, 0x1B}));
  TChunkIHDR& h = *list.Header();
  SetIdentityGamma(gamma);
  h.SetPaletteColors(list, gamma);
  // Depth 2 has four grey levels, spread evenly over 0 to 255 in steps of 255 / 3 = 85.
  const uint8_t levels[4] = {0, 85, 170, 255};
  for (int n = 0; n < 4; ++n) EXPECT_EQ(h.PixelInfo.Colors[n].Red, levels[n]);
  EXPECT_EQ(h.PixelInfo.Colors[4].Red, 0);  // unnamed entries stay 0
  BuildGammaTables(100000, gamma, inverse);
  h.SetPaletteColors(list, gamma);
  // Palette entries pass through the given table, so the brightening gamma changes level 85 into
  // gamma[85].
  EXPECT_EQ(h.PixelInfo.Colors[1].Green, gamma[85]);
}

// One tRNS case: a label, the file, whether one transparent colour is settled, the palette index
// it comes from (-1 when not indexed), and that colour.
struct TTransparencyCase {
  const char* What;
  Bytes File;
  bool SingleColor;
  int Index;
  uint32_t Color;
};

TEST(PngChunks, TransparencySettlesItsSingleColour) {
  const Bytes plte = Chunk("PLTE", {10, 20, 30, 40, 50, 60, 70, 80, 90});
  // A single colour is settled only when exactly one palette entry is fully clear and the rest
  // opaque; a half-clear entry or a second clear one leaves none. Colours have red in the low
  // byte. Entry 1 of the palette is (40, 50, 60) and gives 0x3C3228. RGB (1, 2, 3) gives 0x030201.
  // Grey 5 at depth 4 is scaled ×17 to 0x55. Grey 0x1234 at depth 16 keeps its high byte 0x12.
  const TTransparencyCase cases[] = {
      {"indexed, one entry clear", SimpleFile(1, 1, 8, 3, {0, 0}, {plte, Chunk("tRNS", {255, 0})}), true, 1, 0x3C3228},
      {"indexed, one clear one half", SimpleFile(1, 1, 8, 3, {0, 0}, {plte, Chunk("tRNS", {0, 128})}), false, -1, 0},
      {"indexed, two clear", SimpleFile(1, 1, 8, 3, {0, 0}, {plte, Chunk("tRNS", {0, 0})}), false, -1, 0},
      {"grey depth 4", SimpleFile(1, 1, 4, 0, {0, 0}, {Chunk("tRNS", {0, 5})}), true, -1, 0x555555},
      {"grey depth 16", SimpleFile(1, 1, 16, 0, {0, 0, 0}, {Chunk("tRNS", {0x12, 0x34})}), true, -1, 0x121212},
      {"rgb depth 8", SimpleFile(1, 1, 8, 2, {0, 0, 0, 0}, {Chunk("tRNS", {0, 1, 0, 2, 0, 3})}), true, -1, 0x030201},
  };
  for (const TTransparencyCase& c : cases) {
    SCOPED_TRACE(c.What);
    TPNGList list = Read(c.File);
    const TChunktRNS* trns = list.Find<TChunktRNS>();
    ASSERT_NE(trns, nullptr);
    EXPECT_EQ(trns->SingleColor, c.SingleColor);
    EXPECT_EQ(trns->TransparentIndex, c.Index);
    if (c.SingleColor) {
      EXPECT_EQ(trns->TransparentColor, c.Color);
    }
  }
  // Longer than the palette, wrong length for the type, or on a type with alpha: dropped as other decoders do.
  EXPECT_EQ(Read(SimpleFile(1, 1, 8, 3, {0, 0}, {plte, Chunk("tRNS", {1, 2, 3, 4})})).Find<TChunktRNS>(), nullptr);
  // A grey picture's tRNS holds one 2-byte sample, so 3 bytes is the wrong length.
  EXPECT_EQ(Read(SimpleFile(1, 1, 8, 0, {0, 0}, {Chunk("tRNS", {1, 2, 3})})).Find<TChunktRNS>(), nullptr);
  // Colour type 6 already carries alpha, so a tRNS on it is dropped.
  EXPECT_EQ(Read(SimpleFile(1, 1, 8, 6, {0, 0, 0, 0, 0}, {Chunk("tRNS", {0, 1})})).Find<TChunktRNS>(), nullptr);
}

// Known chunk values read in, written out and read again must come back the same. gAMA bytes 0xB1
// 0x8F give 45455, and pHYs 0x0B 0x13 gives 2835 per unit.
TEST(PngChunks, AncillaryChunksTravelThroughASave) {
  const Bytes file = SimpleFile(2, 1, 8, 0, {0, 7, 9},
                                {Chunk("gAMA", {0, 0, 0xB1, 0x8F}), Chunk("pHYs", {0, 0, 0x0B, 0x13, 0, 0, 0x0B, 0x13, 1}),
                                 Chunk("tIME", {0x07, 0xEA, 12, 10, 14, 30, 59}), Chunk("sRGB", {0}),
                                 Chunk("tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0xC3, 0xA9}),
                                 Chunk("zTXt", [] {
                                   // zTXt data: keyword "z", its zero terminator, compression
                                   // method 0, then the deflated text.
                                   Bytes d = {'z', 0, 0};
                                   const Bytes text = Deflate({'h', 'e', 'l', 'l', 'o'});
                                   d.insert(d.end(), text.begin(), text.end());
                                   return d;
                                 }())});
  TPNGList first = ReadDecoded(file);
  // Written with default options and read back. The chunk count and every chunk's type, in order,
  // must match the first read.
  TPNGList second = ReadDecoded(Write(first, {}));
  ASSERT_EQ(second.Count(), first.Count());
  for (size_t i = 0; i < first.Count(); ++i) EXPECT_EQ(second.Item(i).Type(), first.Item(i).Type()) << i;
  EXPECT_EQ(second.Find<TChunkgAMA>()->Gamma, 45455u);
  EXPECT_EQ(second.Find<TChunkpHYs>()->PixelsPerUnitX, 2835u);
  EXPECT_EQ(second.Find<TChunktIME>()->Year, 2026);
  EXPECT_EQ(second.Find<TChunktIME>()->Second, 59);
  // The two bytes after the keyword's terminator come back as one character, so tEXt text is
  // decoded as UTF-8 here.
  EXPECT_EQ(second.Find<TChunktEXt>()->Text(), u"\u00e9");
  EXPECT_EQ(second.Find<TChunkzTXt>()->Text(), u"hello");
  // Decoded pixels survive too. Of the row {0, 7, 9}, pixel 1's first channel is 9.
  EXPECT_EQ(LayoutSample(*second.Header(), 1, 0, 0), 9u);
}

}  // namespace
