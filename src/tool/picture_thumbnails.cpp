/*
 * Builds and keeps, for each check row, a thumbnail of the edited picture and one of the installed
 * original. Get marks a slot as made on its first request, whether or not that succeeds, so each
 * picture is read and decoded at most once. ReadBytes takes the bytes from the package or the
 * images folder, and Make decodes them as a PNG into a side x side bitmap over a checkerboard,
 * recording the picture's size. Both slot vectors are sized from the check's rows when the object
 * is built.
 */
#include "tool/picture_thumbnails.h"

#include <algorithm>
#include <new>
#include <string>

#include "engine/image/picture/png_image_win.h"
#include "engine/support/safe_file_io.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/textutils.h"

namespace {

constexpr int32_t kSquare = 6;
constexpr TColor kLightSquare = 0xFFFFFF;
constexpr TColor kDarkSquare = 0xD6D6D6;

// Fitted into `side` x `side`, centred: scaled down when larger, never up.
TDrawArea FittedArea(int32_t width, int32_t height, int32_t side) {
  // Example with side 44: 200 x 100 scales by 0.22 to 44 x 22 at (0, 11); 20 x 10 keeps its size
  // at (12, 17).
  const double scale = std::min({1.0, double(side) / width, double(side) / height});
  // At least one pixel: a 1000 x 1 picture would otherwise round to a height of 0.
  const int32_t fitted_width = std::max(1, int32_t(width * scale + 0.5));
  const int32_t fitted_height = std::max(1, int32_t(height * scale + 0.5));
  return {(side - fitted_width) / 2, (side - fitted_height) / 2, fitted_width, fitted_height};
}

}  // namespace

void DrawCheckerboard(TCanvas& canvas, const TRect& rect) {
  for (int32_t y = rect.Top; y < rect.Bottom; y += kSquare) {
    for (int32_t x = rect.Left; x < rect.Right; x += kSquare) {
      // Squares alternate by parity counted from the rect's corner, so the top-left square is
      // always light.
      const bool light = (((x - rect.Left) / kSquare) + ((y - rect.Top) / kSquare)) % 2 == 0;
      canvas.Brush().SetColor(light ? kLightSquare : kDarkSquare);
      // Squares at the right and bottom edges are cut to the rect.
      canvas.FillRect({x, y, std::min(x + kSquare, rect.Right), std::min(y + kSquare, rect.Bottom)});
    }
  }
}

TPictureThumbnails::TPictureThumbnails(const TPreflightResult& check, int32_t side)
    : check_(check), side_(side), edited_(check.rows.size()), original_(check.rows.size()) {}

TPictureThumbnails::~TPictureThumbnails() = default;

TBitmap* TPictureThumbnails::Get(size_t row, bool original) {
  if (row >= check_.rows.size()) return nullptr;
  TSlot& slot = (original ? original_ : edited_)[row];
  if (!slot.made) {
    // Set before the attempt, so a failure stays as a null bitmap and is not tried again.
    slot.made = true;
    const TPictureRow& picture = check_.rows[row];
    // What the check could not read is not tried again; a picture of an
    // unknown name was not read by the check at all.
    const bool readable = original ? picture.original_width > 0
                                   : picture.has_edited && picture.verdict != TPictureVerdict::NotPng;
    const int32_t width = original ? picture.original_width : picture.width;
    const int32_t height = original ? picture.original_height : picture.height;
    std::string bytes;
    // The product is taken in 64 bits so that large sizes cannot overflow; an edited size the
    // check did not read is 0 and passes here, which is why Make checks again.
    if (readable && uint64_t(width) * uint64_t(height) <= kMaxThumbnailPixels && ReadBytes(picture, original, bytes)) {
      slot.bitmap = Make(bytes, slot);
    }
  }
  return slot.bitmap.get();
}

bool TPictureThumbnails::ReadBytes(const TPictureRow& row, bool original, std::string& bytes) const {
  if (original) {
    if (!row.has_original) return false;
    std::string error;
    return rcc::ReadPackagedFile(check_.package.data(), check_.package.size(), row.original, bytes, error);
  }
  if (!row.has_edited) return false;
  TBytes content;
  // Row names use "/", which becomes "\" under the images folder.
  if (ReadWholeFile(check_.images_dir + StringReplace(row.name, u"/", u"\\", TReplaceFlag::ReplaceAll), content) != 0) {
    return false;
  }
  bytes.assign(content.begin(), content.end());
  return true;
}

TSize TPictureThumbnails::EditedSize(size_t row) const { return row < edited_.size() ? edited_[row].size : TSize{0, 0}; }

std::unique_ptr<TBitmap> TPictureThumbnails::Make(const std::string& bytes, TSlot& slot) {
  try {
    TPngImagePtr picture(CreateObject<TPngImage>());
    TResourceStream stream(bytes.data(), int64_t(bytes.size()));
    picture->LoadFromStream(stream);  // the pixels are decoded when first drawn
    if (picture->Empty()) return nullptr;
    // Recorded before the pixel limit, so EditedSize reports the size even of a picture too large
    // for a thumbnail.
    slot.size = {picture->Width(), picture->Height()};
    if (uint64_t(picture->Width()) * uint64_t(picture->Height()) > kMaxThumbnailPixels) return nullptr;
    ++decoded_;
    auto bitmap = std::make_unique<TBitmap>(side_, side_, pf32bit);
    DrawCheckerboard(bitmap->Canvas(), {0, 0, side_, side_});
    picture->DrawWith(bitmap->Canvas().Handle(),
                      {.Dest = FittedArea(picture->Width(), picture->Height(), side_),
                       .Source = {0, 0, picture->Width(), picture->Height()},
                       .Filter = psfSmooth});
    return bitmap;
  } catch (const Exception&) {
    return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
