#pragma once
// TPngImageDataList: the process-wide cache of shared decoded image data,
// and TSharedImageHold, one picture's hold on an entry of it.
//
// Pictures loaded from files whose compressed image data (and header) are
// byte-identical attach to one entry (ShareByStream) and decode once; a
// picture copied from another shares the other's decoded buffers
// (ShareByContent). A picture about to change its pixels detaches first: the
// last one attached keeps the buffers, any other copies them (Detach). The
// entries are kept sorted by their unsigned 64-bit key; every operation on
// the list and every change of an entry's count that can end it take the
// list's monitor. The list is created by the image engine's start-up and
// freed by its shut-down; while there is none, nothing is shared.
//
// A picture is used by one thread at a time; different pictures attached to
// one entry may be used by different threads.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/image/png/png_chunks.h"
#include "engine/image/shared/png_image_data.h"
#include "rtl/sync.h"

class TPngImageDataList;

// One counted hold on an entry. Releasing it (or destroying it) drops the
// count, and the entry goes with its last hold.
class TSharedImageHold {
 public:
  TSharedImageHold() = default;
  ~TSharedImageHold() { Release(); }
  TSharedImageHold(TSharedImageHold&& other) noexcept : entry_(other.entry_) { other.entry_ = nullptr; }
  TSharedImageHold& operator=(TSharedImageHold&& other) noexcept;
  TSharedImageHold(const TSharedImageHold&) = delete;
  TSharedImageHold& operator=(const TSharedImageHold&) = delete;

  TPngImageData* Entry() const { return entry_; }
  explicit operator bool() const { return entry_ != nullptr; }
  void Release();

 private:
  friend class TPngImageDataList;
  TPngImageData* entry_ = nullptr;
};

class TPngImageDataList {
 public:
  TPngImageDataList() = default;
  // Entries still held by pictures stay alive for them and go with their
  // last hold; the others are freed.
  ~TPngImageDataList();
  TPngImageDataList(const TPngImageDataList&) = delete;
  TPngImageDataList& operator=(const TPngImageDataList&) = delete;

  // A hold on the entry for a captured run under this header; the entry
  // takes the run over when it is new, and the run is freed when an entry
  // existed. An empty hold, with the run left to the caller, when the entry
  // of that key was made under another header (a collision: the caller
  // decodes its run privately).
  TSharedImageHold ShareByStream(const TPngHeaderBytes& header, std::unique_ptr<TCompressedRun>& run);

  // A hold for a copy of `source`, whose buffers become (or already are)
  // an entry's: `source_hold` is the source's own hold and is set when the
  // source was not attached yet. Empty when the source cannot share: no
  // pixels, pixels it does not own (a device section's bits), or an entry
  // of the same key whose bytes differ or are not all there; the caller then
  // copies.
  TSharedImageHold ShareByContent(TChunkIHDR& source, TSharedImageHold& source_hold);

  // Copy-on-write. True when `header` now owns its buffers alone (it was the
  // only one attached: the entry is gone and its buffers are the header's);
  // false when others are attached and the caller must copy the buffers and
  // then release its hold. EPNGOutMemory "PNG, ShareImageData.RefCount <= 0"
  // when the entry's count is not positive.
  bool Detach(TChunkIHDR& header, TSharedImageHold& hold);

  // Drops the hold; the entry is removed and freed with its last hold.
  void ReleaseShared(TSharedImageHold& hold);

  // ---- The sorted list.
  size_t Count() const;
  TPngImageData* Item(size_t index) const;
  // Whether an entry with the probe's key exists, and the position of the
  // first entry whose key is not below it (where it would be inserted).
  bool Search(uint64_t key, size_t& index) const;

 private:
  // Removes the entry from the list when it is there (under the monitor).
  void Remove(TPngImageData* entry);

  mutable TMonitorLock lock_;
  std::vector<TPngImageData*> entries_;  // owned, sorted by key, no duplicates
  mutable TPngImageData probe_{0};       // the key searched for
};

// The process-wide list, or nullptr outside the image engine's start-up
// and shut-down.
TPngImageDataList* PngImageDataList();
void CreatePngImageDataList();
void FreePngImageDataList();
