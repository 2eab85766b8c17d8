#pragma once
// Windows of one TPngImage composed by the pixel kernels exactly as its
// DrawEx composes each of them on a DC whose pixels it reaches: the same
// way of drawing is chosen for each window's sizes, so the same source,
// composition and filter give the same bytes. Drawers that put many windows
// of a picture at once (the nine-grid's cells and tiles) then pay the
// device's set-up once instead of once per window.

#include "vcl/win_api.h"

#include <cstdint>
#include <memory>

#include "engine/image/picture/png_image_win.h"
#include "engine/image/pixels/compose.h"
#include "engine/image/pixels/compose_picture.h"

struct TWindowComposition {
  const TPictureSource* Source = nullptr;
  TComposeParams Params;
  TPngSmoothFilter Filter = psfDefault;

  friend bool operator==(const TWindowComposition& a, const TWindowComposition& b) {
    return a.Source == b.Source && a.Filter == b.Filter && a.Params.Alpha == b.Params.Alpha &&
           a.Params.Premultiplied == b.Params.Premultiplied && a.Params.Gray == b.Params.Gray &&
           a.Params.UseKey == b.Params.UseKey && a.Params.Key == b.Params.Key &&
           a.Params.PremultiplyFirst == b.Params.PremultiplyFirst;
  }
};

class TPngImage::TWindowComposer {
 public:
  // For draws at `alpha` (as DrawEx takes it, 1 to 255), in grey or not,
  // with the picture's own filter, onto `dc`. May raise std::bad_alloc.
  TWindowComposer(TPngImage& image, HDC dc, uint8_t alpha, bool gray);
  TWindowComposer(const TWindowComposer&) = delete;
  TWindowComposer& operator=(const TWindowComposer&) = delete;

  // False when DrawEx would draw nothing of the picture: no pixels (or a
  // device picture without its DC), or no copy of device pixels to read.
  bool Ready() const { return ready_; }

  // How a window of these sides, lying inside the picture, is composed.
  // The source lives as long as the composer. May raise std::bad_alloc.
  TWindowComposition For(int32_t src_width, int32_t src_height, int32_t dest_width, int32_t dest_height);

 private:
  const TPictureSource& PremultipliedSource();

  TPngImage& image_;
  uint8_t alpha_;
  bool gray_;
  bool alpha_surface_ = false;
  bool ready_ = false;
  TPngSmoothFilter filter_;
  TPngImagePtr holder_;
  TPictureSource straight_;
  // The whole picture premultiplied, grey and keyed as the device way
  // converts its windows; made when a window first needs it.
  std::unique_ptr<uint8_t[]> premultiplied_pixels_;
  TPictureSource premultiplied_;
};
