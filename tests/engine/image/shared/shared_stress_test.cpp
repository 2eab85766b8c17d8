// Eight threads loading, reading, copying, changing and freeing pictures of
// a few files for a bounded time: every picture read shows its file's
// pixels whole, every change stays in its picture, and nothing is left.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <thread>

#include "shared_test_support.h"

namespace {

std::vector<uint8_t> Bytes(const TPngPicture& picture) {
  picture.EnsureDecoded();
  const TChunkIHDR& h = *picture.Header();
  std::vector<uint8_t> all(h.PixelData.Data(), h.PixelData.Data() + h.PixelData.Size);
  if (h.AlphaData) all.insert(all.end(), h.AlphaData.Data(), h.AlphaData.Data() + h.AlphaData.Size);
  if (h.ExtraData) all.insert(all.end(), h.ExtraData.Data(), h.ExtraData.Data() + h.ExtraData.Size);
  return all;
}

TEST(SharedPicturesStress, EightThreadsLoadReadCopyChangeAndFree) {
  const std::vector<std::vector<uint8_t>> files = {MakePngFile(64, 48, 1), MakePngFile(40, 40, 2, 2, 16),
                                                   MakePngFile(33, 17, 3, 6, 8, true)};
  std::vector<std::vector<uint8_t>> expected;
  for (const auto& file : files) {
    TPngPicture reference;
    LoadPicture(reference, file);
    expected.push_back(Bytes(reference));
  }
  TSharedListScope scope;
  std::atomic<int> torn{0}, leaked_changes{0}, rounds{0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
  auto work = [&](unsigned seed) {
    std::mt19937 random(seed);
    // A few pictures kept across rounds, so that entries outlive one round
    // and are met by the other threads.
    struct THeld {
      std::unique_ptr<TPngPicture> Picture;
      size_t File = 0;
      bool Changed = false;
    };
    std::vector<THeld> held(4);
    while (std::chrono::steady_clock::now() < deadline) {
      THeld& slot = held[random() % held.size()];
      const size_t file = random() % files.size();
      switch (random() % 4) {
        case 0:  // load (freeing what the slot held)
          slot.Picture = std::make_unique<TPngPicture>();
          LoadPicture(*slot.Picture, files[file]);
          slot.File = file;
          slot.Changed = false;
          break;
        case 1:  // copy another held picture
          if (THeld& from = held[random() % held.size()]; from.Picture && &from != &slot) {
            slot.Picture = std::make_unique<TPngPicture>();
            slot.Picture->Assign(*from.Picture);
            slot.File = from.File;
            slot.Changed = from.Changed;
          }
          break;
        case 2:  // change
          if (slot.Picture) {
            slot.Picture->SetPixel(int32_t(random() % 16), 0, 0x00FF00FFu ^ random());
            slot.Changed = true;
          }
          break;
        default:  // free
          slot.Picture.reset();
          break;
      }
      // Read every unchanged picture whole (what drawing reads).
      for (const THeld& h : held)
        if (h.Picture && !h.Changed && Bytes(*h.Picture) != expected[h.File]) ++torn;
      ++rounds;
    }
    // A fresh load after all the changes still shows the file.
    TPngPicture last;
    LoadPicture(last, files[seed % files.size()]);
    if (Bytes(last) != expected[seed % files.size()]) ++leaked_changes;
  };
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < 8; ++i) threads.emplace_back(work, 1000 + i);
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(leaked_changes.load(), 0);
  EXPECT_GT(rounds.load(), 100);
  EXPECT_EQ(scope.List().Count(), 0u) << "every entry went with its last picture";
}

}  // namespace
