#pragma once
// TPngImageData: one entry of the cache of shared decoded image data. The
// pictures attached to it use its buffers (pixels, alpha plane, low bytes of
// 16-bit samples) instead of their own; a loaded picture's entry also holds
// the compressed image data until the first picture that needs pixels
// decodes them.
//
// Several threads may use one entry. Each buffer slot and the compressed
// run are claimed before they are produced: the claimant sees an empty slot,
// every other thread sees "being produced" and sleeps 2 ms per round until
// the value is there, never holding a lock while it waits. A claim that
// fails is given back, so nobody waits for a value that will not come.
// The count of attached pictures and the list membership belong to
// TPngImageDataList.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The compressed image data of a picture as the reader captured them.
using TCompressedRun = std::vector<uint8_t>;

enum class TSharedBuffer : uint8_t { Pixels = 0, Alpha = 1, Extra = 2 };
inline constexpr size_t kSharedBufferCount = 3;

// The 13 bytes of an IHDR chunk's data.
using TPngHeaderBytes = std::array<uint8_t, 13>;

class TPngImageData {
 public:
  explicit TPngImageData(uint64_t key) : key_(key) {}
  // Frees every buffer and the compressed run it still holds.
  ~TPngImageData();
  TPngImageData(const TPngImageData&) = delete;
  TPngImageData& operator=(const TPngImageData&) = delete;

  uint64_t Key() const { return key_; }
  // Pictures attached; -1 while the entry is being created.
  int32_t RefCount() const;

  // The header of the file whose compressed run made the entry (all zeros
  // for an entry made from decoded pixels): a loader whose run has the same
  // key but another header must not share it.
  const TPngHeaderBytes& StreamHeader() const { return stream_header_; }

  // ---- Buffers.
  struct TClaim {
    uint8_t* Buffer = nullptr;  // the buffer, when it exists
    size_t Size = 0;
    bool Produce = false;       // the slot was empty and is now the caller's to fill
  };
  // The buffer of a slot, waiting while another thread produces it; an
  // empty slot is claimed for the caller, who must Publish or Abandon it.
  TClaim Claim(TSharedBuffer which);
  // Ends a claim with the buffer filled (the entry owns it from now on).
  void Publish(TSharedBuffer which, std::unique_ptr<uint8_t[]> buffer, size_t size);
  // Ends a claim without a buffer: the slot is empty again.
  void Abandon(TSharedBuffer which);
  // The buffer now: nullptr while the slot is empty or being produced.
  uint8_t* Buffer(TSharedBuffer which) const;
  // Its size in bytes; -1 while there is none.
  int64_t BufferSize(TSharedBuffer which) const;
  // Hands the slot's buffer to the caller when it is `expected` (the last
  // picture attached keeps the buffers it uses); nullptr otherwise.
  std::unique_ptr<uint8_t[]> TakeBuffer(TSharedBuffer which, const uint8_t* expected);

  // ---- The compressed run.
  // The run, for the caller to decode: nullptr when there is nothing to
  // decode (it was decoded, or this very thread is decoding it). While
  // another thread decodes it this waits, then returns nullptr when that
  // decode ended, or the run when that thread gave it back.
  std::unique_ptr<TCompressedRun> TakeCompressed();
  // Ends a decode: nullptr drops the run (decoded), a run gives it back for
  // another try (the decode could not be done).
  void PutCompressed(std::unique_ptr<TCompressedRun> run);
  bool HasCompressed() const;

 private:
  friend class TPngImageDataList;
  friend class TSharedImageHold;  // an entry no list holds any more ends with its last hold

  uintptr_t slots_[kSharedBufferCount] = {};  // 0 empty, kBusy being produced, else a new[]'d buffer
  int64_t sizes_[kSharedBufferCount] = {-1, -1, -1};
  int32_t ref_count_ = 0;
  uint64_t key_;
  TPngHeaderBytes stream_header_{};
  uintptr_t compressed_ = 0;       // 0 none, kBusy being decoded, else a TCompressedRun*
  uint64_t compressed_owner_ = 0;  // the thread decoding it
};

// A small number naming the calling thread (never 0).
uint64_t CurrentThreadTag();
