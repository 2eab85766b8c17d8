// Pictures sharing decoded data: by stream at load time, by content when
// copied; copy-on-write for every writer; corrupt data; no list; memory
// running out at each allocation of a copy or a load.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/image/png/png_errors.h"
#include "engine/image/shared/crc64.h"
#include "engine/image/shared/shared_data_keys.h"
#include "shared_test_support.h"
#include "support/failing_allocation.h"

namespace {

// Every buffer of the decoded picture, for comparisons.
struct TDecoded {
  std::vector<uint8_t> Pixels, Alpha, Extra;
  bool operator==(const TDecoded&) const = default;
};

// A shared picture may hold only compressed data until its first use, so it is decoded first;
// buffers that do not exist become empty vectors.
TDecoded Decoded(const TPngPicture& picture) {
  picture.EnsureDecoded();
  const TChunkIHDR& h = *picture.Header();
  auto bytes = [](const TPngBuffer& b) {
    return b ? std::vector<uint8_t>(b.Data(), b.Data() + b.Size) : std::vector<uint8_t>();
  };
  return {bytes(h.PixelData), bytes(h.AlphaData), bytes(h.ExtraData)};
}

// What the file decodes to without any sharing.
TDecoded Reference(const std::vector<uint8_t>& file) {
  // Callers build this reference before any TSharedListScope exists, so this load neither shares
  // nor is shared.
  TPngPicture picture;
  LoadPicture(picture, file);
  return Decoded(picture);
}

const uint8_t* PixelsOf(const TPngPicture& picture) { return picture.Header()->PixelData.Data(); }

TEST(SharedPictures, LoadingTheSameBytesTwiceDecodesOnceIntoOneEntry) {
  const std::vector<uint8_t> file = MakePngFile(24, 10, 1, 6, 16, true);
  const TDecoded expected = Reference(file);
  TSharedListScope scope;
  {
    TPngPicture a, b;
    LoadPicture(a, file);
    LoadPicture(b, file);
    ASSERT_NE(a.SharedData(), nullptr);
    EXPECT_EQ(a.SharedData(), b.SharedData());
    EXPECT_EQ(a.SharedData()->RefCount(), 2);
    EXPECT_FALSE(a.HasPixels()) << "decoding waits for the first use";
    EXPECT_EQ(Decoded(a), expected);
    EXPECT_FALSE(a.SharedData()->HasCompressed()) << "the compressed copy goes after the first decode";
    EXPECT_EQ(Decoded(b), expected);
    // The same pointer, not merely equal bytes: the second decode reuses the buffers that the
    // first one published.
    EXPECT_EQ(PixelsOf(a), PixelsOf(b)) << "one decoded copy";
    EXPECT_EQ(a.Header()->ExtraData.Data(), b.Header()->ExtraData.Data());
    EXPECT_EQ(scope.List().Count(), 1u);
  }
  EXPECT_EQ(scope.List().Count(), 0u) << "freeing both removes the entry";
}

TEST(SharedPictures, CopiesShareByContentAndOnlyIdenticalBytesMerge) {
  TSharedListScope scope;
  // Two pictures of the same colours, one with other alpha, made in memory.
  auto make = [](TPngPicture& p, uint8_t alpha) {
    p.CreateBlank(kPngTrueColorAlpha, 8, false, 6, 5);
    for (int32_t y = 0; y < 6; ++y)
      for (int32_t x = 0; x < 5; ++x) p.SetPixel(x, y, uint32_t(x * 40 + y));
    std::memset(p.AlphaLine(0), alpha, 30);
  };
  TPngPicture a, same, other_alpha;
  make(a, 200);
  make(same, 200);
  make(other_alpha, 90);
  TPngPicture a_copy, same_copy, other_copy;
  // Assign shares by content key: a_copy joins a in one entry, then same_copy finds the equal key
  // and same itself joins that entry too, giving up its own buffers.
  a_copy.Assign(a);
  same_copy.Assign(same);
  other_copy.Assign(other_alpha);
  ASSERT_NE(a.SharedData(), nullptr);
  EXPECT_EQ(a_copy.SharedData(), a.SharedData());
  EXPECT_EQ(same.SharedData(), a.SharedData()) << "equal bytes merge by content";
  EXPECT_EQ(PixelsOf(same), PixelsOf(a)) << "the second source gave up its own buffers";
  // a, a_copy, same and same_copy make four holders.
  EXPECT_EQ(a.SharedData()->RefCount(), 4);
  EXPECT_NE(other_copy.SharedData(), a.SharedData()) << "other alpha, other entry";
  EXPECT_EQ(other_copy.ReadAlphaLine(0)[0], 90);
  EXPECT_EQ(a_copy.ReadAlphaLine(0)[0], 200);
  EXPECT_EQ(scope.List().Count(), 2u);

  TPngPicture private_copy;
  // With ShareAllowed false, Assign copies the buffers instead of joining an entry, and Equals
  // still finds them equal.
  private_copy.ShareAllowed = false;
  private_copy.Assign(a);
  EXPECT_EQ(private_copy.SharedData(), nullptr);
  EXPECT_NE(PixelsOf(private_copy), PixelsOf(a));
  EXPECT_TRUE(private_copy.Equals(a));
}

TEST(SharedPictures, EveryWriterDetachesAndTheLastUserKeepsTheBuffers) {
  const std::vector<uint8_t> file = MakePngFile(9, 7, 3);
  const TDecoded expected = Reference(file);
  struct TWriter {
    const char* What;
    std::function<void(TPngPicture&)> Write;
  } writers[] = {
      {"SetPixel", [](TPngPicture& p) { p.SetPixel(1, 1, 0x123456); }},
      {"PixelLine", [](TPngPicture& p) { p.PixelLine(2)[0] ^= 0xFF; }},
      {"AlphaLine", [](TPngPicture& p) { p.AlphaLine(3)[4] ^= 0xFF; }},
      {"SetAllAlpha", [](TPngPicture& p) { p.SetAllAlpha(17); }},
      {"ConvertTrueColorTo32Bit", [](TPngPicture& p) { p.ConvertTrueColorTo32Bit(); }},
      {"ResizeEx", [](TPngPicture& p) { p.ResizeEx(4, 4, 1, 1, 255); }},
  };
  TSharedListScope scope;
  // Each writer gets fresh pictures: a and b share one entry by stream and copy joins it through
  // Assign, so writing to a must detach a alone and leave two holders.
  for (const TWriter& writer : writers) {
    SCOPED_TRACE(writer.What);
    TPngPicture a, b, copy;
    LoadPicture(a, file);
    LoadPicture(b, file);
    copy.Assign(b);  // a third user through the other way of sharing
    writer.Write(a);
    EXPECT_EQ(a.SharedData(), nullptr);
    EXPECT_NE(Decoded(a), expected) << "the writer changed something";
    EXPECT_EQ(Decoded(b), expected);
    EXPECT_EQ(Decoded(copy), expected);
    ASSERT_NE(b.SharedData(), nullptr);
    EXPECT_EQ(b.SharedData()->RefCount(), 2);
    // Unsharing copy only lowers the count to one.
    copy.Unshare();
    // b is the last one: it takes the buffers over without copying them.
    const uint8_t* before = PixelsOf(b);
    b.Unshare();
    EXPECT_EQ(PixelsOf(b), before);
    // Owned shows that b now frees these buffers itself.
    EXPECT_TRUE(b.Header()->PixelData.Owned());
    EXPECT_EQ(Decoded(b), expected);
    EXPECT_EQ(scope.List().Count(), 0u);
  }
}

TEST(SharedPictures, ReadersDoNotDetach) {
  const std::vector<uint8_t> file = MakePngFile(5, 5, 4);
  TSharedListScope scope;
  TPngPicture a, b;
  LoadPicture(a, file);
  LoadPicture(b, file);
  // Line reads, GetPixel and SaveToStream all leave a attached, still on the same buffers as b.
  EXPECT_NE(a.ReadPixelLine(1), nullptr);
  EXPECT_NE(a.ReadAlphaLine(1), nullptr);
  a.GetPixel(2, 2);
  TMemoryStream saved;
  a.SaveToStream(saved);
  b.EnsureDecoded();
  EXPECT_EQ(a.SharedData(), b.SharedData());
  EXPECT_EQ(PixelsOf(a), PixelsOf(b));
}

// Bytes to append to data so that the CRC-64 of the whole reaches `target`.
std::array<uint8_t, 8> ForcingBytes(const TCrc64& so_far, uint64_t target) {
  // Eight bytes x taken in from register r give G(r ^ x), G being eight
  // steps of a zero byte, each of which can be undone because the top bytes
  // of the table's entries are all different.
  uint64_t table[256];
  // Entry n is n put through eight shift steps with the same polynomial, which is the table a
  // byte-at-a-time CRC uses.
  for (uint32_t n = 0; n < 256; ++n) {
    uint64_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ 0xC96C5795D7870F42ull : c >> 1;
    table[n] = c;
  }
  // Start from the register that gives target after the final inversion and undo eight zero-byte
  // steps: the register's top byte picks the only entry that could have made it, and removing that
  // entry brings back the earlier register with its low byte i.
  uint64_t r = ~target;
  for (int step = 0; step < 8; ++step) {
    uint32_t i = 0;
    while ((table[i] >> 56) != (r >> 56)) ++i;
    r = ((r ^ table[i]) << 8) | i;
  }
  // r is the register needed before eight zero bytes; taking in bytes x from register_now gives
  // the same as zero bytes from register_now ^ x, so x = r ^ register_now, stored low byte first
  // because the CRC takes the low byte first.
  const uint64_t register_now = ~so_far.Value();
  const uint64_t x = r ^ register_now;
  std::array<uint8_t, 8> bytes;
  for (int i = 0; i < 8; ++i) bytes[size_t(i)] = uint8_t(x >> (8 * i));
  return bytes;
}

TEST(SharedPictures, AKeyCollisionUnderAnotherHeaderDecodesPrivatelyAtTheRightSize) {
  const std::vector<uint8_t> file = MakePngFile(40, 30, 5);
  const TDecoded expected = Reference(file);
  TMemoryStream stream;
  stream.Write(file.data(), int32_t(file.size()));
  stream.SetPosition(0);
  const TPNGList read = ReadPng(stream);
  const TPngHeaderBytes header = HeaderBytesOf(*read.Header());
  const uint64_t key = StreamKey(header, read.Find<TChunkIDAT>()->Run);
  // A crafted tiny picture whose run has the same key.
  TPngHeaderBytes tiny{0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0};
  TCompressedRun forged = {0x78, 0x9C, 1, 2, 3};
  TCrc64 crc;
  crc.Update(tiny.data(), tiny.size());
  crc.Update(forged.data(), forged.size());
  const auto forcing = ForcingBytes(crc, key);
  forged.insert(forged.end(), forcing.begin(), forcing.end());
  // Both header and run differ from the real file's, yet the stream key is the same.
  ASSERT_EQ(StreamKey(tiny, forged), key);

  TSharedListScope scope;
  auto run = std::make_unique<TCompressedRun>(forged);
  // The tiny entry goes into the list first, so the real load finds its key already taken.
  TSharedImageHold tiny_hold = scope.List().ShareByStream(tiny, run);
  ASSERT_TRUE(tiny_hold);
  TPngPicture picture;
  LoadPicture(picture, file);
  // An entry with the same key but another header is not joined; the picture decodes on its own,
  // at its own size, to the reference bytes.
  EXPECT_EQ(picture.SharedData(), nullptr) << "not attached to the tiny picture's entry";
  EXPECT_EQ(Decoded(picture), expected);
}

TEST(SharedPictures, CorruptDataDecodeTransparentWithOneDebuggerLineAndRaiseUnderTheSwitch) {
  struct TCase {
    const char* File;
    bool Crc;
  } cases[] = {{"crashers/badcrc.png", true}, {"crashers/badadler.png", false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    const std::vector<uint8_t> file = ReadCorpusFile(c.File);
    ASSERT_FALSE(file.empty());
    for (bool with_list : {true, false}) {
      SCOPED_TRACE(with_list ? "shared" : "no list");
      std::unique_ptr<TSharedListScope> scope;
      if (with_list) scope = std::make_unique<TSharedListScope>();
      TDebugLines lines;
      TPngPicture a, b;
      LoadPicture(a, file);
      LoadPicture(b, file);
      const TDecoded decoded = Decoded(a);
      EXPECT_EQ(Decoded(b), decoded);
      for (const auto* plane : {&decoded.Pixels, &decoded.Alpha, &decoded.Extra})
        for (uint8_t byte : *plane) ASSERT_EQ(byte, 0);
      // With the list, a and b share one entry and decode once, giving one line; without it each
      // picture decodes and writes its own line.
      ASSERT_EQ(TDebugLines::Lines().size(), with_list ? 1u : 2u) << "one line per decode";
      EXPECT_EQ(TDebugLines::Lines()[0].rfind(u"Rd_Png: corrupt image data: 2.671 ", 0), 0u);
    }
    // Under the switch the decoder's error is raised, every time it is tried.
    TSharedListScope scope;
    // Under the switch, trying a a second time shows that a failed decode left no result behind.
    SetImageDiagnostics(true);
    TPngPicture a, b;
    LoadPicture(a, file);
    LoadPicture(b, file);
    for (TPngPicture* p : {&a, &b, &a}) {
      if (c.Crc) {
        EXPECT_THROW(p->EnsureDecoded(), EPngInvalidCRC);
      } else {
        EXPECT_THROW(p->EnsureDecoded(), EPNGZLIBError);
      }
    }
    // With the switch off again, b decodes to the transparent fallback without raising, so the
    // failures under the switch did not spoil its entry.
    SetImageDiagnostics(false);
    EXPECT_NO_THROW(b.EnsureDecoded());
    EXPECT_TRUE(b.HasPixels());
  }
}

TEST(SharedPictures, WithoutTheListNothingIsSharedAndLoadingDecodesAtOnce) {
  const std::vector<uint8_t> file = MakePngFile(8, 8, 6);
  TPngPicture a, copy;
  LoadPicture(a, file);
  // With no scope, LoadPicture decodes at once and shares nothing, and Assign copies the buffers.
  EXPECT_TRUE(a.HasPixels());
  EXPECT_EQ(a.SharedData(), nullptr);
  copy.Assign(a);
  EXPECT_EQ(copy.SharedData(), nullptr);
  EXPECT_NE(PixelsOf(copy), PixelsOf(a));
  EXPECT_TRUE(copy.Equals(a));
}

TEST(SharedPictures, PicturesOutliveTheList) {
  const std::vector<uint8_t> file = MakePngFile(8, 8, 7);
  const TDecoded expected = Reference(file);
  TPngPicture a, b;
  {
    // The list ends with this block while a and b still hold their entry.
    TSharedListScope scope;
    LoadPicture(a, file);
    LoadPicture(b, file);
  }
  EXPECT_EQ(Decoded(a), expected) << "the entry stays with its pictures";
  // Writing detaches a, and b, now the only holder, still decodes to the reference.
  a.SetPixel(0, 0, 1);
  EXPECT_EQ(Decoded(b), expected);
}

// Runs `step` with each of its allocations in turn made to fail (then
// `check`), until it runs through with none failing.
void FailEachAllocationOf(const std::function<void()>& step, const std::function<void(bool failed)>& check) {
  // Allocation n of the step is set to fail, counting from 1; the first n whose failure never
  // happens shows the step needs fewer than n allocations and has run to the end.
  for (size_t n = 1; n < 1000; ++n) {
    SCOPED_TRACE(n);
    FailAllocationNumber(n);
    bool raised = false;
    try {
      step();
    } catch (...) {
      raised = true;
    }
    // Something must be raised exactly when the armed allocation failed: nothing may swallow the
    // failure or raise for another reason.
    const bool failed = ArmedFailureHappened();
    // Disarm before check, so that the check's own allocations succeed.
    FailAllocationNumber(0);
    EXPECT_EQ(raised, failed);
    check(failed);
    if (!failed) {
      // If not even allocation 1 failed, the step allocates nothing and the loop tested nothing.
      EXPECT_GT(n, 1u) << "no allocation of the step could be made to fail";
      return;
    }
  }
  ADD_FAILURE() << "the step never ran through";
}

TEST(SharedPictures, ACopyThatRunsOutOfMemoryLeavesTheSourceItsOwnPixels) {
  TSharedListScope scope;
  uint32_t next = 1, colour = 0;
  TPngPicture source;
  FailEachAllocationOf(
      [&] {
        // New content every time, so that each copy makes a new entry.
        source.CreateBlank(kPngTrueColorAlpha, 8, true, 8, 8);
        // colour stays 0 until SetPixel returns, so a failure in CreateBlank or SetPixel expects
        // the blank value at (3, 3).
        colour = 0;
        source.SetPixel(3, 3, next);
        // next only moves on after a successful SetPixel, so each pass has new content and Assign
        // makes a new entry instead of joining an old one.
        colour = next++;
        TPngPicture copy;
        copy.Assign(source);
      },
      [&](bool) {
        // A failure inside CreateBlank can leave source with no pixels, and then there is nothing
        // to check.
        if (!source.HasPixels()) return;
        // Whichever allocation failed, source's pixels must still belong to an entry or to source
        // itself.
        EXPECT_TRUE(source.SharedData() || source.Header()->PixelData.Owned()) << "pixels nobody keeps";
        EXPECT_EQ(source.GetPixel(3, 3) & 0xFFFFFF, colour);
      });
}

TEST(SharedPictures, ALoadThatRunsOutOfMemoryLeavesThePictureAsItWas) {
  const std::vector<uint8_t> before_file = MakePngFile(4, 4, 1), after_file = MakePngFile(8, 8, 2);
  const TDecoded before = Reference(before_file), after = Reference(after_file);
  // Without the list the load decodes at once inside the armed step; with it the load may leave
  // decoding for later, and Decoded then decodes outside the armed step.
  for (bool with_list : {false, true}) {
    SCOPED_TRACE(with_list ? "shared" : "no list");
    std::unique_ptr<TSharedListScope> scope;
    if (with_list) scope = std::make_unique<TSharedListScope>();
    TPngPicture picture;
    LoadPicture(picture, before_file);
    FailEachAllocationOf([&] { LoadPicture(picture, after_file); },
                         [&](bool failed) {
                           // A failed load leaves the 4-wide picture and its old bytes; a load
                           // that runs through gives the 8-wide one.
                           EXPECT_EQ(picture.Width(), failed ? 4 : 8);
                           EXPECT_EQ(Decoded(picture), failed ? before : after);
                         });
  }
}

}  // namespace
