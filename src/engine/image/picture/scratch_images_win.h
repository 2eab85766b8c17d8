#pragma once
// Scratch images: temporary surfaces for drawing code, taken from a pool of
// 8 images on the main thread so that repeated painting does not allocate.
//
// A pooled image is held by the pool (usage count 1 while idle); a caller
// gets it with the count raised to 2 and the DC state saved, and gives it
// back by freeing it. Pooled images are made larger than asked (each side
// by max(side div 3, 100), at most 65535) and may be larger than the
// request: callers draw into their top-left part. When all slots are full
// a new image evicts the smallest idle one (or, when every one is in use,
// the smallest in use, which lives on for its caller).

#include "vcl/win_api.h"

#include "engine/image/picture/png_image_win.h"

inline constexpr int kScratchPoolSlots = 8;

// Starts and stops the pool; `main_thread` is the only thread that uses it.
void CreateScratchImagePool(DWORD main_thread);
void FreeScratchImagePool();

// What a caller asks of a scratch image: 32-bit pixels (8-bit RGBA, alpha
// inside the pixels) of at least Width x Height.
struct TScratchRequest {
  int32_t Width = 0, Height = 0;
  // A DIB section with a memory DC, falling back to plain memory when the
  // section cannot be made; else plain memory.
  bool WithDc = true;
};

// A blank 32-bit image of at least the size asked for (exactly that size
// off the main thread or without a pool). Never smaller: sizes outside
// 0..65535 raise EPngInvalidSize, memory that cannot be had EPNGOutMemory.
TPngImagePtr AcquireScratch32(const TScratchRequest& request);

// The pool's image in `slot`, or nullptr (for tests and diagnostics).
TPngImage* ScratchPoolSlot(int slot);
