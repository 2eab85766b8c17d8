#pragma once
// Working memory a thread keeps between draws, so that repeated small draws
// do not allocate. A lease takes the thread's block when it is free and the
// request is small enough to keep; otherwise (a draw nested in another that
// holds the block, or a large request) it takes memory of its own, given
// back with the lease. Taken without raising: Data() is null when the
// memory cannot be had.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

// One per thread and purpose (declared thread_local by its user).
struct TKeptBlock {
  std::unique_ptr<uint8_t[]> Block;
  size_t Size = 0;
  bool InUse = false;
};

class TBlockLease {
 public:
  TBlockLease(TKeptBlock& kept, size_t bytes, size_t keep_limit) {
    if (bytes <= keep_limit && !kept.InUse) {
      if (kept.Size < bytes) {
        kept.Block.reset(new (std::nothrow) uint8_t[bytes]);
        kept.Size = kept.Block ? bytes : 0;
      }
      if (kept.Block) {
        data_ = kept.Block.get();
        in_use_ = &kept.InUse;
        kept.InUse = true;
        return;
      }
    }
    own_.reset(new (std::nothrow) uint8_t[bytes]);
    data_ = own_.get();
  }
  ~TBlockLease() {
    if (in_use_) *in_use_ = false;
  }
  TBlockLease(const TBlockLease&) = delete;
  TBlockLease& operator=(const TBlockLease&) = delete;
  uint8_t* Data() const { return data_; }

 private:
  std::unique_ptr<uint8_t[]> own_;
  uint8_t* data_ = nullptr;
  bool* in_use_ = nullptr;
};
