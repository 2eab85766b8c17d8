/*
 * Keeps a pool of up to kScratchPoolSlots blank 32-bit PNG images for the main thread.
 * AcquireScratch32 reuses an idle pooled image of the right format that is large enough, claiming
 * it through TScratchImagePool::Take. Failing that, it makes an enlarged image and stores it in a
 * free slot or in place of an evicted one. The pool holds one reference on each image, so a usage
 * count of 1 means idle. Off the main thread, or before CreateScratchImagePool, each request gets
 * an unpooled image of exactly the requested size.
 */
#include "engine/image/picture/scratch_images_win.h"

#include <algorithm>
#include <array>
#include <memory>

#include "engine/image/png/png_errors.h"

namespace {

struct TPoolState {
  std::array<TPngImage*, kScratchPoolSlots> Slots{};
  DWORD MainThread = 0;
};
std::unique_ptr<TPoolState> g_pool;

// A pooled image's side: the request plus a margin, within PNG's limit.
int32_t Enlarged(int32_t side) {
  // Example: side 30 gives 30 + 100 = 130; side 600 gives 600 + 200 = 800; the result is capped at
  // kPngMaxSide.
  return int32_t(std::min<int64_t>(int64_t(side) + std::max(side / 3, 100), kPngMaxSide));
}

int64_t Area(const TPngImage& image) { return int64_t(image.Width()) * int64_t(image.Height()); }

}  // namespace

class TScratchImagePool {
 public:
  static TPngImage* Take(TPngImage& image) {
    // A count of exactly 2 (the pool plus this caller) means the image was idle; anything else
    // means another holder exists, so the reference just taken is dropped.
    if (image.AddRef(true) != 2) {
      image.Release();
      return nullptr;
    }
    TPngPicture& picture = image.Picture();
    // The picture's settings are reset so that nothing a previous caller set carries over.
    picture.AlphaMode = TPngAlphaMode::Straight;
    picture.ShareAllowed = false;
    picture.Options = {};
    picture.Filters = kPngDefaultFilters;
    picture.CompressionLevel = 1;
    picture.InterlaceMethod = 0;
    return &image;
  }

  // Drops the pool's hold on an image; one still in use keeps the DC state
  // its caller saved, to be restored when that caller lets go.
  static void Evict(TPngImage& image) {
    // When the pool's reference is the last one, Free releases the image normally.
    if (image.UsageCount() <= 1) {
      image.Free();
      return;
    }
    // The index is cleared around Free so the caller's saved DC state is not acted on now. The
    // level drops by one for the pool's released hold, and the index is restored for the caller's
    // own release.
    const int32_t saved = image.saved_dc_index_;
    image.saved_dc_index_ = 0;
    image.Free();
    image.saved_dc_level_ -= 1;
    image.saved_dc_index_ = saved;
  }
};

void CreateScratchImagePool(DWORD main_thread) {
  g_pool = std::make_unique<TPoolState>();
  g_pool->MainThread = main_thread;
}

void FreeScratchImagePool() {
  if (!g_pool) return;
  for (TPngImage*& image : g_pool->Slots) {
    if (image) TScratchImagePool::Evict(*image);
    image = nullptr;
  }
  g_pool.reset();
}

TPngImage* ScratchPoolSlot(int slot) {
  return g_pool && slot >= 0 && slot < kScratchPoolSlots ? g_pool->Slots[size_t(slot)] : nullptr;
}

TPngImagePtr AcquireScratch32(const TScratchRequest& request) {
  constexpr uint8_t color_type = kPngTrueColorAlpha, bit_depth = 8;
  const int32_t width = request.Width, height = request.Height;
  if (width < 0 || height < 0 || width > kPngMaxSide || height > kPngMaxSide)
    RaisePng<EPngInvalidSize>(u"Invalid scratch image size.");
  // Unpooled images are made at exactly the requested size.
  if (!g_pool || GetCurrentThreadId() != g_pool->MainThread) {
    TPngImagePtr image(CreateObject<TPngImage>());
    image->CreateBlank(color_type, bit_depth, true, request.WithDc, height, width);
    return image;
  }
  auto& slots = g_pool->Slots;
  for (TPngImage* image : slots) {
    // Only idle images with enough room and an RGBA 8-bit header are reused.
    if (!image || image->UsageCount() != 1 || image->Width() < width || image->Height() < height) continue;
    const TChunkIHDR* header = image->Picture().Header();
    if (!header || header->ColorType != color_type || header->BitDepth != bit_depth) continue;
    if (TPngImage* taken = TScratchImagePool::Take(*image)) return TPngImagePtr(taken);
  }
  TPngImagePtr fresh(CreateObject<TPngImage>());
  fresh->CreateBlank(color_type, bit_depth, true, request.WithDc, Enlarged(height), Enlarged(width));
  fresh->Picture().ShareAllowed = false;
  // This reference is the pool's own; together with the returned pointer, the count becomes 2.
  fresh->AddRef(true);
  auto empty = std::find(slots.begin(), slots.end(), nullptr);
  if (empty == slots.end()) {
    // The smallest idle image; slot 0 is the first choice whatever its state.
    auto smallest = [&](bool idle_only) {
      size_t chosen = 0;
      for (size_t i = 1; i < slots.size(); ++i) {
        // The first pass skips busy images and the second skips idle ones, but slot 0 starts as
        // the choice in both.
        if (idle_only && slots[i]->UsageCount() > 1) continue;
        if (!idle_only && slots[i]->UsageCount() <= 1) continue;
        if (Area(*slots[i]) < Area(*slots[chosen])) chosen = i;
      }
      return chosen;
    };
    size_t victim = smallest(true);
    // Example: slot 0 busy at area 100 and slot 3 idle at 500. The idle pass keeps slot 0, so the
    // smallest busy image is chosen instead.
    if (slots[victim]->UsageCount() > 1) victim = smallest(false);
    TScratchImagePool::Evict(*slots[victim]);
    empty = slots.begin() + ptrdiff_t(victim);
  }
  *empty = fresh.get();
  return fresh;
}
