/*
 * Keeps one process-wide list behind an atomic pointer, with its entries in a vector sorted by
 * key. Sharing a run or a copy adds to an entry's count under the monitor; releasing or detaching
 * takes from it. Whoever brings the count down deletes the entry, after removing it from the list
 * when there is one. Keys are computed before the monitor is taken, because they read every byte.
 */
#include "engine/image/shared/png_image_data_list.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "engine/image/png/png_errors.h"
#include "engine/image/shared/shared_data_keys.h"

namespace {

std::atomic<TPngImageDataList*> g_list{nullptr};

TPngBuffer& BufferOf(TChunkIHDR& header, TSharedBuffer which) {
  switch (which) {
    case TSharedBuffer::Pixels: return header.PixelData;
    case TSharedBuffer::Alpha: return header.AlphaData;
    case TSharedBuffer::Extra: break;
  }
  return header.ExtraData;
}

constexpr TSharedBuffer kBuffers[] = {TSharedBuffer::Pixels, TSharedBuffer::Alpha, TSharedBuffer::Extra};

}  // namespace

// ---- TSharedImageHold ------------------------------------------------------------

TSharedImageHold& TSharedImageHold::operator=(TSharedImageHold&& other) noexcept {
  // Moving a hold into itself must not release the entry it keeps.
  if (this != &other) {
    Release();
    entry_ = other.entry_;
    other.entry_ = nullptr;
  }
  return *this;
}

void TSharedImageHold::Release() {
  if (!entry_) return;
  if (TPngImageDataList* list = PngImageDataList()) {
    list->ReleaseShared(*this);
    return;
  }
  // The list is gone (shut down before this picture): the entry ends with its last hold.
  TPngImageData* entry = AtomicExchange(entry_, nullptr);
  if (AtomicDecrement(entry->ref_count_) < 1) delete entry;
}

// ---- The list ----------------------------------------------------------------------

TPngImageDataList::~TPngImageDataList() {
  // Entries still held stay allocated, and their last holds delete them through the list-less path
  // of Release.
  for (TPngImageData* entry : entries_)
    if (entry->RefCount() <= 0) delete entry;
}

size_t TPngImageDataList::Count() const {
  TMonitorGuard guard(lock_);
  return entries_.size();
}

TPngImageData* TPngImageDataList::Item(size_t index) const {
  TMonitorGuard guard(lock_);
  return index < entries_.size() ? entries_[index] : nullptr;
}

bool TPngImageDataList::Search(uint64_t key, size_t& index) const {
  TMonitorGuard guard(lock_);
  probe_.key_ = key;
  // A lower-bound binary search. With keys 10, 20, 30, searching 20 ends at index 1, found;
  // searching 25 ends at index 2, not found, which is where an insert keeps the order.
  ptrdiff_t low = 0, high = ptrdiff_t(entries_.size()) - 1;
  bool found = false;
  while (low <= high) {
    const ptrdiff_t middle = low + (high - low) / 2;
    const uint64_t there = entries_[size_t(middle)]->Key();
    if (probe_.Key() > there) {
      low = middle + 1;
    } else {
      high = middle - 1;
      if (probe_.Key() == there) found = true;
    }
  }
  index = size_t(low);
  return found;
}

void TPngImageDataList::Remove(TPngImageData* entry) {
  size_t index = 0;
  // The pointer is compared too, so another entry with that key is never erased.
  if (Search(entry->Key(), index) && entries_[index] == entry) entries_.erase(entries_.begin() + ptrdiff_t(index));
}

TSharedImageHold TPngImageDataList::ShareByStream(const TPngHeaderBytes& header, std::unique_ptr<TCompressedRun>& run) {
  const uint64_t key = StreamKey(header, *run);
  TSharedImageHold hold;
  bool existed = false;
  {
    TMonitorGuard guard(lock_);
    size_t index = 0;
    if (Search(key, index)) {
      TPngImageData* entry = entries_[index];
      if (entry->StreamHeader() != header) return hold;
      hold.entry_ = entry;
      existed = true;
    } else {
      auto entry = std::make_unique<TPngImageData>(key);
      entry->stream_header_ = header;
      entries_.insert(entries_.begin() + ptrdiff_t(index), entry.get());
      hold.entry_ = entry.release();
      // A new entry takes the run; its count goes from 0 to 1 below.
      hold.entry_->PutCompressed(std::move(run));
    }
    AtomicIncrement(hold.entry_->ref_count_);
  }
  // The run of an existing entry is freed after the monitor is released.
  if (existed) run.reset();
  return hold;
}

namespace {

// True when the entry holds exactly the source's bytes, buffer for buffer.
bool HoldsSameBytes(const TPngImageData& entry, TChunkIHDR& source) {
  for (TSharedBuffer which : kBuffers) {
    const TPngBuffer& buffer = BufferOf(source, which);
    const uint8_t* there = entry.Buffer(which);
    if (bool(buffer) != (there != nullptr)) return false;
    if (!buffer) continue;
    if (int64_t(buffer.Size) != entry.BufferSize(which) || std::memcmp(buffer.Data(), there, buffer.Size) != 0) return false;
  }
  return true;
}

// Whether every buffer the source has is its own plain memory.
bool OwnsItsBuffers(TChunkIHDR& source) {
  for (TSharedBuffer which : kBuffers) {
    const TPngBuffer& buffer = BufferOf(source, which);
    if (buffer && !buffer.Owned()) return false;
  }
  return true;
}

}  // namespace

TSharedImageHold TPngImageDataList::ShareByContent(TChunkIHDR& source, TSharedImageHold& source_hold) {
  TSharedImageHold copy;
  auto add_to_held = [&]() {
    copy.entry_ = source_hold.entry_;
    AtomicIncrement(copy.entry_->ref_count_);
  };
  // A source already attached only adds one more count to its entry.
  if (source_hold) {
    add_to_held();
    return copy;
  }
  if (!source.PixelData || !OwnsItsBuffers(source)) return copy;
  const uint64_t key = ContentKey(source);  // the long part, outside the monitor
  TMonitorGuard guard(lock_);
  if (source_hold) {
    add_to_held();
    return copy;
  }
  size_t index = 0;
  TPngImageData* entry = nullptr;
  if (Search(key, index)) {
    entry = entries_[index];
    // An entry whose bytes differ, or whose buffers are not all there, makes the call return empty
    // so the caller copies.
    if (!HoldsSameBytes(*entry, source)) return copy;
    // The source takes the entry's buffers for its own identical ones.
    for (TSharedBuffer which : kBuffers)
      if (TPngBuffer& buffer = BufferOf(source, which)) buffer.Borrow(entry->Buffer(which), buffer.Size);
  } else {
    // Room first: once the buffers moved into the entry, nothing may fail
    // (a failed insert would free what the source still points to).
    if (entries_.size() == entries_.capacity()) entries_.reserve(std::max<size_t>(16, 2 * entries_.capacity()));
    auto made = std::make_unique<TPngImageData>(key);
    // A count of -1 marks the entry as being created until it is in the list.
    made->ref_count_ = -1;
    for (TSharedBuffer which : kBuffers) {
      TPngBuffer& buffer = BufferOf(source, which);
      if (!buffer) continue;
      const size_t size = buffer.Size;
      uint8_t* bytes = buffer.Bytes.release();
      made->Publish(which, std::unique_ptr<uint8_t[]>(bytes), size);
      // The entry owns the bytes, and the source borrows the same bytes back, so no pixels are
      // copied.
      buffer.Borrow(bytes, size);
    }
    entries_.insert(entries_.begin() + ptrdiff_t(index), made.get());
    entry = made.release();
    AtomicStore(entry->ref_count_, 0);
  }
  // The count becomes 0 or the existing count, plus 2: one for the source's hold and one for the
  // returned copy.
  AtomicIncrement(entry->ref_count_, 2);  // the source and the copy
  source_hold.entry_ = entry;
  copy.entry_ = entry;
  return copy;
}

bool TPngImageDataList::Detach(TChunkIHDR& header, TSharedImageHold& hold) {
  TPngImageData* entry = hold.entry_;
  if (!entry) return true;
  {
    TMonitorGuard guard(lock_);
    // A count of 1 becomes 0 only when the caller is the one holder. Above 1 the entry stays
    // untouched, and 0 or less raises.
    const int32_t before = AtomicCmpExchange(entry->ref_count_, 0, 1);
    if (before <= 0) RaisePng<EPNGOutMemory>(u"PNG, ShareImageData.RefCount <= 0");
    if (before > 1) return false;
    Remove(entry);
    // The entry leaves the list and the hold before the monitor is released, so no thread can
    // attach to it from here on.
    hold.entry_ = nullptr;
  }
  // The only picture attached keeps the buffers it uses; the entry frees the rest.
  for (TSharedBuffer which : kBuffers) {
    TPngBuffer& buffer = BufferOf(header, which);
    // Owned buffers stay. A borrowed one is taken back only when the slot still holds that
    // pointer, and deleting the entry frees the rest.
    if (buffer.Owned()) continue;
    if (std::unique_ptr<uint8_t[]> bytes = entry->TakeBuffer(which, buffer.Borrowed))
      buffer.Adopt(std::move(bytes), buffer.Size);
  }
  delete entry;
  return true;
}

void TPngImageDataList::ReleaseShared(TSharedImageHold& hold) {
  // The exchange empties the hold first, so a hold is counted down once.
  TPngImageData* entry = AtomicExchange(hold.entry_, nullptr);
  if (!entry) return;
  {
    TMonitorGuard guard(lock_);
    if (AtomicDecrement(entry->ref_count_) >= 1) return;
    Remove(entry);
  }
  delete entry;
}

// ---- The process-wide list -------------------------------------------------------------

TPngImageDataList* PngImageDataList() { return g_list.load(); }

void CreatePngImageDataList() {
  if (!g_list.load()) g_list.store(new TPngImageDataList);
}

// The pointer is cleared before the delete, so holds released from then on take the list-less
// path.
void FreePngImageDataList() { delete g_list.exchange(nullptr); }
