/*
 * Builds synthetic PNG files for the benchmarks and encodes them with libpng. Generators paint
 * RGBA pictures: skin-like panels at 8 bits and icons at 16 bits. MakeFile, SampleFile and
 * IndexedFile reduce a picture to one colour type and depth, adding a palette or tRNS where
 * needed, pack the rows and pass them to LibpngEncode. LibpngEncode writes either into a byte
 * vector or only into a byte count. SkinSet and SmallSet draw every size, kind and setting from
 * fixed-seed generators, so each run rebuilds the same files.
 */
#include "png_bench_files.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <array>
#include <unordered_map>

#include "engine/image/png/png_format.h"

namespace png_bench {

namespace {

// The io pointer is the output vector; each block libpng hands over is appended to it.
void WriteToVector(png_structp png, png_bytep data, size_t n) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

// Encoding is timed into sinks that only count, so that neither side pays for
// growing its output buffer.
void WriteToCounter(png_structp png, png_bytep, size_t n) { *static_cast<size_t*>(png_get_io_ptr(png)) += n; }
// Both sinks are in memory, so libpng's flush has nothing to do.
void FlushNothing(png_structp) {}

// A skin-like picture: a rounded panel with a vertical gradient, a border,
// soft edges in alpha and a little grain. Samples in R,G,B,A order at 8 bits.
Bytes SkinPixels(uint32_t w, uint32_t h, std::mt19937& rng) {
  // r is the corner radius, a fifth of the shorter side plus one: a 100 x 60 panel gets r = 13.
  // Base channels fall in 30 to 229.
  Bytes px(size_t(w) * h * 4);
  const double r = std::min(w, h) * 0.2 + 1;
  const uint8_t base[3] = {uint8_t(rng() % 200 + 30), uint8_t(rng() % 200 + 30), uint8_t(rng() % 200 + 30)};
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      // dx and dy measure how far the pixel centre lies past the corner circles' centres, zero
      // along straight edges; edge is the depth inside the outline. At (0, 0) of a 100 x 60 panel,
      // dx = dy = 12.5 and edge = 13 - 17.68 < 0, so alpha is 0; at (50, 30), edge = 13, fully
      // opaque.
      const double dx = std::max({r - x - 0.5, x + 0.5 - (w - r), 0.0});
      const double dy = std::max({r - y - 0.5, y + 0.5 - (h - r), 0.0});
      const double edge = r - std::sqrt(dx * dx + dy * dy);
      const double a = std::clamp(edge, 0.0, 1.0);
      // Border takes the outer two pixels inside the outline and everything outside it.
      const bool border = edge < 2;
      uint8_t* p = &px[(size_t(y) * w + x) * 4];
      for (int c = 0; c < 3; ++c) {
        // Inner pixels run from base - 20 at the top to about base + 20 at the bottom, plus 0 to 2
        // of grain. Each draws from rng, so the image size shifts the sequence that later calls
        // see.
        const int v = border ? base[c] / 2 : base[c] + int(40.0 * y / h) - 20 + int(rng() % 3);
        p[c] = uint8_t(std::clamp(v, 0, 255));
      }
      p[3] = uint8_t(std::lround(a * 255));
    }
  return px;
}

// An icon: on a transparent ground, a disc or rounded square with a gradient,
// a darker rim and a light symbol inside, edges antialiased; some icons carry
// grain, as photographs and rendered icons do. Samples R,G,B,A at 16 bits, as
// a drawing program renders them: smooth, so that 16-bit files hold low bytes
// that follow the picture rather than noise.
std::vector<uint16_t> IconPixels(uint32_t w, uint32_t h, std::mt19937& rng) {
  // Zero-filled: pixels outside the shape are skipped below and stay fully transparent black.
  std::vector<uint16_t> px(size_t(w) * h * 4, 0);
  auto colour = [&] { return std::array<int, 3>{int(rng() % 256), int(rng() % 256), int(rng() % 256)}; };
  const auto top = colour(), bottom = colour();
  // The half-side is 38 to 47 percent of the shorter side; a corner radius equal to it makes the
  // rounded square a disc. Grain, on one icon in three, has an amplitude of 0 to 23.
  const double half = std::min(w, h) * (0.38 + (rng() % 10) * 0.01);
  const double corner = (rng() % 2) ? half : half * 0.3;  // a disc, or a rounded square
  const double inner = half * 0.4;
  const int grain = rng() % 3 == 0 ? int(rng() % 24) : 0;
  const double cx = w / 2.0, cy = h / 2.0;
  // Signed distance to a rounded square of half-side `side` and corner radius r, negative inside.
  auto rounded = [](double px_, double py_, double side, double r) {
    const double qx = std::max(std::abs(px_) - (side - r), 0.0), qy = std::max(std::abs(py_) - (side - r), 0.0);
    return std::sqrt(qx * qx + qy * qy) - r;
  };
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      const double d = rounded(dx, dy, half, corner);
      // cover is 1 deeper than half a pixel inside and 0 beyond half a pixel outside, linear
      // between, so edges are antialiased over one pixel.
      const double cover = std::clamp(0.5 - d, 0.0, 1.0);
      if (cover <= 0) continue;
      const double t = (y + 0.5) / h;
      const double rim = std::clamp(d + 2.0, 0.0, 1.0);  // 1 on the outer two pixels
      // A ring of radius inner, at full strength within inner * 0.25 - 0.5 of that circle,
      // blending the colour towards 240.
      const double symbol = std::clamp(0.5 - (std::abs(std::sqrt(dx * dx + dy * dy) - inner) - inner * 0.25), 0.0, 1.0);
      uint16_t* p = &px[(size_t(y) * w + x) * 4];
      for (int c = 0; c < 3; ++c) {
        double v = top[c] * (1 - t) + bottom[c] * t;
        v = v * (1 - rim * 0.5);
        v = v * (1 - symbol) + 240 * symbol;
        if (grain) v += int(rng() % (2 * grain + 1)) - grain;
        // Times 257 maps 0..255 onto 0..65535: an integral level gets equal high and low bytes,
        // and fractional levels get low bytes that follow the gradient.
        p[c] = uint16_t(std::clamp(std::lround(v * 257), 0L, 65535L));
      }
      p[3] = uint16_t(std::lround(cover * 65535));
    }
  return px;
}

// Packs samples (each already at `depth` bits) into PNG rows, MSB first.
Bytes PackSamples(const std::vector<uint16_t>& samples, uint32_t w, uint32_t h, int channels, int depth,
                  size_t& row_bytes) {
  // Samples must already fit in depth bits, and each row starts on a byte boundary. Below 8 bits
  // the zero-filled row is ORed into, MSB first: at depth 2, sample i = 1 has bit offset 2 and a
  // shift of 8 - 2 - 2 = 4, landing in bits 5 and 4 of byte 0.
  row_bytes = size_t(PngRowBytes(w, channels * depth));
  Bytes rows(row_bytes * h, 0);
  for (uint32_t y = 0; y < h; ++y) {
    uint8_t* row = rows.data() + y * row_bytes;
    for (size_t i = 0; i < size_t(w) * channels; ++i) {
      const uint16_t v = samples[size_t(y) * w * channels + i];
      if (depth == 16) {
        row[2 * i] = uint8_t(v >> 8);
        row[2 * i + 1] = uint8_t(v);
      } else if (depth == 8) {
        row[i] = uint8_t(v);
      } else {
        const size_t bit = i * depth;
        row[bit / 8] |= uint8_t(v << (8 - depth - bit % 8));
      }
    }
  }
  return rows;
}

// A 16-bit sample at `depth` bits.
uint16_t Scale(uint16_t v, int depth) { return uint16_t(v >> (16 - depth)); }

// Up to 2^depth palette entries: the commonest colours of the picture (on a
// coarse grid), every pixel mapped to the nearest of them.
TFile IndexedFile(const std::string& name, const Bytes& rgba, uint32_t w, uint32_t h, int depth, TLibpngWrite how) {
  // key_of keeps the top 4 bits of R, G, B and A, so colours are counted on a 16-level grid per
  // channel.
  const size_t n = size_t(w) * h;
  auto key_of = [&](size_t i) {
    return uint32_t(rgba[4 * i] >> 4) << 12 | uint32_t(rgba[4 * i + 1] >> 4) << 8 | uint32_t(rgba[4 * i + 2] >> 4) << 4 |
           uint32_t(rgba[4 * i + 3] >> 4);
  };
  std::unordered_map<uint32_t, size_t> count;
  for (size_t i = 0; i < n; ++i) ++count[key_of(i)];
  std::vector<std::pair<size_t, uint32_t>> by_count;
  for (const auto& [key, c] : count) by_count.push_back({c, key});
  // Ties go to the smaller key, so the palette does not depend on the hash map's order. The list
  // is then cut to at most 2^depth entries, 16 at depth 4.
  std::sort(by_count.begin(), by_count.end(), [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
  by_count.resize(std::min(by_count.size(), size_t(1) << depth));
  // Turns a 4-bit level back into 0..255: 15 * 17 = 255.
  auto channel = [](uint32_t key, int shift) { return int((key >> shift) & 15) * 17; };
  std::unordered_map<uint32_t, uint8_t> index;
  // Every distinct key, kept or not, maps to the nearest entry by squared distance over all four
  // channels; strict < gives ties to the commoner entry.
  for (const auto& [c, key] : count) {
    int best = 0, best_distance = 1 << 30;
    for (size_t e = 0; e < by_count.size(); ++e) {
      int distance = 0;
      for (int s = 0; s < 16; s += 4) {
        const int d = channel(key, s) - channel(by_count[e].second, s);
        distance += d * d;
      }
      if (distance < best_distance) best_distance = distance, best = int(e);
    }
    index[key] = uint8_t(best);
  }
  // how is a copy, so this palette does not reach the caller. Trailing opaque alphas are then
  // trimmed, since tRNS may be shorter than the palette.
  for (const auto& [c, key] : by_count) {
    how.Palette.insert(how.Palette.end(), {uint8_t(channel(key, 12)), uint8_t(channel(key, 8)), uint8_t(channel(key, 4))});
    how.Trns.push_back(uint8_t(channel(key, 0)));
  }
  while (!how.Trns.empty() && how.Trns.back() == 255) how.Trns.pop_back();
  std::vector<uint16_t> samples(n);
  for (size_t i = 0; i < n; ++i) samples[i] = index[key_of(i)];
  size_t row_bytes;
  const Bytes rows = PackSamples(samples, w, h, 1, depth, row_bytes);
  return {name, LibpngEncode(w, h, 3, depth, rows, row_bytes, how)};
}

// The picture in a non-indexed colour type at `depth`; with `key`, types 0
// and 2 mark their transparent pixels with a tRNS key colour instead.
TFile SampleFile(const std::string& name, const std::vector<uint16_t>& rgba, uint32_t w, uint32_t h, int type, int depth, bool key,
                 TLibpngWrite how) {
  const size_t n = size_t(w) * h;
  const int channels = PngChannels(uint8_t(type));
  const bool grey = type == 0 || type == 4;
  const bool alpha = type == 4 || type == 6;
  std::vector<uint16_t> samples(n * channels);
  // 0x1234 at 16 bits, else a third of the maximum: 85 at depth 8, 5 at depth 4.
  const uint16_t key_level = depth == 16 ? 0x1234 : uint16_t(((1u << depth) - 1) / 3);
  for (size_t i = 0; i < n; ++i) {
    const uint16_t* p = &rgba[4 * i];
    uint16_t* s = &samples[i * channels];
    // Pixels under half opacity take the key level in every channel, so they match the tRNS colour
    // exactly.
    const bool transparent = key && p[3] < 32768;
    // Weights 77, 150 and 29 sum to 256, so >> 8 keeps the 16-bit range and white stays 65535.
    if (grey) s[0] = Scale(uint16_t((p[0] * 77 + p[1] * 150 + p[2] * 29) >> 8), depth);
    else
      for (int c = 0; c < 3; ++c) s[c] = Scale(p[c], depth);
    if (alpha) s[channels - 1] = Scale(p[3], depth);
    if (transparent)
      for (int c = 0; c < channels; ++c) s[c] = key_level;
  }
  // One big-endian 16-bit level per colour channel: 2 bytes for grey, 6 for RGB.
  if (key) how.Trns.assign(size_t(grey ? 2 : 6), 0);
  if (key)
    for (size_t c = 0; c < how.Trns.size(); c += 2) {
      how.Trns[c] = uint8_t(key_level >> 8);
      how.Trns[c + 1] = uint8_t(key_level);
    }
  size_t row_bytes;
  const Bytes rows = PackSamples(samples, w, h, channels, depth, row_bytes);
  return {name, LibpngEncode(w, h, type, depth, rows, row_bytes, how)};
}

}  // namespace

Bytes LibpngEncode(uint32_t w, uint32_t h, int type, int depth, const Bytes& rows, size_t row_bytes,
                   const TLibpngWrite& how, size_t* counted) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // On any libpng error control returns here: the structures are destroyed and the process exits
  // with status 1.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fprintf(stderr, "libpng refused to write\n");
    std::exit(1);
  }
  // With counted set, bytes only add to *counted and the returned vector stays empty.
  if (counted) png_set_write_fn(png, counted, WriteToCounter, FlushNothing);
  else png_set_write_fn(png, &out, WriteToVector, FlushNothing);
  png_set_compression_level(png, how.Level);
  // A negative Filters lets libpng choose among all filters.
  png_set_filter(png, 0, how.Filters < 0 ? PNG_ALL_FILTERS : how.Filters);
  png_set_IHDR(png, info, w, h, depth, type, how.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!how.Palette.empty())
    png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(how.Palette.data()), int(how.Palette.size() / 3));
  // Palette files get one alpha per entry; other types rebuild the key from big-endian byte pairs,
  // one pair for grey and three for RGB.
  if (!how.Trns.empty()) {
    if (type == 3) {
      png_set_tRNS(png, info, how.Trns.data(), int(how.Trns.size()), nullptr);
    } else {
      png_color_16 key{};
      auto at = [&](size_t i) { return uint16_t(how.Trns[2 * i] << 8 | how.Trns[2 * i + 1]); };
      if (type == 0) key.gray = at(0);
      else key.red = at(0), key.green = at(1), key.blue = at(2);
      png_set_tRNS(png, info, nullptr, 0, &key);
    }
  }
  png_write_info(png, info);
  // With Adam7 each pass is given every full row, and libpng takes that pass's pixels from it.
  const int passes = how.Interlaced ? png_set_interlace_handling(png) : 1;
  for (int p = 0; p < passes; ++p)
    for (uint32_t y = 0; y < h; ++y) png_write_row(png, rows.data() + y * row_bytes);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

TFile MakeFile(const std::string& name, uint32_t w, uint32_t h, int type, int depth, bool interlaced, std::mt19937& rng) {
  const Bytes rgba = SkinPixels(w, h, rng);
  TLibpngWrite how;
  how.Interlaced = interlaced;
  if (type == 3) {
    // Colours quantised to a palette of up to 256 entries, alpha through tRNS.
    Bytes idx(size_t(w) * h);
    std::vector<uint32_t> seen;
    for (size_t i = 0; i < idx.size(); ++i) {
      // R and G keep 3 bits, B and alpha 2. A pixel (200, 100, 90, 255) becomes palette (192, 96,
      // 64) with alpha 3 * 85 = 255.
      const uint32_t key = uint32_t(rgba[4 * i] & 0xE0) << 16 | uint32_t(rgba[4 * i + 1] & 0xE0) << 8 |
                           (rgba[4 * i + 2] & 0xC0) | (rgba[4 * i + 3] >> 6);
      auto it = std::find(seen.begin(), seen.end(), key);
      if (it == seen.end()) {
        // Keys are indexed in first-seen order by linear search; once 256 are held, any new colour
        // takes index 0.
        if (seen.size() == 256) it = seen.begin();
        else it = seen.insert(seen.end(), key);
      }
      idx[i] = uint8_t(it - seen.begin());
    }
    for (uint32_t key : seen) {
      how.Palette.insert(how.Palette.end(), {uint8_t(key >> 16), uint8_t(key >> 8), uint8_t(key & 0xC0)});
      how.Trns.push_back(uint8_t((key & 3) * 85));
    }
    return {name, LibpngEncode(w, h, 3, 8, idx, w, how)};
  }
  // 16-bit samples get a low byte that is not a copy of the high one.
  const int channels = PngChannels(uint8_t(type));
  // Only 8 and 16 bits are handled: one or two bytes per sample.
  const int bytes = depth / 8;
  Bytes samples(size_t(w) * h * channels * bytes);
  for (size_t i = 0; i < size_t(w) * h; ++i)
    for (int c = 0; c < channels; ++c) {
      // RGB and RGBA copy channels in order; grey types take green as the level and alpha as the
      // second channel.
      const int src = type == 6 || type == 2 ? c : (c == 0 ? 1 : 3);
      const uint8_t v = rgba[4 * i + src];
      if (bytes == 1) {
        samples[i * channels + c] = v;
      } else {
        samples[2 * (i * channels + c)] = v;
        // The low byte is the high byte XORed with the pixel index times 7, truncated, so it
        // varies from pixel to pixel.
        samples[2 * (i * channels + c) + 1] = uint8_t(v ^ (i * 7));
      }
    }
  return {name, LibpngEncode(w, h, type, depth, samples, samples.size() / h, how)};
}

std::vector<TFile> SkinSet() {
  // A fixed seed rebuilds the same 149 files each run: 70 icons, 45 pieces (RGB when i is a
  // multiple of 3), 20 palette, 10 16-bit, one Adam7 and three backgrounds.
  std::mt19937 rng(2026);
  std::vector<TFile> files;
  // Uniform from lo to hi inclusive.
  auto side = [&](int lo, int hi) { return uint32_t(lo + int(rng() % uint32_t(hi - lo + 1))); };
  for (int i = 0; i < 70; ++i) files.push_back(MakeFile("icon", side(16, 32), side(16, 32), 6, 8, false, rng));
  for (int i = 0; i < 45; ++i) files.push_back(MakeFile("piece", side(20, 200), side(20, 200), i % 3 ? 6 : 2, 8, false, rng));
  for (int i = 0; i < 20; ++i) files.push_back(MakeFile("palette", side(16, 120), side(16, 120), 3, 8, false, rng));
  for (int i = 0; i < 10; ++i) files.push_back(MakeFile("16-bit", side(20, 100), side(20, 100), i % 2 ? 6 : 2, 16, false, rng));
  files.push_back(MakeFile("adam7", 160, 120, 6, 8, true, rng));
  files.push_back(MakeFile("background", 1024, 768, 2, 8, false, rng));
  files.push_back(MakeFile("background", 800, 600, 6, 8, false, rng));
  files.push_back(MakeFile("background", 640, 480, 6, 8, false, rng));
  return files;
}

std::vector<TFile> SmallSet() {
  struct TKind {
    int Type, Depth, Weight;
  };
  // Shares as icon collections hold them: mostly 8-bit RGBA and palettes.
  static const TKind kKinds[] = {{6, 8, 30}, {6, 16, 3}, {2, 8, 10}, {2, 16, 3}, {3, 8, 18}, {3, 4, 8},
                                 {3, 2, 3},  {3, 1, 3},  {0, 8, 5},  {0, 16, 2}, {0, 4, 2},  {0, 2, 1},
                                 {0, 1, 2},  {4, 8, 6},  {4, 16, 2}};
  // Each of the 30 entries is equally likely; the two zeros draw width and height apart, each 16
  // to 256.
  static const uint32_t kSides[] = {16, 16, 16, 16, 20, 22, 24, 24, 24, 32, 32, 32, 32, 40, 48, 48, 48,
                                    64, 64, 64, 72, 96, 96, 128, 128, 128, 256, 256, 0, 0};  // 0: any, not square
  // Level 6 three times in five; 9 and 1 once each.
  static const int kLevels[] = {9, 6, 6, 6, 1};
  int total_weight = 0;
  for (const TKind& k : kKinds) total_weight += k.Weight;
  std::mt19937 rng(4900);
  std::vector<TFile> files;
  for (int i = 0; i < 4000; ++i) {
    // Kinds are picked by weight out of 98: pick 35 passes {6, 8} (35 - 30 = 5) and {6, 16} (5 - 3
    // = 2), landing on {2, 8}.
    int pick = int(rng() % uint32_t(total_weight));
    const TKind* kind = kKinds;
    while (pick >= kind->Weight) pick -= kind->Weight, ++kind;
    uint32_t w = kSides[rng() % std::size(kSides)], h = w;
    if (w == 0) w = 16 + rng() % 241, h = 16 + rng() % 241;
    TLibpngWrite how;
    // One file in eight is Adam7 interlaced.
    how.Interlaced = rng() % 8 == 0;
    how.Level = kLevels[rng() % std::size(kLevels)];
    const std::vector<uint16_t> rgba = IconPixels(w, h, rng);
    const std::string name = "small " + std::to_string(kind->Type) + "/" + std::to_string(kind->Depth);
    // Palette kinds quantise from the high bytes. Types 0 and 2 get a tRNS key half the time, and
    // types 4 and 6 skip that draw.
    if (kind->Type == 3) {
      Bytes rgba8(rgba.size());
      for (size_t k = 0; k < rgba.size(); ++k) rgba8[k] = uint8_t(rgba[k] >> 8);
      files.push_back(IndexedFile(name, rgba8, w, h, kind->Depth, how));
    }
    else files.push_back(SampleFile(name, rgba, w, h, kind->Type, kind->Depth, kind->Type < 4 && rng() % 2, how));
  }
  return files;
}

}  // namespace png_bench
