#pragma once
// What the control benchmarks share: the run inside the engine, a PNG
// picture of a disc with a soft edge over clear corners, and a control
// painted into a DC as its parent would paint it.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "engine/engine_startup.h"
#include "engine/image/picture/png_image_win.h"
#include "vcl/control.h"
#include "vcl/handle_owners.h"
#include "vcl/picture.h"

namespace bench {

// Runs `body` between the engine's start-up and shut-down, so that whatever
// it makes is gone before the engine stops; 1 when the engine does not start.
template <class Body>
int RunInsideEngine(Body body) {
  if (!StartEngine()) {
    std::fprintf(stderr, "the engine did not start\n");
    return 1;
  }
  body();
  StopEngine();
  return 0;
}

// A `side` x `side` disc of one colour (blue, green, red), its edge
// antialiased into the alpha plane.
inline std::unique_ptr<TPicture> SoftDisc(int32_t side, uint8_t blue, uint8_t green, uint8_t red) {
  TPngImagePtr png(new TPngImage());
  png->CreateBlank(6, 8, true, false, side, side);
  const double radius = side / 2.0;
  for (int32_t y = 0; y < side; ++y) {
    uint8_t* bgra = png->GetPixelLine(y);
    for (int32_t x = 0; x < side; ++x, bgra += 4) {
      const double d = std::hypot(x + 0.5 - radius, y + 0.5 - radius);
      bgra[0] = blue;
      bgra[1] = green;
      bgra[2] = red;
      bgra[3] = static_cast<uint8_t>(255 * std::fmax(0.0, std::fmin(1.0, radius + 0.5 - d)));
    }
  }
  auto picture = std::make_unique<TPicture>();
  picture->Assign(png.get());
  return picture;
}

// Origin at the control, clipped to it.
inline void PaintControl(TControl& control, HDC dc) {
  TSavedDC saved(dc);
  IntersectClipRect(dc, 0, 0, control.Width(), control.Height());
  control.Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
}

}  // namespace bench
