// The cache's entries and list: order and search, stream sharing, the claim
// protocol of buffers and of the compressed run.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/image/png/png_errors.h"
#include "engine/image/shared/shared_data_keys.h"
#include "shared_test_support.h"

namespace {

// Every entry here comes from these same header bytes, except where one byte is changed to give a
// second header and so a second key.
const TPngHeaderBytes kHeader{0, 0, 0, 2, 0, 0, 0, 2, 8, 6, 0, 0, 0};

std::unique_ptr<TCompressedRun> NewRun(std::initializer_list<uint8_t> bytes) {
  return std::make_unique<TCompressedRun>(bytes);
}

TEST(PngImageDataList, KeepsEntriesSortedAsUnsignedKeysAndSearchesForTheLowerBound) {
  TSharedListScope scope;
  TPngImageDataList& list = scope.List();
  std::vector<TSharedImageHold> holds;
  // Forty runs of different bytes give forty different keys, spread widely enough that at least
  // one has bit 63 set, as the check after the loop demands.
  for (uint8_t n = 0; n < 40; ++n) {
    auto run = NewRun({n, uint8_t(n * 3), 7});
    holds.push_back(list.ShareByStream(kHeader, run));
    ASSERT_TRUE(holds.back());
  }
  ASSERT_EQ(list.Count(), 40u);
  // Keys must rise as unsigned 64-bit values, so a key with the top bit set sorts after all the
  // others; a signed order would put it first.
  for (size_t i = 1; i < list.Count(); ++i) EXPECT_LT(list.Item(i - 1)->Key(), list.Item(i)->Key()) << i;
  bool top_bit_seen = false;
  for (size_t i = 0; i < list.Count(); ++i) {
    const uint64_t key = list.Item(i)->Key();
    top_bit_seen |= (key >> 63) != 0;
    size_t index = 99;
    EXPECT_TRUE(list.Search(key, index));
    EXPECT_EQ(index, i);
    // Only when there is a gap below key is key - 1 sure to be missing; Search must then return
    // false and give i, the place before the first larger key.
    if (i > 0 && list.Item(i - 1)->Key() + 1 < key) {
      EXPECT_FALSE(list.Search(key - 1, index));
      EXPECT_EQ(index, i) << "a missing key's place is before the first larger key";
    }
  }
  EXPECT_TRUE(top_bit_seen) << "the test needs keys with the top bit set";
  size_t index = 99;
  // Below every stored key the place is 0; at all ones, above every stored key, it is Count().
  EXPECT_FALSE(list.Search(0, index));
  EXPECT_EQ(index, 0u);
  EXPECT_FALSE(list.Search(~uint64_t(0), index));
  EXPECT_EQ(index, list.Count()) << "above every key: the end";
  // Dropping each hold releases its entry, and an entry with no holds left is taken out of the
  // list.
  holds.clear();
  EXPECT_EQ(list.Count(), 0u) << "each entry goes with its last hold";
}

TEST(PngImageDataList, TheSameRunUnderTheSameHeaderIsOneEntryUnderAnotherHeaderIsNot) {
  TSharedListScope scope;
  TPngImageDataList& list = scope.List();
  // ShareByStream takes the run through a reference to its unique_ptr: a new entry moves the run
  // in, and a matching entry frees the duplicate; either way the caller's pointer ends up null.
  auto first = NewRun({1, 2, 3});
  TSharedImageHold a = list.ShareByStream(kHeader, first);
  EXPECT_EQ(first, nullptr) << "the new entry took the run over";
  auto second = NewRun({1, 2, 3});
  TSharedImageHold b = list.ShareByStream(kHeader, second);
  EXPECT_EQ(second, nullptr) << "the copy is freed";
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a.Entry(), b.Entry());
  EXPECT_EQ(a.Entry()->RefCount(), 2);
  TPngHeaderBytes wider = kHeader;
  // One changed header byte gives another stream key, so the same run makes a second entry.
  wider[3] = 200;
  auto third = NewRun({1, 2, 3});
  TSharedImageHold c = list.ShareByStream(wider, third);
  EXPECT_NE(c.Entry(), a.Entry());
  EXPECT_EQ(list.Count(), 2u);
  // Releasing one of the two holds only lowers the count; the entry leaves the list when a's
  // release takes it to zero, and c's entry stays.
  b.Release();
  EXPECT_EQ(a.Entry()->RefCount(), 1);
  a.Release();
  EXPECT_EQ(list.Count(), 1u);
}

TEST(PngImageDataEntry, ABufferClaimIsWaitedForAndAnAbandonedClaimCanBeTakenAgain) {
  TPngImageData entry(1);
  EXPECT_EQ(entry.BufferSize(TSharedBuffer::Alpha), -1) << "no size before a buffer";
  // The first Claim on an empty slot returns Produce true: that caller must Publish or Abandon,
  // and other claimers block until it does.
  TPngImageData::TClaim claim = entry.Claim(TSharedBuffer::Alpha);
  ASSERT_TRUE(claim.Produce);
  EXPECT_EQ(entry.Buffer(TSharedBuffer::Alpha), nullptr) << "being produced reads as no buffer";
  std::atomic<uint8_t*> seen{nullptr};
  std::thread waiter([&] {
    const TPngImageData::TClaim other = entry.Claim(TSharedBuffer::Alpha);
    EXPECT_FALSE(other.Produce);
    EXPECT_EQ(other.Size, 5u);
    seen = other.Buffer;
  });
  // The pause lets the waiter reach its Claim; seen still null means it is blocked there.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(seen.load(), nullptr) << "the other thread waits";
  auto buffer = std::make_unique<uint8_t[]>(5);
  uint8_t* published = buffer.get();
  // Publish stores the buffer with its size and wakes the waiter, whose claim returns Produce
  // false with this very pointer and size 5.
  entry.Publish(TSharedBuffer::Alpha, std::move(buffer), 5);
  waiter.join();
  EXPECT_EQ(seen.load(), published);
  EXPECT_EQ(entry.BufferSize(TSharedBuffer::Alpha), 5);

  ASSERT_TRUE(entry.Claim(TSharedBuffer::Pixels).Produce);
  // Abandon empties the slot, so the next Claim produces again; the second Abandon releases that
  // claim too.
  entry.Abandon(TSharedBuffer::Pixels);
  EXPECT_TRUE(entry.Claim(TSharedBuffer::Pixels).Produce) << "an abandoned slot is empty again";
  entry.Abandon(TSharedBuffer::Pixels);
}

TEST(PngImageDataEntry, TheCompressedRunIsDecodedByOneThreadWhichNeverWaitsForItself) {
  TPngImageData entry(1);
  entry.PutCompressed(NewRun({9, 9}));
  // The first TakeCompressed hands over the run, and the taking thread becomes the decoding one.
  std::unique_ptr<TCompressedRun> mine = entry.TakeCompressed();
  ASSERT_NE(mine, nullptr);
  // Asking again from that same thread returns null at once instead of waiting for itself.
  EXPECT_EQ(entry.TakeCompressed(), nullptr) << "the decoding thread asking again does not wait";
  std::atomic<bool> other_done{false};
  std::unique_ptr<TCompressedRun> others;
  std::thread other([&] {
    others = entry.TakeCompressed();
    other_done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(other_done) << "another thread waits for the decode";
  // The decode failed: the run is given back, and the waiting thread takes it.
  entry.PutCompressed(std::move(mine));
  other.join();
  ASSERT_NE(others, nullptr);
  EXPECT_EQ(*others, TCompressedRun({9, 9}));
  // Putting back null ends the run for good: HasCompressed is false, and later takes return null
  // without waiting.
  entry.PutCompressed(nullptr);
  EXPECT_FALSE(entry.HasCompressed());
  EXPECT_EQ(entry.TakeCompressed(), nullptr);
}

}  // namespace
