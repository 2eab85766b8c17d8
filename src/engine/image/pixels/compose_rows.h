#pragma once
// Composition of many rows with the same options onto destination rows of one
// layout, the kernel chosen once for them all: the way drawings compose.
// Onto 32-bit rows it is ComposeRow; onto 24-bit rows (blue, green, red) it
// gives the colours that ComposeRow gives the same pixels made 32-bit with
// alpha 255, in place, without a 32-bit copy.

#include <cstdint>

#include "engine/image/pixels/compose.h"
#include "engine/image/pixels/pixel_view.h"

// The parameters of a row as the kernels read them.
struct TComposeRowSetup {
  uint32_t KeyBits;    // 24-bit key in pixel order; 0xFFFFFFFF: no key
  uint8_t Alpha;
  bool Premultiplied;
  bool Gray;
  bool MultiplyFirst;  // PremultiplyFirst below full opacity (Premultiplied is then set)
};

using TComposeRowFn = void (*)(uint8_t* dest, const uint8_t* source, int32_t count, const TComposeRowSetup& setup);

class TRowComposer {
 public:
  // `dest_layout` is Bgra32 or Bgr24. The kernel is the one for the SIMD
  // level active now.
  TRowComposer(const TComposeParams& params, TPixelLayout dest_layout)
      : setup_(SetupOf(params)), row_(KernelFor(setup_, dest_layout)) {}
  // Composes `count` BGRA source pixels over `count` destination pixels; the
  // rows may not overlap.
  void operator()(uint8_t* dest, const uint8_t* source, int32_t count) const {
    // The kernel gets a copy: were the composer's address handed out (here
    // or to the functions below), the loops of whatever holds it would
    // reload their own pointers after every byte they store.
    const TComposeRowSetup setup = setup_;
    if (count > 0) row_(dest, source, count, setup);
  }

 private:
  static TComposeRowSetup SetupOf(const TComposeParams& params);
  static TComposeRowFn KernelFor(TComposeRowSetup setup, TPixelLayout dest_layout);

  TComposeRowSetup setup_;
  TComposeRowFn row_;
};
