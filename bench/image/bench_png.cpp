// The PNG codec's speed against peer decoders and encoders, on the same files.
// Our decoder inflates with its own inflater (zlib for large images); the
// peers but stb_image inflate with zlib.
//
//   bench_png            a generated skin-like set, large images, encoding
//   bench_png FOLDER     also every PNG in FOLDER: timed, and any file whose
//                        pixels differ from libpng's or that one side refuses
//                        is reported
//
// Decoding goes into each library's natural output: ours into the engine's
// layout (B,G,R + alpha plane), libpng and libspng into the file's own
// samples, stb_image into 8- or 16-bit interleaved samples. The ratio column
// is peer time / our time: above 1 means ours is faster.

#include <png.h>
#include <spng.h>
#include <zlib.h>

#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/harness.h"
#include "engine/image/png/png_errors.h"
#include "engine/image/png/png_gamma.h"
#include "engine/image/png/png_inflate.h"
#include "engine/image/png/png_io.h"
#include "libpng_reference.h"
#include "png_bench_files.h"
#include "png_test_support.h"

namespace {

using png_bench::Bytes;
using png_bench::TFile;

// Encoding is timed into a sink that only counts.
class TCountingStream : public TStream {
 public:
  // Reads return no bytes: this stream only counts what is written to it.
  int32_t Read(void*, int32_t) override { return 0; }
  // Counts the bytes without storing them and reports the full count as written, so the timed
  // encode pays for no buffer growth.
  int32_t Write(const void*, int32_t count) override {
    written_ += count;
    return count;
  }
  // Ignores offset and origin and reports the running total, so the position is the number of
  // bytes written so far.
  int64_t Seek(int64_t, TSeekOrigin) override { return written_; }
  int64_t Written() const { return written_; }

 private:
  int64_t written_ = 0;
};

// ---- decoders ------------------------------------------------------------------

uint8_t kIdentity[256];

// Parses the chunks, then decodes through kIdentity, which main fills with SetIdentityGamma before
// any timing; the decoded buffer's size feeds the timing loop's sink.
size_t DecodeOurs(const TFile& f) {
  TResourceStream stream(f.Data.data(), int64_t(f.Data.size()));
  TPNGList list = ReadPng(stream);
  DecodePngPixels(list, false, kIdentity);
  return list.Header()->PixelData.Size;
}

// Returns 0 when libpng refuses the file, so a refused file still costs its failed attempt in the
// timing.
size_t DecodeLibpng(const TFile& f) {
  png_test::TLibpngImage image;
  if (!png_test::LibpngDecode(f.Data, image)) return 0;
  return image.Pixels.size();
}

// Decodes into the file's own sample format; size stays 0 if the size query fails, is reset to 0
// if the decode fails, and the context is freed on both paths.
size_t DecodeSpng(const TFile& f) {
  spng_ctx* ctx = spng_ctx_new(0);
  spng_set_png_buffer(ctx, f.Data.data(), f.Data.size());
  size_t size = 0;
  Bytes out;
  if (spng_decoded_image_size(ctx, SPNG_FMT_PNG, &size) == 0) {
    out.resize(size);
    if (spng_decode_image(ctx, out.data(), size, SPNG_FMT_PNG, 0) != 0) size = 0;
  }
  spng_ctx_free(ctx);
  return size;
}

// The 16-bit loader keeps 16-bit files at full depth, and a channel request of 0 keeps the file's
// own count in n. The buffer is freed at once because only p's nullness is used afterwards; w * h
// * n counts samples, not bytes, so a 16-bit RGB 10 x 10 file returns 300.
size_t DecodeStb(const TFile& f) {
  int w, h, n;
  const int len = int(f.Data.size());
  void* p = stbi_is_16_bit_from_memory(f.Data.data(), len) ? static_cast<void*>(stbi_load_16_from_memory(f.Data.data(), len, &w, &h, &n, 0))
                                                            : static_cast<void*>(stbi_load_from_memory(f.Data.data(), len, &w, &h, &n, 0));
  stbi_image_free(p);
  return p ? size_t(w) * h * n : 0;
}

// One decoder's pass over the set, as work to time.
template <class Decode>
auto DecodeAll(const std::vector<TFile>& files, Decode decode) {
  // The work holds the set by reference, so the vector must outlive every call; the volatile sink
  // keeps each result observed so the loop is not optimised away.
  return [&files, decode] {
    volatile size_t sink = 0;
    for (const TFile& f : files) sink = sink + decode(f);
  };
}

// Returns our time.
double CompareDecoders(const char* title, const std::vector<TFile>& files, int repeats) {
  // The four passes are timed together and bind in the order given; every row is printed against
  // our time, so our own row compares with itself.
  bench::PrintHeader(title);
  const auto [ours, libpng, spng, stb] =
      bench::BestSecondsInTurns(repeats, DecodeAll(files, DecodeOurs), DecodeAll(files, DecodeLibpng),
                                DecodeAll(files, DecodeSpng), DecodeAll(files, DecodeStb));
  bench::PrintRow("ours (engine layout)", ours, ours);
  bench::PrintRow("libpng (target ratio >= 1.5)", libpng, ours);
  bench::PrintRow("libspng (target ratio >= 1.15)", spng, ours);
  bench::PrintRow("stb_image, own inflate (target >= 1.3)", stb, ours);
  return ours;
}

// The concatenated IDAT data of a file and its filtered size.
Bytes ImageData(const TFile& f, size_t& filtered) {
  Bytes z;
  filtered = 0;
  // Skips the 8-byte signature; a chunk is a 4-byte big-endian length, a 4-byte type, n data bytes
  // and a 4-byte CRC, 12 + n bytes in all, and the walk stops once fewer than 12 bytes remain.
  for (size_t p = 8; p + 12 <= f.Data.size();) {
    const uint32_t n = uint32_t(f.Data[p]) << 24 | f.Data[p + 1] << 16 | f.Data[p + 2] << 8 | f.Data[p + 3];
    if (std::memcmp(&f.Data[p + 4], "IHDR", 4) == 0) {
      const uint32_t w = uint32_t(f.Data[p + 8]) << 24 | f.Data[p + 9] << 16 | f.Data[p + 10] << 8 | f.Data[p + 11];
      const uint32_t h = uint32_t(f.Data[p + 12]) << 24 | f.Data[p + 13] << 16 | f.Data[p + 14] << 8 | f.Data[p + 15];
      // Each filtered row is the packed row plus one filter-type byte: an 8-bit RGBA image 100 x
      // 50 has 400 row bytes and 401 * 50 = 20050 filtered bytes.
      filtered = size_t(PngRowBytes(w, PngBitsPerPixel(f.Data[p + 17], f.Data[p + 16])) + 1) * h;
    }
    // IDAT payloads are appended in file order, which joins them back into the one zlib stream
    // they were split from.
    if (std::memcmp(&f.Data[p + 4], "IDAT", 4) == 0) z.insert(z.end(), &f.Data[p + 8], &f.Data[p + 8 + n]);
    p += 12 + n;
  }
  return z;
}

// The inflater alone: the image data of every file of a set inflated by
// ours and by zlib's `uncompress`, each into one buffer of the filtered size.
void InflateOnly(const char* title, const std::vector<TFile>& files) {
  std::vector<Bytes> streams;
  std::vector<size_t> sizes;
  size_t largest = 0;
  for (const TFile& f : files) {
    size_t filtered;
    streams.push_back(ImageData(f, filtered));
    sizes.push_back(filtered);
    largest = std::max(largest, filtered);
  }
  // One output buffer serves every file, sized for the largest; our inflater is also given
  // kInflateFastRoom bytes past each filtered size, while zlib gets exactly the filtered size.
  Bytes out(largest + kInflateFastRoom);
  volatile size_t sink = 0;
  const auto [ours, zlib] = bench::BestSecondsInTurns(
      15,
      [&] {
        for (size_t i = 0; i < streams.size(); ++i)
          sink = sink + InflateZlib(streams[i].data(), streams[i].size(), out.data(), sizes[i] + kInflateFastRoom).Written;
      },
      [&] {
        for (size_t i = 0; i < streams.size(); ++i) {
          // n carries the capacity in and the bytes produced out; the return code is not checked,
          // so the sink adds whatever was produced.
          uLongf n = uLongf(sizes[i]);
          uncompress(out.data(), &n, streams[i].data(), uLong(streams[i].size()));
          sink = sink + n;
        }
      });
  bench::PrintHeader(title);
  bench::PrintRow("ours, InflateZlib", ours, ours);
  bench::PrintRow("zlib uncompress", zlib, ours);
}

// Seed 7 rebuilds the same two 8-bit images on every run: RGBA (type 6) 2048 x 2048 and RGB (type
// 2) 1920 x 1080.
void LargeImages() {
  std::mt19937 rng(7);
  const std::vector<TFile> files = {png_bench::MakeFile("RGBA 2048x2048", 2048, 2048, 6, 8, false, rng),
                                    png_bench::MakeFile("RGB 1920x1080", 1920, 1080, 2, 8, false, rng)};
  for (const TFile& f : files) {
    bench::PrintHeader(("Large image: " + f.Name + " (ratio = time / ours)").c_str());
    // DecodeAll captures its set by reference; this one-file vector lives to the end of the
    // iteration, past the timing call that uses it.
    const std::vector<TFile> one = {f};
    size_t filtered;
    const Bytes z = ImageData(f, filtered);
    Bytes out(filtered);
    // The fourth pass is zlib inflating the image data alone, with no unfiltering or layout work.
    const auto [ours, spng, libpng, floor] = bench::BestSecondsInTurns(
        7, DecodeAll(one, DecodeOurs), DecodeAll(one, DecodeSpng), DecodeAll(one, DecodeLibpng), [&] {
          uLongf n = uLongf(out.size());
          uncompress(out.data(), &n, z.data(), uLong(z.size()));
        });
    bench::PrintRow("ours", ours, ours);
    bench::PrintRow("libspng (target ratio >= 1.0)", spng, ours);
    bench::PrintRow("libpng", libpng, ours);
    bench::PrintRow("zlib uncompress (target ratio >= 1/1.3 = 0.77)", floor, ours);
  }
}

// Every file is decoded once, outside the timing, so the timed passes measure encoding only.
void Encoding() {
  std::mt19937 rng(11);
  std::vector<TFile> files = png_bench::SkinSet();
  files.push_back(png_bench::MakeFile("RGBA 2048x2048", 2048, 2048, 6, 8, false, rng));
  // Decoded once: ours into the layout, libpng into its rows.
  std::vector<TPNGList> lists;
  std::vector<png_test::TLibpngImage> images(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    TResourceStream stream(files[i].Data.data(), int64_t(files[i].Data.size()));
    lists.push_back(ReadPng(stream));
    DecodePngPixels(lists.back(), false, kIdentity);
    png_test::LibpngDecode(files[i].Data, images[i]);
  }
  TPngSaveOptions options;  // level 1, {Sub}
  volatile size_t sink = 0;
  const auto [ours, libpng] = bench::BestSecondsInTurns(
      5,
      [&] {
        for (TPNGList& list : lists) {
          TCountingStream stream;
          WritePng(stream, list, options);
          sink = sink + size_t(stream.Written());
        }
      },
      [&] {
        // libpng gets the same level and the single Sub filter of our default options.
        png_bench::TLibpngWrite how;
        how.Level = 1;
        how.Filters = PNG_FILTER_SUB;
        for (size_t i = 0; i < files.size(); ++i) {
          const png_test::TLibpngImage& im = images[i];
          // Each palette entry is read as three consecutive bytes. A non-null counted makes
          // LibpngEncode count the output bytes instead of storing them.
          const auto* palette = reinterpret_cast<const uint8_t*>(im.Palette.data());
          how.Palette.assign(palette, palette + 3 * im.Palette.size());
          how.Trns = im.Alpha;
          size_t counted = 0;
          png_bench::LibpngEncode(im.Width, im.Height, im.ColorType, im.Depth, im.Pixels, im.RowBytes, how, &counted);
          sink = sink + counted;
        }
      });
  bench::PrintHeader("Encode, level 1, Sub filter: skin set + RGBA 2048x2048 (ratio = time / ours)");
  bench::PrintRow("ours", ours, ours);
  bench::PrintRow("libpng (target ratio >= 1.0)", libpng, ours);
}

// The files whose pixels ours and libpng decode alike; every other file is
// reported.
std::vector<TFile> DecodedAlike(const std::vector<TFile>& files) {
  // Only EPngError from ours is caught and its message kept; any other exception propagates.
  // Pixels are compared only when libpng decoded too.
  std::vector<TFile> both;
  for (const TFile& f : files) {
    png_test::TLibpngImage ref;
    const bool ref_ok = png_test::LibpngDecode(f.Data, ref);
    std::string ours_error, difference;
    try {
      TResourceStream stream(f.Data.data(), int64_t(f.Data.size()));
      TPNGList list = ReadPng(stream);
      DecodePngPixels(list, false, kIdentity);
      if (ref_ok) difference = png_test::CompareWithLibpng(*list.Header(), ref);
    } catch (const EPngError& e) {
      ours_error = e.what();
    }
    if (ref_ok && ours_error.empty() && difference.empty()) {
      both.push_back(f);
      continue;
    }
    // Four outcomes: both refuse, only libpng refuses, only ours refuses, or both decode but the
    // pixels differ.
    if (!ref_ok && !ours_error.empty()) std::printf("both refuse  %s: %s\n", f.Name.c_str(), ours_error.c_str());
    else if (!ref_ok) std::printf("libpng refuses, ours decodes  %s\n", f.Name.c_str());
    else if (!ours_error.empty()) std::printf("ours refuses  %s: %s\n", f.Name.c_str(), ours_error.c_str());
    else std::printf("pixels differ  %s: %s\n", f.Name.c_str(), difference.c_str());
  }
  return both;
}

// Matches the extension exactly, so a .PNG file is skipped. Sorting by path gives the reports a
// repeatable order, only files decoded alike are timed, and 0 is returned whatever is found.
int CheckFolder(const std::string& folder) {
  std::vector<TFile> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
    if (e.path().extension() == ".png") files.push_back({e.path().string(), png_test::ReadFile(e.path().string())});
  std::sort(files.begin(), files.end(), [](const TFile& a, const TFile& b) { return a.Name < b.Name; });
  const std::vector<TFile> both = DecodedAlike(files);
  std::printf("\n%zu files, %zu decoded alike, %zu reported\n", files.size(), both.size(), files.size() - both.size());
  if (!both.empty()) CompareDecoders(("Folder " + folder + " (files both decode; ratio = time / ours)").c_str(), both, 5);
  return 0;
}

// Bytes 16 to 23 are the big-endian width and height, past the signature and the first chunk's
// length and IHDR type. KB is truncated by integer division.
void PrintSet(const char* title, const std::vector<TFile>& set) {
  size_t bytes = 0;
  uint64_t pixels = 0;
  for (const TFile& f : set) {
    bytes += f.Data.size();
    pixels += uint64_t(f.Data[16] << 24 | f.Data[17] << 16 | f.Data[18] << 8 | f.Data[19]) *
              uint64_t(f.Data[20] << 24 | f.Data[21] << 16 | f.Data[22] << 8 | f.Data[23]);
  }
  std::printf("%s: %zu files, %zu KB, %.2f megapixels\n", title, set.size(), bytes / 1024, pixels / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  // Filled before anything decodes, since every decode here passes kIdentity.
  SetIdentityGamma(kIdentity);
  std::printf("SIMD level: %s\n", SimdLevelName(ActiveSimdLevel()));
  // With a folder argument only the folder check runs.
  if (argc > 1) return CheckFolder(argv[1]);
  const std::vector<TFile> set = png_bench::SkinSet();
  PrintSet("Skin-like set", set);
  const double ours = CompareDecoders("Decode the skin-like set (ratio = time / ours)", set, 15);
  {
    // The limit object lives only inside this block; the scalar time is printed against the
    // earlier SIMD time of the same set.
    TSimdLevelLimit scalar(TSimdLevel::Scalar);
    bench::PrintHeader("Same set with the scalar kernels only (ratio = time / ours with SIMD)");
    bench::PrintRow("ours, scalar kernels", bench::BestSeconds(DecodeAll(set, DecodeOurs), 15), ours);
  }
  const std::vector<TFile> small = png_bench::SmallSet();
  PrintSet("Small set", small);
  const std::vector<TFile> small_alike = DecodedAlike(small);
  // Mismatched files are only counted here; the timing below still runs the whole small set.
  if (small_alike.size() != small.size()) std::printf("%zu small files not decoded alike\n", small.size() - small_alike.size());
  CompareDecoders("Decode the small set: icons of 16 to 256 px, every colour type (ratio = time / ours)", small, 15);
  InflateOnly("Inflate the small set's image data alone (ratio = time / ours)", small);
  LargeImages();
  Encoding();
  return 0;
}
