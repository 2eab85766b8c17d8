// TPngImage::DrawEx against the platform's AlphaBlend of the same picture in
// the same run, under Wine.
//
// Pictures of 16 x 16, 32 x 32 and 100 x 30 pixels (straight alpha, a rounded
// panel with a soft edge: transparent outside, opaque inside) drawn at their
// size, at opacity 255 and 128, into 32-bit and 24-bit DIB sections. The
// reference is AlphaBlend of the same picture, premultiplied, from a memory
// DC with per-pixel alpha and the same constant opacity. Then a 1024 x 768
// scene of 30 pictures (the sizes above and a few larger panels) drawn into
// a 32-bit DIB, and the Gaussian blur of a 400 x 300 picture; the scene and
// the blur together should take less than one frame at 60 Hz (16.7 ms).
// A ratio below 1.0 means faster than AlphaBlend.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/drawing/drawing_surfaces_win.h"
#include "bench/harness.h"
#include "engine/engine_startup.h"
#include "engine/image/picture/png_image_win.h"
#include "engine/image/pixels/pixel_tables.h"

namespace {

void AlphaBlendDraw(HDC dc, int32_t x, int32_t y, TBlendSource& source, int32_t w, int32_t h, uint8_t opacity) {
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, opacity, AC_SRC_ALPHA};
  AlphaBlend(dc, x, y, w, h, source.Dc, 0, 0, w, h, blend);
}

void EngineDraw(HDC dc, int32_t x, int32_t y, TPngImage& image, uint8_t opacity) {
  image.DrawEx(dc, x, 0, psfDefault, false, opacity, image.Height(), image.Width(), 0, 0, image.Height(),
               image.Width(), y);
}

void SinglePictures() {
  // Short runs, many times: on a shared machine a long run is rarely left alone.
  constexpr int kDraws = 200;
  bench::PrintHeader("DrawEx of one picture (200 draws) against AlphaBlend");
  struct TSize {
    int32_t Width, Height;
  } sizes[] = {{16, 16}, {32, 32}, {100, 30}};
  for (int bits : {32, 24}) {
    TSurface surface(400, 300, bits);
    for (const TSize& size : sizes) {
      TPngImagePtr image = MakePanel(size.Width, size.Height, 7);
      TBlendSource source(*image);
      for (uint8_t opacity : {255, 128}) {
        const auto engine = [&] {
          for (int i = 0; i < kDraws; ++i) EngineDraw(surface.Dc, (i * 37) % 280, (i * 13) % 250, *image, opacity);
          GdiFlush();
        };
        const auto platform = [&] {
          for (int i = 0; i < kDraws; ++i)
            AlphaBlendDraw(surface.Dc, (i * 37) % 280, (i * 13) % 250, source, size.Width, size.Height, opacity);
          GdiFlush();
        };
        const auto [reference, ours] = bench::BestSecondsInTurns(25, platform, engine);
        const std::string name = std::to_string(size.Width) + "x" + std::to_string(size.Height) + " opacity " +
                                 std::to_string(opacity) + " into " + std::to_string(bits) + "-bit";
        bench::PrintRow("AlphaBlend " + name, reference, reference);
        bench::PrintRow("DrawEx     " + name, ours, reference);
      }
    }
  }
}

void Scene() {
  bench::PrintHeader("A 1024 x 768 scene of 30 pictures, and a 400 x 300 blur");
  struct TPlaced {
    int32_t X, Y, Width, Height;
    uint8_t Opacity;
  };
  std::vector<TPlaced> placed;
  std::mt19937 random(30);
  const int32_t sizes[][2] = {{16, 16}, {32, 32}, {100, 30}, {200, 120}, {320, 200}};
  for (int i = 0; i < 30; ++i) {
    const auto& size = sizes[i < 24 ? i % 3 : 3 + i % 2];
    placed.push_back({int32_t(random() % uint32_t(1024 - size[0])), int32_t(random() % uint32_t(768 - size[1])),
                      size[0], size[1], uint8_t(i % 4 == 0 ? 160 : 255)});
  }
  std::vector<TPngImagePtr> images;
  std::vector<std::unique_ptr<TBlendSource>> sources;
  for (const TPlaced& p : placed) {
    images.push_back(MakePanel(p.Width, p.Height, uint32_t(p.X)));
    sources.push_back(std::make_unique<TBlendSource>(*images.back()));
  }
  TSurface frame(1024, 768, 32);
  const auto engine = [&] {
    for (size_t i = 0; i < placed.size(); ++i) EngineDraw(frame.Dc, placed[i].X, placed[i].Y, *images[i], placed[i].Opacity);
    GdiFlush();
  };
  const auto platform = [&] {
    for (size_t i = 0; i < placed.size(); ++i)
      AlphaBlendDraw(frame.Dc, placed[i].X, placed[i].Y, *sources[i], placed[i].Width, placed[i].Height,
                     placed[i].Opacity);
    GdiFlush();
  };
  TPngImagePtr shadow = MakePanel(400, 300, 5);
  const auto blur = [&] { shadow->Blur(6, 0, 0, 0, 0); };
  const double reference = bench::BestSeconds(platform, 20);
  const double scene = bench::BestSeconds(engine, 20);
  const double blurred = bench::BestSeconds(blur, 20);
  bench::PrintRow("AlphaBlend scene", reference, reference);
  bench::PrintRow("DrawEx scene", scene, reference);
  bench::PrintRow("Blur(6) of 400x300", blurred, reference);
  bench::PrintRow("DrawEx scene + blur (target < 16 ms)", scene + blurred, reference);
}

}  // namespace

int main() {
  StartEngine();
  SinglePictures();
  Scene();
  StopEngine();
  return 0;
}
