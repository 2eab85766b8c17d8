#pragma once
// The small pictures of the picture check's rows: an edited picture and its
// installed original, each fitted into a square over a checkerboard (so that
// transparent parts show), decoded only when a row first asks for them
// (that is, when it is painted) and kept until the window closes. Pictures
// that are not PNGs, cannot be decoded or are too large get no thumbnail.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "tool/skin_preflight.h"
#include "vcl/bitmap.h"

// Pictures with more pixels than this get no thumbnail (their size is
// known before their pixels are decoded).
inline constexpr uint64_t kMaxThumbnailPixels = kMaxCheckedPixels;

class TPictureThumbnails {
 public:
  // `check` outlives the thumbnails; `side` is the square's side in pixels.
  TPictureThumbnails(const TPreflightResult& check, int32_t side);
  ~TPictureThumbnails();
  TPictureThumbnails(const TPictureThumbnails&) = delete;
  TPictureThumbnails& operator=(const TPictureThumbnails&) = delete;

  int32_t Side() const { return side_; }
  // The thumbnail of row `row`'s edited picture, or of its original; null
  // when there is none to show.
  TBitmap* Edited(size_t row) { return Get(row, false); }
  TBitmap* Original(size_t row) { return Get(row, true); }
  // The size of row `row`'s edited picture as its thumbnail found it (for
  // pictures the check did not read); 0 x 0 before or when unknown.
  TSize EditedSize(size_t row) const;
  // How many pictures were decoded so far.
  size_t DecodedCount() const { return decoded_; }

 private:
  struct TSlot {
    bool made = false;
    std::unique_ptr<TBitmap> bitmap;  // null: nothing to show
    TSize size{0, 0};                 // of the picture, once loaded
  };
  TBitmap* Get(size_t row, bool original);
  // The picture's bytes for row `row`; false when they cannot be read.
  bool ReadBytes(const TPictureRow& row, bool original, std::string& bytes) const;
  std::unique_ptr<TBitmap> Make(const std::string& bytes, TSlot& slot);

  const TPreflightResult& check_;
  int32_t side_;
  std::vector<TSlot> edited_, original_;
  size_t decoded_ = 0;
};

// Fills `rect` of `canvas` with the light and dark squares that show
// transparency.
void DrawCheckerboard(TCanvas& canvas, const TRect& rect);
