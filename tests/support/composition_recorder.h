#pragma once
// A composition seam for tests: reports desktop composition on or off as
// the test says (Wine always reports it off) and records every layered
// window update (size, blend, flags and the pushed pixels) before passing
// it to the platform. Buffered painting stays the platform's.
//
//   TCompositionRecorder recorder;           // composition on
//   ScopedComposition in_force(recorder);
//   ... paint ...
//   EXPECT_EQ(recorder.pushes.size(), 1u);

#include "vcl/win_api.h"

#include <cstdint>
#include <vector>

#include "vcl/composition.h"

struct TLayeredPush {
  HWND Window = nullptr;
  SIZE Size{};  // {0, 0} when the update gave none
  BLENDFUNCTION Blend{};
  DWORD Flags = 0;
  bool Succeeded = false;
  // The source's pixels over Size from its origin, 0xAARRGGBB, row by row
  // from the top; empty without a source.
  std::vector<uint32_t> Pixels;
};

class TCompositionRecorder : public TComposition {
 public:
  explicit TCompositionRecorder(bool composition_on = true) : composition_on(composition_on) {}

  bool composition_on;
  std::vector<TLayeredPush> pushes;

  bool DesktopComposition() override { return composition_on; }
  bool UpdateLayeredWindow(HWND window, HDC screen_dc, const POINT* position, const SIZE* size, HDC source,
                           const POINT* source_origin, COLORREF key, const BLENDFUNCTION* blend,
                           DWORD flags) override;
};
