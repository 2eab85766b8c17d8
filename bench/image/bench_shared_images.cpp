// Shared decoded image data: the same 1024 x 1024 PNG loaded into 1000
// pictures and each drawn (read whole into a 32-bit surface), against
// pictures loaded without sharing; and a copy (Assign) that shares by
// content against a plain copy of the pixels. Prints times, the number of
// decoded copies held and the resident memory; asserts nothing.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <vector>

#include "bench/harness.h"
#include "engine/image/picture/png_picture.h"
#include "engine/image/pixels/convert.h"
#include "engine/image/shared/png_image_data_list.h"

namespace {

constexpr int32_t kSide = 1024;

double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  long total = 0, resident = 0;
  statm >> total >> resident;
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A skin-like picture: smooth gradients with an alpha ramp and some noise.
void Paint(TPngPicture& picture) {
  picture.CreateBlank(kPngTrueColorAlpha, 8, false, kSide, kSide);
  uint32_t noise = 12345;
  for (int32_t y = 0; y < kSide; ++y) {
    uint8_t* row = picture.PixelLine(y);
    uint8_t* alpha = picture.AlphaLine(y);
    for (int32_t x = 0; x < kSide; ++x) {
      noise = noise * 1103515245u + 12345u;
      row[3 * x] = uint8_t(x / 4);
      row[3 * x + 1] = uint8_t(y / 4);
      row[3 * x + 2] = uint8_t((x + y) / 8 + (noise >> 29));
      alpha[x] = uint8_t(255 - (x + y) / 8);
    }
  }
}

std::vector<uint8_t> PngFile() {
  TPngPicture picture;
  Paint(picture);
  TMemoryStream stream;
  picture.SaveToStream(stream);
  const auto* bytes = static_cast<const uint8_t*>(stream.Memory());
  return std::vector<uint8_t>(bytes, bytes + stream.Size());
}

void Load(TPngPicture& picture, const std::vector<uint8_t>& file) {
  TResourceStream stream(file.data(), int64_t(file.size()));
  picture.LoadFromStream(stream);
}

void Draw(const TPngPicture& picture, std::vector<uint8_t>& surface) {
  picture.EnsureDecoded();
  ConvertPixels({surface.data(), kSide, kSide, kSide * 4, TPixelLayout::Bgra32}, 0, 0, PictureSourceOf(picture), 0,
                0, kSide, kSide, {});
}

struct TLoadFigures {
  double LoadSeconds = 0, FirstDrawSeconds = 0, OtherDrawSeconds = 0, MiBBefore = 0, MiBAfter = 0;
  size_t DecodedCopies = 0;
};

TLoadFigures LoadAndDraw(const std::vector<uint8_t>& file, int count) {
  TLoadFigures figures;
  std::vector<uint8_t> surface(size_t(kSide) * kSide * 4);
  figures.MiBBefore = ResidentMiB();
  std::vector<std::unique_ptr<TPngPicture>> pictures;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) {
    pictures.push_back(std::make_unique<TPngPicture>());
    Load(*pictures.back(), file);
  }
  figures.LoadSeconds = Since(start);
  start = std::chrono::steady_clock::now();
  Draw(*pictures[0], surface);
  figures.FirstDrawSeconds = Since(start);
  start = std::chrono::steady_clock::now();
  for (int i = 1; i < count; ++i) Draw(*pictures[size_t(i)], surface);
  figures.OtherDrawSeconds = Since(start);
  std::set<const uint8_t*> copies;
  for (const auto& p : pictures) copies.insert(p->Header()->PixelData.Data());
  figures.DecodedCopies = copies.size();
  figures.MiBAfter = ResidentMiB();
  return figures;
}

void PrintLoads(const char* name, int count, const TLoadFigures& f) {
  std::printf("%-34s %6d %10.3f %12.3f %12.3f %8zu %9.1f %9.1f\n", name, count, f.LoadSeconds * 1e6 / count,
              f.FirstDrawSeconds * 1e3, count > 1 ? f.OtherDrawSeconds * 1e3 / (count - 1) : 0.0, f.DecodedCopies,
              f.MiBBefore, f.MiBAfter);
}

}  // namespace

int main() {
  const std::vector<uint8_t> file = PngFile();
  std::printf("1024 x 1024 RGBA PNG of %zu bytes\n", file.size());
  std::printf("\n%-34s %6s %10s %12s %12s %8s %9s %9s\n", "load and draw", "images", "us/load", "1st draw ms",
              "draw ms", "decoded", "MiB before", "MiB after");
  // Without sharing every picture decodes its own copy (fewer of them:
  // each holds 4 MiB).
  const TLoadFigures alone = LoadAndDraw(file, 50);
  PrintLoads("each decoded alone (no list)", 50, alone);
  CreatePngImageDataList();
  const TLoadFigures shared = LoadAndDraw(file, 1000);
  PrintLoads("shared (one entry)", 1000, shared);
  std::printf("  entries left after freeing: %zu\n", PngImageDataList()->Count());

  // Copies of a 1024² picture: sharing by content (the key is a CRC-64 over
  // 4 MiB, then the copy takes the source's buffers) against copying the
  // pixels; and copying a source that shares already.
  TPngPicture model;
  model.ShareAllowed = false;
  Paint(model);
  constexpr int kCopies = 40;
  double keyed = 0, plain = 0, again = 0;
  for (int i = 0; i < kCopies; ++i) {
    TPngPicture source, copy, plain_copy, second_copy;
    source.Assign(model);  // own buffers: the model does not share
    auto start = std::chrono::steady_clock::now();
    copy.Assign(source);
    keyed += Since(start);
    start = std::chrono::steady_clock::now();
    second_copy.Assign(source);
    again += Since(start);
    plain_copy.ShareAllowed = false;
    start = std::chrono::steady_clock::now();
    plain_copy.Assign(model);
    plain += Since(start);
  }
  bench::PrintHeader("Assign of a 1024 x 1024 picture (mean of 40)");
  bench::PrintRow("plain copy of the pixels (reference)", plain / kCopies, plain / kCopies);
  bench::PrintRow("shared by content (keyed)", keyed / kCopies, plain / kCopies);
  bench::PrintRow("copy of a source that shares already", again / kCopies, plain / kCopies);
  FreePngImageDataList();
  return 0;
}
