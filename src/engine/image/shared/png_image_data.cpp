/*
 * Each buffer slot and the compressed run are one word changed by atomic compare-exchange: 0 for
 * empty, kBusy while a thread produces or decodes, otherwise the pointer. Claim and TakeCompressed
 * move a word to kBusy. Publish, Abandon and PutCompressed end that state, and other threads poll
 * every 2 ms until it ends.
 */
#include "engine/image/shared/png_image_data.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "rtl/sync.h"

namespace {

constexpr uintptr_t kBusy = 1;

void WaitARound() { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }

size_t Index(TSharedBuffer which) { return size_t(which); }

}  // namespace

uint64_t CurrentThreadTag() {
  // Tags count up from 1 in the order threads first call this, so 0 stays free to mean that no
  // thread is decoding.
  static std::atomic<uint64_t> next{1};
  thread_local const uint64_t tag = next.fetch_add(1);
  return tag;
}

TPngImageData::~TPngImageData() {
  for (uintptr_t slot : slots_)
    if (slot > kBusy) delete[] reinterpret_cast<uint8_t*>(slot);
  if (compressed_ > kBusy) delete reinterpret_cast<TCompressedRun*>(compressed_);
}

int32_t TPngImageData::RefCount() const { return AtomicLoad(const_cast<int32_t&>(ref_count_)); }

TPngImageData::TClaim TPngImageData::Claim(TSharedBuffer which) {
  uintptr_t& slot = slots_[Index(which)];
  for (;;) {
    // A 0 becomes kBusy for this caller. A pointer is returned with its size, which Publish stored
    // before the pointer. kBusy means wait and try again.
    const uintptr_t before = AtomicCmpExchange(slot, kBusy, uintptr_t(0));
    if (before == 0) return {nullptr, 0, true};
    if (before != kBusy)
      return {reinterpret_cast<uint8_t*>(before), size_t(AtomicLoad(sizes_[Index(which)])), false};
    WaitARound();
  }
}

void TPngImageData::Publish(TSharedBuffer which, std::unique_ptr<uint8_t[]> buffer, size_t size) {
  // The size first: whoever sees the buffer sees its size.
  AtomicStore(sizes_[Index(which)], int64_t(size));
  AtomicStore(slots_[Index(which)], reinterpret_cast<uintptr_t>(buffer.release()));
}

// A waiting Claim then sees 0 and takes over the production.
void TPngImageData::Abandon(TSharedBuffer which) { AtomicStore(slots_[Index(which)], uintptr_t(0)); }

uint8_t* TPngImageData::Buffer(TSharedBuffer which) const {
  const uintptr_t value = AtomicLoad(const_cast<uintptr_t&>(slots_[Index(which)]));
  return value > kBusy ? reinterpret_cast<uint8_t*>(value) : nullptr;
}

int64_t TPngImageData::BufferSize(TSharedBuffer which) const {
  return Buffer(which) ? AtomicLoad(const_cast<int64_t&>(sizes_[Index(which)])) : -1;
}

std::unique_ptr<uint8_t[]> TPngImageData::TakeBuffer(TSharedBuffer which, const uint8_t* expected) {
  if (!expected) return nullptr;
  const uintptr_t value = reinterpret_cast<uintptr_t>(expected);
  // Succeeds only while the slot still holds that very buffer; emptying the slot keeps the
  // destructor from freeing what the caller now owns.
  if (AtomicCmpExchange(slots_[Index(which)], uintptr_t(0), value) != value) return nullptr;
  return std::unique_ptr<uint8_t[]>(const_cast<uint8_t*>(expected));
}

std::unique_ptr<TCompressedRun> TPngImageData::TakeCompressed() {
  const uint64_t me = CurrentThreadTag();
  for (;;) {
    const uintptr_t value = AtomicLoad(compressed_);
    if (value == 0) return nullptr;
    if (value == kBusy) {
      // A thread never waits for itself: it is inside its own decode.
      if (AtomicLoad(compressed_owner_) == me) return nullptr;
      WaitARound();
      continue;
    }
    if (AtomicCmpExchange(compressed_, kBusy, value) == value) {
      // Until this store, other threads read the 0 left by construction or by PutCompressed, which
      // names no thread, so they wait.
      AtomicStore(compressed_owner_, me);
      return std::unique_ptr<TCompressedRun>(reinterpret_cast<TCompressedRun*>(value));
    }
  }
}

void TPngImageData::PutCompressed(std::unique_ptr<TCompressedRun> run) {
  AtomicStore(compressed_owner_, uint64_t(0));
  AtomicStore(compressed_, reinterpret_cast<uintptr_t>(run.release()));
}

bool TPngImageData::HasCompressed() const { return AtomicLoad(const_cast<uintptr_t&>(compressed_)) != 0; }
