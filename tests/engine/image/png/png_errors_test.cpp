// Malformed files: each is refused with its own error class (all EPngError,
// all messages starting "2.671 ") or, for broken ancillary data, loaded
// without the broken chunk.

#include <functional>
#include <zlib.h>

#include <gtest/gtest.h>

#include "engine/image/png/png_errors.h"
#include "engine/image/png/png_gamma.h"
#include "engine/image/png/png_io.h"
#include "png_test_support.h"

namespace {

using namespace png_test;

// A 2 × 2 RGB picture's filtered rows.
const Bytes kRgbRows = {0, 1, 2, 3, 4, 5, 6, 0, 7, 8, 9, 10, 11, 12};
// The defaults make a 2 × 2 RGB picture at depth 8. That matches kRgbRows: two rows of a filter
// byte and six samples.
Bytes Ihdr(uint32_t w = 2, uint32_t h = 2, uint8_t depth = 8, uint8_t type = 2, uint8_t interlace = 0) {
  return Chunk("IHDR", HeaderData(w, h, depth, type, interlace));
}
Bytes Idat(const Bytes& rows = kRgbRows) { return Chunk("IDAT", Deflate(rows)); }
Bytes Iend() { return Chunk("IEND", {}); }
// A chunk ends in its CRC, so flipping the last byte breaks only the CRC.
Bytes WithBadCrc(Bytes chunk) {
  chunk.back() ^= 0xFF;
  return chunk;
}

template <class E>
void ExpectRefused(const Bytes& file, const char* what) {
  SCOPED_TRACE(what);
  try {
    Read(file);
    ADD_FAILURE() << "accepted";
  } catch (const E& e) {
    EXPECT_EQ(std::string(e.what()).rfind("2.671 ", 0), 0u) << e.what();
  } catch (const std::exception& e) {
    ADD_FAILURE() << "wrong error: " << e.what();
  }
}

TEST(PngErrors, MalformedFilesAreRefusedWithTheirClass) {
  Bytes truncated = File({Ihdr(), Idat(), Iend()});
  // Cutting 20 bytes from the end lands inside a chunk before IEND.
  truncated.resize(truncated.size() - 20);
  Bytes huge_length = File({Ihdr(), Idat()});
  // A chunk header that declares 0x40000000 data bytes but is followed by only four.
  huge_length.insert(huge_length.end(), {0x40, 0, 0, 0, 't', 'E', 'X', 't', 0, 0, 0, 0});
  Bytes bad_signature = File({Ihdr(), Idat(), Iend()});
  bad_signature[1] = 'Q';

  ExpectRefused<EPngInvalidSignature>(bad_signature, "bad signature");
  // Five bytes are fewer than the eight of a PNG signature.
  ExpectRefused<EPngInvalidSignature>(Bytes(kPngSignature, kPngSignature + 5), "short signature");
  ExpectRefused<EPngHeaderNotFirst>(File({Chunk("gAMA", {0, 0, 0xB1, 0x8F}), Ihdr(), Idat(), Iend()}), "IHDR not first");
  ExpectRefused<EPngHeaderNotFirst>(File({Iend()}), "no IHDR");
  ExpectRefused<EPngHeaderNotFirst>(File({Ihdr(), Ihdr(), Idat(), Iend()}), "second IHDR");
  ExpectRefused<EPngNoImageData>(File({Ihdr(), Iend()}), "no IDAT");
  ExpectRefused<EPngNoImageData>(File({Ihdr()}), "only a header");
  ExpectRefused<EPngInvalidSize>(File({Ihdr(0, 2), Idat(), Iend()}), "width 0");
  // 65536 rows is refused, while 65535 is accepted by the last test.
  ExpectRefused<EPngInvalidSize>(File({Ihdr(2, 65536), Idat(), Iend()}), "height 65536");
  ExpectRefused<EPngInvalidSize>(File({Ihdr(0x80000000u, 2), Idat(), Iend()}), "width 2^31");
  ExpectRefused<EPngInvalidChunk>(File({Chunk("IHDR", {0, 0, 0, 1}), Idat(), Iend()}), "short IHDR");
  // The raw IHDR fields, after width 2 and height 2, are depth 8, type 2, then compression, filter
  // method and interlace; compression is 1 here.
  ExpectRefused<EPngUnknownCompression>(File({Chunk("IHDR", {0, 0, 0, 2, 0, 0, 0, 2, 8, 2, 1, 0, 0}), Idat(), Iend()}), "compression 1");
  ExpectRefused<EPngUnknownCompression>(File({Chunk("IHDR", {0, 0, 0, 2, 0, 0, 0, 2, 8, 2, 0, 1, 0}), Idat(), Iend()}), "filter method 1");
  ExpectRefused<EPngUnknownCompression>(File({Ihdr(2, 2, 8, 2, 2), Idat(), Iend()}), "interlace 2");
  ExpectRefused<EPngUnknownCriticalChunk>(File({Ihdr(), Chunk("ABCD", {1}), Idat(), Iend()}), "unknown critical chunk");
  ExpectRefused<EPngInvalidChunk>(File({Ihdr(), Chunk("a1cd", {1}), Idat(), Iend()}), "chunk type with a digit");
  ExpectRefused<EPngInvalidCRC>(File({WithBadCrc(Ihdr()), Idat(), Iend()}), "IHDR CRC");
  // An indexed picture with a 1-entry palette; each row is a filter byte and two indices.
  ExpectRefused<EPngInvalidCRC>(File({Ihdr(2, 2, 8, 3), WithBadCrc(Chunk("PLTE", {1, 2, 3})), Idat({0, 0, 0, 0, 0, 0}), Iend()}), "PLTE CRC");
  ExpectRefused<EPngTruncated>(truncated, "cut inside a chunk");
  ExpectRefused<EPngTruncated>(huge_length, "length past the end");
  ExpectRefused<EPngInvalidChunk>(File({Ihdr(), Idat(), Chunk("PLTE", {1, 2, 3}), Iend()}), "PLTE after IDAT");
  ExpectRefused<EPngInvalidChunk>(File({Ihdr(2, 2, 8, 3), Chunk("PLTE", {1, 2, 3}), Chunk("PLTE", {1, 2, 3}), Idat(), Iend()}), "second PLTE");
  ExpectRefused<EPngInvalidChunk>(File({Ihdr(2, 2, 8, 3), Idat(), Iend()}), "indexed without PLTE");
  // A palette's length must be a multiple of 3.
  ExpectRefused<EPngInvalidChunk>(File({Ihdr(2, 2, 8, 3), Chunk("PLTE", {1, 2, 3, 4}), Idat(), Iend()}), "PLTE length");
}

TEST(PngErrors, EveryInvalidDepthAndTypePairIsRefused) {
  // The loops mix standard and invalid types and depths. IsValidPngDepth must agree with the
  // standard's table, written out below, and each pair outside it must be refused with
  // EPngInvalidColorType.
  for (int type : {0, 1, 2, 3, 4, 5, 6, 7, 240})
    for (int depth : {0, 1, 2, 3, 4, 5, 8, 12, 16, 32}) {
      const Bytes file = File({Ihdr(2, 2, uint8_t(depth), uint8_t(type)), Idat(), Iend()});
      const bool valid = IsValidPngDepth(uint8_t(type), uint8_t(depth));
      const bool standard = (type == 0 && (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16)) ||
                            (type == 3 && (depth == 1 || depth == 2 || depth == 4 || depth == 8)) ||
                            ((type == 2 || type == 4 || type == 6) && (depth == 8 || depth == 16));
      EXPECT_EQ(valid, standard) << type << "/" << depth;
      if (!standard) ExpectRefused<EPngInvalidColorType>(file, "type/depth");
    }
}

TEST(PngErrors, BrokenAncillaryChunksAreDroppedAndTheRestKept) {
  // zTXt data: keyword "k", terminator, method 0, then text that inflates to one byte over the
  // per-chunk cap.
  Bytes ztxt = {'k', 0, 0};
  Bytes big(kMaxPngTextBytes + 1, 'x');
  const Bytes deflated = Deflate(big);
  ztxt.insert(ztxt.end(), deflated.begin(), deflated.end());
  TPNGList list = Read(File({Ihdr(),
                             WithBadCrc(Chunk("tEXt", {'a', 0, 'b'})),
                             Chunk("gAMA", {0, 1}),              // wrong length
                             Chunk("cHRM", Bytes(32, 1)),        // dropped on load
                             Chunk("tEXt", {0, 'n', 'o'}),       // empty keyword
                             Chunk("zTXt", ztxt),                // inflates past the cap
                             Chunk("sRGB", {0}),                 // unknown: kept
                             Chunk("tEXt", {'k', 'e', 'y', 0, 'v'}),
                             Idat(), Iend()}));
  // Of the ten chunks, five stay. sRGB sitting right after the header shows that every broken
  // chunk before it was dropped, and the first tEXt found is the good one.
  ASSERT_EQ(list.Count(), 5u);
  EXPECT_EQ(list.Item(1).Type(), (TPngChunkType{'s', 'R', 'G', 'B'}));
  const TChunktEXt* text = list.Find<TChunktEXt>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Keyword(), u"key");
  EXPECT_EQ(text->Text(), u"v");
}

TEST(PngErrors, CompressedTextsAreKeptOnlyUpToATotal) {
  // Each text inflates a thousandfold, to just under the cap of one chunk.
  Bytes ztxt = {'k', 0, 0};
  // 16 bytes under the cap, so each chunk alone is within it.
  const Bytes deflated = Deflate(Bytes(kMaxPngTextBytes - 16, 'x'));
  ztxt.insert(ztxt.end(), deflated.begin(), deflated.end());
  std::vector<Bytes> chunks = {Ihdr()};
  // Two more chunks than the total allows. The test expects exactly kMaxPngKeptAncillaryBytes /
  // kMaxPngTextBytes of them kept and the rest dropped.
  const int count = int(kMaxPngKeptAncillaryBytes / kMaxPngTextBytes) + 2;
  for (int i = 0; i < count; ++i) chunks.push_back(Chunk("zTXt", ztxt));
  chunks.push_back(Idat());
  chunks.push_back(Iend());
  const TPNGList list = Read(File(chunks));
  size_t texts = 0;
  for (size_t i = 0; i < list.Count(); ++i) texts += dynamic_cast<const TChunkzTXt*>(&list.Item(i)) != nullptr;
  EXPECT_EQ(texts, kMaxPngKeptAncillaryBytes / kMaxPngTextBytes);
}

TEST(PngErrors, LaterImageDataRunsAreSkippedAndAMissingEndIsTolerated) {
  const Bytes rows = kRgbRows;
  const Bytes z = Deflate(rows);
  // The run split in two adjacent IDATs, then a chunk, then a stray IDAT; no IEND.
  const Bytes first(z.begin(), z.begin() + 5), second(z.begin() + 5, z.end());
  TPNGList list = ReadDecoded(File({Ihdr(), Chunk("IDAT", first), Chunk("IDAT", second), Chunk("tEXt", {'a', 0}),
                                    Chunk("IDAT", {1, 2, 3})}));
  const TChunkIHDR& h = *list.Header();
  // LayoutSample takes column, row and channel. Row 1, pixel 1, red is 10; row 0, pixel 0, blue is
  // 3.
  EXPECT_EQ(LayoutSample(h, 1, 1, 0), 10u);
  EXPECT_EQ(LayoutSample(h, 0, 0, 2), 3u);
}

// One decode failure: a label, the file, and a test of whether the raised error has the expected
// class.
struct TDecodeCase {
  const char* What;
  Bytes File;
  std::function<bool(const EPngError&)> IsExpected;
};

// The zlib stream of kRgbRows with its two header bytes replaced: `cmf`, and
// the flag bits `flags` with the check bits that make the pair valid.
Bytes WithZlibHeader(uint8_t cmf, uint8_t flags) {
  Bytes z = Deflate(kRgbRows);
  z[0] = cmf;
  // Keeps the top three flag bits, the dictionary bit and level, and clears the check bits.
  z[1] = uint8_t(flags & 0xE0);
  // zlib requires (cmf × 256 + flags) % 31 == 0. For cmf 0x08 and flags 0, 2048 % 31 is 2, so 29
  // is added: 2077 = 31 × 67.
  z[1] = uint8_t(z[1] + (31 - (cmf * 256 + z[1]) % 31) % 31);
  return z;
}

TEST(PngErrors, BadImageDataRaisesOnDecodeAndLeavesPixelsZero) {
  Bytes bad_adler = Deflate(kRgbRows);
  // The stream ends in its Adler-32, so this breaks only the checksum.
  bad_adler.back() ^= 1;
  Bytes bad_check = Deflate(kRgbRows);
  bad_check[1] ^= 1;
  Bytes bad_filter = kRgbRows;
  // Byte 7 is the second row's filter byte; filter types run from 0 to 4.
  bad_filter[7] = 5;
  const TDecodeCase cases[] = {
      {"IDAT CRC", File({Ihdr(), WithBadCrc(Idat()), Iend()}),
       [](const EPngError& e) { return dynamic_cast<const EPngInvalidCRC*>(&e) != nullptr; }},
      {"Adler-32", File({Ihdr(), Chunk("IDAT", bad_adler), Iend()}),
       [](const EPngError& e) { return dynamic_cast<const EPNGZLIBError*>(&e) != nullptr; }},
      {"not zlib", File({Ihdr(), Chunk("IDAT", {1, 2, 3, 4}), Iend()}),
       [](const EPngError& e) { return dynamic_cast<const EPNGZLIBError*>(&e) != nullptr; }},
      {"zlib header check", File({Ihdr(), Chunk("IDAT", bad_check), Iend()}),
       [](const EPngError& e) { return dynamic_cast<const EPNGZLIBError*>(&e) != nullptr; }},
      {"zlib method 7", File({Ihdr(), Chunk("IDAT", WithZlibHeader(0x77, 0)), Iend()}),
       [](const EPngError& e) { return dynamic_cast<const EPNGZLIBError*>(&e) != nullptr; }},
      {"zlib window of 64K", File({Ihdr(), Chunk("IDAT", WithZlibHeader(0x88, 0)), Iend()}),
       [](const EPngError& e) { return dynamic_cast<const EPNGZLIBError*>(&e) != nullptr; }},
      {"zlib preset dictionary", File({Ihdr(), Chunk("IDAT", WithZlibHeader(0x78, 0x20)), Iend()}),
       [](const EPngError& e) { return dynamic_cast<const EPNGZLIBError*>(&e) != nullptr; }},
      {"only one zlib header byte", File({Ihdr(), Chunk("IDAT", {0x78}), Iend()}),
       [](const EPngError& e) { return dynamic_cast<const EPngTruncated*>(&e) != nullptr; }},
      {"too few rows", File({Ihdr(2, 3), Idat(), Iend()}),
       [](const EPngError& e) { return dynamic_cast<const EPngTruncated*>(&e) != nullptr; }},
      {"filter type 5", File({Ihdr(), Idat(bad_filter), Iend()}),
       [](const EPngError& e) { return dynamic_cast<const EPngInvalidChunk*>(&e) != nullptr; }},
  };
  uint8_t identity[256];
  // An identity table leaves samples unchanged while decoding.
  SetIdentityGamma(identity);
  for (const TDecodeCase& c : cases) {
    SCOPED_TRACE(c.What);
    TPNGList list = Read(c.File);
    try {
      DecodePngPixels(list, false, identity);
      ADD_FAILURE() << "decoded";
    } catch (const EPngError& e) {
      EXPECT_TRUE(c.IsExpected(e)) << e.what();
    }
    const TChunkIHDR& h = *list.Header();
    // After a failure, the test requires the pixel buffer to hold only zeros.
    for (size_t i = 0; i < h.PixelData.Size; ++i) ASSERT_EQ(h.PixelData.Data()[i], 0);
  }
}

// The zlib header and Adler-32 may straddle IDAT chunks, and a stream may end
// anywhere after the last row's data; the header may declare any window
// size zlib allows: such files decode.
TEST(PngErrors, ZlibFramingAcrossChunksAndCutAfterTheRowsDecodes) {
  const Bytes z = Deflate(kRgbRows);
  std::vector<Bytes> byte_per_chunk = {Ihdr()};
  // Each zlib byte in its own IDAT, so the header and the Adler-32 both straddle chunks.
  for (uint8_t b : z) byte_per_chunk.push_back(Chunk("IDAT", {b}));
  byte_per_chunk.push_back(Iend());
  // Dropping 2 or 4 bytes cuts the 4-byte Adler-32 in half or removes it.
  const Bytes adler_cut_in_half(z.begin(), z.end() - 2), adler_missing(z.begin(), z.end() - 4);
  const std::pair<const char*, Bytes> files[] = {
      {"a byte per IDAT", File(byte_per_chunk)},
      {"half an Adler-32", File({Ihdr(), Chunk("IDAT", adler_cut_in_half), Iend()})},
      {"no Adler-32", File({Ihdr(), Chunk("IDAT", adler_missing), Iend()})},
      {"a 256-byte window", File({Ihdr(), Chunk("IDAT", WithZlibHeader(0x08, 0)), Iend()})},
  };
  for (const auto& [what, file] : files) {
    SCOPED_TRACE(what);
    const TPNGList list = ReadDecoded(file);
    const TChunkIHDR& h = *list.Header();
    EXPECT_EQ(LayoutSample(h, 1, 1, 0), 10u);
    EXPECT_EQ(LayoutSample(h, 0, 0, 2), 3u);
  }
}

// 65535 rows of 65535 four-byte pixels: 262140 × 65535 = 17179344900 bytes, the size the message
// must quote.
TEST(PngErrors, AHeaderAskingForTooMuchMemoryRaisesWithTheSizes) {
  // Loads (nothing is allocated for pixels yet); decoding refuses the buffer.
  TPNGList list = Read(File({Ihdr(65535, 65535, 16, 6), Idat(), Iend()}));
  uint8_t identity[256];
  SetIdentityGamma(identity);
  try {
    DecodePngPixels(list, true, identity);
    ADD_FAILURE() << "allocated";
  } catch (const EPNGOutMemory& e) {
    EXPECT_EQ(std::string(e.what()), "2.671 Not enough memory for the PNG image, Size=17179344900, W=65535, H=65535");
  }
  const TChunkIHDR& h = *list.Header();
  // After the refusal, no pixel or alpha buffer is left, and the header keeps its width.
  EXPECT_FALSE(h.PixelData);
  EXPECT_FALSE(h.AlphaData);
  EXPECT_EQ(h.Width, 65535);
}

}  // namespace
