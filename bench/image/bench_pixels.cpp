// The pixel kernels against pixman (and memcpy) on the same pictures in the
// same run.
//
// Composition: premultiplied sources (AlphaMode 1) over 32-bit surfaces, with
// and without a constant opacity, against pixman's OVER with no mask and with
// a solid mask (its over_8888_8888 and over_8888_n_8888); the straight-alpha
// figure for reference; and memcpy of the destination's bytes. Scaling:
// bilinear against pixman's bilinear OVER, box shrink against its separable-
// convolution box. Blur: the Gaussian against pixman's separable convolution
// with the same weights. Conversion of 24-bit pixels to 32 bits against memcpy
// of the 32-bit result. Reference of each row: the pixman (or memcpy) figure;
// a ratio below 1.0 means faster than the reference.

#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/harness.h"
#include "bench/image/bench_surface.h"
#include "engine/image/pixels/blur.h"
#include "engine/image/pixels/compose_picture.h"
#include "engine/image/pixels/convert.h"
#include "rtl/cpu_features.h"

namespace {

// Chooses the alpha pattern of a source picture: Random gives every alpha value, UiLike gives
// mostly fully transparent or fully opaque pixels.
enum class TAlphaKind { Random, UiLike };

// Premultiplied pixels. Random: every alpha equally likely. UI-like: a rounded
// panel: transparent outside, a soft two-pixel edge, opaque inside.
TBenchSurface MakeSource(int32_t width, int32_t height, TAlphaKind kind, uint32_t seed) {
  // Pixels are four bytes each with no padding between rows. Each seed gives the same picture on
  // every run.
  TBenchSurface b(width, height);
  std::mt19937 random(seed);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      // The size_t casts keep the offset from overflowing int on the 2048 x 2048 pictures.
      uint8_t* p = &b.Bytes[4 * (size_t(y) * size_t(width) + size_t(x))];
      int alpha;
      if (kind == TAlphaKind::Random) {
        alpha = int(random() & 0xFF);
      } else {
        // edge is the distance to the nearest border. Edges 0 and 1 give alpha 0, edge 2 gives 64
        // + 63 = 127, edge 3 gives 128 + 63 = 191, and anything deeper gives 255.
        const int32_t edge = std::min({x, y, width - 1 - x, height - 1 - y});
        alpha = edge < 2 ? 0 : edge < 4 ? 64 * (edge - 1) + 63 : 255;
      }
      // Premultiplies each colour with rounding. For example, colour 200 at alpha 127 gives (25400
      // + 127) / 255 = 100, so a colour never exceeds its alpha.
      for (int c = 0; c < 3; ++c) p[c] = uint8_t((int(random() & 0xFF) * alpha + 127) / 255);
      p[3] = uint8_t(alpha);
    }
  return b;
}

// The destination is opaque (every fourth byte is 255) with random colours, and it is the same for
// every size because the seed is fixed.
TBenchSurface MakeBackground(int32_t width, int32_t height) {
  TBenchSurface b(width, height);
  std::mt19937 random(7);
  for (size_t i = 0; i < b.Bytes.size(); ++i) b.Bytes[i] = i % 4 == 3 ? 255 : uint8_t(random());
  return b;
}

// Repeats for a measurement of roughly 20 ms at `pixels_per_second`.
int RepeatsFor(int64_t pixels) { return int(std::max<int64_t>(1, 40'000'000 / std::max<int64_t>(pixels, 1))); }

// For each size and alpha kind, at opacities 255 and 128, this times pixman OVER, the engine's
// premultiplied and straight-alpha composition, and a memcpy, taking turns, after one check that
// the bytes match.
void BenchComposition() {
  bench::PrintHeader("Composition over a 32-bit surface (reference: pixman OVER of the same pictures)");
  struct TSize {
    int32_t w, h;
  };
  // 100x30 needs 13333 repeats per run, 256x256 needs 610, and 2048x2048 needs 9.
  for (TSize size : {TSize{100, 30}, TSize{256, 256}, TSize{2048, 2048}}) {
    for (TAlphaKind kind : {TAlphaKind::Random, TAlphaKind::UiLike}) {
      const std::string label = std::to_string(size.w) + "x" + std::to_string(size.h) +
                                (kind == TAlphaKind::Random ? " random" : " ui");
      TBenchSurface source = MakeSource(size.w, size.h, kind, 1);
      const TBenchSurface background = MakeBackground(size.w, size.h);
      TBenchSurface ours = background, theirs = background;
      const int repeats = RepeatsFor(int64_t(size.w) * size.h);
      pixman_image_t* src = source.Pixman();
      pixman_image_t* dst = theirs.Pixman();
      for (uint8_t opacity : {uint8_t(255), uint8_t(128)}) {
        // pixman colours are 16-bit, so alpha * 257 maps 128 to 32896 and 255 to 65535.
        pixman_color_t colour{0, 0, 0, uint16_t(opacity * 257)};
        // With no mask, pixman takes its plain OVER path. A solid mask carries the constant
        // opacity.
        pixman_image_t* mask = opacity == 255 ? nullptr : pixman_image_create_solid_fill(&colour);
        TComposeParams params;
        params.Alpha = opacity;
        params.Premultiplied = true;
        // The whole source is drawn unscaled at the destination origin.
        const TDrawWindow window{0, 0, size.w, size.h, size.w, size.h, 0, 0};
        TPictureSource picture;
        picture.Pixels = source.View();
        // One untimed run of each from the same background: are the bytes equal?
        ours.Bytes = background.Bytes;
        theirs.Bytes = background.Bytes;
        ComposePicture(ours.View(), picture, window, psfDefault, params);
        pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, size.w, size.h);
        // This checks exact equality of every byte. The timed runs below compose again and again
        // onto these results, so they only measure speed.
        const bool same = ours.Bytes == theirs.Bytes;
        TComposeParams straight = params;
        straight.Premultiplied = false;
        std::vector<uint8_t> copy(ours.Bytes.size());
        const auto [pixman_s, ours_s, straight_s, memcpy_s] = bench::BestSecondsInTurns(
            5,
            [&] {
              for (int i = 0; i < repeats; ++i)
                pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, size.w, size.h);
            },
            [&] {
              for (int i = 0; i < repeats; ++i) ComposePicture(ours.View(), picture, window, psfDefault, params);
            },
            [&] {
              for (int i = 0; i < repeats; ++i) ComposePicture(ours.View(), picture, window, psfDefault, straight);
            },
            [&] {
              for (int i = 0; i < repeats; ++i) {
                std::memcpy(copy.data(), source.Bytes.data(), copy.size());
                // The empty asm statement takes the buffer and clobbers memory, so the compiler
                // cannot drop the copy as unused.
                asm volatile("" : : "r"(copy.data()) : "memory");
              }
            });
        const std::string name = label + (opacity == 255 ? " over" : " over opacity 128");
        bench::PrintRow("pixman " + name, pixman_s, pixman_s);
        bench::PrintRow("ours premultiplied " + name + (same ? " (bytes = pixman)" : " (bytes differ)"), ours_s,
                        pixman_s);
        bench::PrintRow("ours straight alpha " + name, straight_s, pixman_s);
        // Bandwidth: composition reads source and destination and writes the
        // destination (12 bytes a pixel); memcpy reads and writes 4.
        std::printf("%-44s %12.3f %9.0f%%\n", ("memcpy " + label + " (bandwidth of ours in %)").c_str(),
                    memcpy_s * 1e3, 100 * (12 / ours_s) / (8 / memcpy_s));
        // The mask exists only at opacity 128. At 255 it is null and must not be released.
        if (mask) pixman_image_unref(mask);
      }
      pixman_image_unref(src);
      pixman_image_unref(dst);
    }
  }
}

// The source window (src_side square from the origin) scaled to dest_side.
pixman_image_t* ScaledPixman(TBenchSurface& source, int32_t src_side, int32_t dest_side, pixman_filter_t filter,
                             const pixman_fixed_t* params, int n_params) {
  // pixman transforms map destination coordinates to source ones, so the scale is source over
  // destination. For example, 512 to 256 gives 2.0.
  pixman_image_t* src = source.Pixman();
  pixman_transform_t t;
  const pixman_fixed_t scale = pixman_double_to_fixed(double(src_side) / dest_side);
  pixman_transform_init_scale(&t, scale, scale);
  pixman_image_set_transform(src, &t);
  pixman_image_set_filter(src, filter, params, n_params);
  // PAD repeats the edge pixels for samples that fall past the picture, instead of reading
  // transparent black.
  pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
  return src;
}

// Every case draws the same 512 x 512 UI-like picture over a fresh background of the destination
// size.
void BenchScaling() {
  bench::PrintHeader("Scaling a 512x512 picture over a surface (reference: pixman with the matching filter)");
  TBenchSurface source = MakeSource(512, 512, TAlphaKind::UiLike, 3);
  TPictureSource picture;
  picture.Pixels = source.View();
  TComposeParams params;
  params.Premultiplied = true;
  struct TCase {
    const char* name;
    int32_t src, dest;
    TPngSmoothFilter filter;
  };
  // 510 is used for the /3 shrink so that 510 / 170 is exactly 3.
  for (TCase c : {TCase{"bilinear x0.5", 512, 256, psfFastSmooth}, TCase{"bilinear x0.75", 512, 384, psfFastSmooth},
                  TCase{"bilinear x1.5", 512, 768, psfFastSmooth}, TCase{"bilinear x2", 512, 1024, psfFastSmooth},
                  TCase{"box shrink /2", 512, 256, psfSmooth}, TCase{"box shrink /3", 510, 170, psfSmooth},
                  TCase{"box shrink /4", 512, 128, psfSmooth}}) {
    TBenchSurface dest = MakeBackground(c.dest, c.dest);
    pixman_image_t* src;
    int n_params = 0;
    // This stays null for the bilinear cases, so the free after each case has nothing to release.
    pixman_fixed_t* params_box = nullptr;
    if (c.filter == psfFastSmooth) {
      src = ScaledPixman(source, c.src, c.dest, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    } else {
      const pixman_fixed_t scale = pixman_double_to_fixed(double(c.src) / c.dest);
      // Impulse reconstruction with box sampling averages the source pixels under each destination
      // pixel. The last two arguments ask for 1 bit of subpixel phase on each axis.
      params_box = pixman_filter_create_separable_convolution(&n_params, scale, scale, PIXMAN_KERNEL_IMPULSE,
                                                              PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_BOX,
                                                              PIXMAN_KERNEL_BOX, 1, 1);
      src = ScaledPixman(source, c.src, c.dest, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params_box, n_params);
    }
    pixman_image_t* dst = dest.Pixman();
    // This is a quarter of the composition repeats plus one. For example, a 256 destination gives
    // 610 / 4 + 1 = 153, and a 1024 destination gives 38 / 4 + 1 = 10.
    const int repeats = RepeatsFor(int64_t(c.dest) * c.dest) / 4 + 1;
    const TDrawWindow window{0, 0, c.src, c.src, c.dest, c.dest, 0, 0};
    const auto [pixman_s, ours_s] = bench::BestSecondsInTurns(
        5,
        [&] {
          for (int i = 0; i < repeats; ++i)
            pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, c.dest, c.dest);
        },
        [&] {
          for (int i = 0; i < repeats; ++i) ComposePicture(dest.View(), picture, window, c.filter, params);
        });
    bench::PrintRow(std::string("pixman ") + c.name, pixman_s, pixman_s);
    bench::PrintRow(std::string("ours ") + c.name, ours_s, pixman_s);
    pixman_image_unref(src);
    pixman_image_unref(dst);
    free(params_box);
  }
}

// Each case blurs with a given number of passes, timed against pixman's separable convolution
// using weights built from the same GaussianWeights.
void BenchBlur() {
  bench::PrintHeader("Gaussian blur, ms per frame (reference: pixman separable convolution, same weights)");
  struct TCase {
    int32_t w, h, passes;
  };
  for (TCase c : {TCase{400, 300, 4}, TCase{400, 300, 24}, TCase{1024, 768, 4}, TCase{1024, 768, 24}}) {
    // weights holds the centre weight followed by one side of the kernel. Mirroring it gives taps
    // = 2n - 1; for example, 5 weights give 9 taps and radius 4.
    const std::vector<float> weights = GaussianWeights(c.passes);
    const int32_t taps = 2 * int32_t(weights.size()) - 1;
    // The parameter header is the kernel width and height as fixed-point numbers, then 0 phase
    // bits for x and for y.
    std::vector<pixman_fixed_t> params = {pixman_int_to_fixed(taps), pixman_int_to_fixed(taps), 0, 0};
    // The x kernel is pushed first, then the same y kernel. Index |k - centre| mirrors the
    // weights, so k = 0 and k = taps - 1 both take the outermost weight.
    for (int pass = 0; pass < 2; ++pass)
      for (int32_t k = 0; k < taps; ++k)
        params.push_back(pixman_double_to_fixed(weights[size_t(std::abs(k - (taps - 1) / 2))]));
    TBenchSurface source = MakeSource(c.w, c.h, TAlphaKind::Random, 5), target(c.w, c.h);
    pixman_image_t* src = source.Pixman();
    pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params.data(), int(params.size()));
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    pixman_image_t* dst = target.Pixman();
    // OP_SRC writes the filtered pixels without blending them over the target.
    const double pixman_s = bench::BestSeconds(
        [&] { pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, c.w, c.h); }, 3);
    // The engine blurs a copy in place, so the source pixman reads stays unchanged. Later runs
    // blur an already blurred copy, which only matters for timing.
    TBenchSurface work = source;
    const double ours_s = bench::BestSeconds(
        [&] { BlurPixels(work.View(), {}, 0, 0, 0, 0, c.passes, TBlurKernel::Gaussian); }, 3);
    const std::string name = std::to_string(c.w) + "x" + std::to_string(c.h) + " radius " +
                             std::to_string(weights.size() - 1);
    bench::PrintRow("pixman " + name, pixman_s, pixman_s);
    bench::PrintRow("ours " + name, ours_s, pixman_s);
    pixman_image_unref(src);
    pixman_image_unref(dst);
  }
}

void BenchConversion() {
  bench::PrintHeader("24-bit pixels (and alpha plane) to 32 bits (reference: memcpy of the 32-bit bytes)");
  for (int32_t side : {256, 2048}) {
    // The packed 24-bit pixels have a stride of 3 * side, and the optional alpha plane uses one
    // byte per pixel.
    std::vector<uint8_t> bgr(3 * size_t(side) * size_t(side)), alpha(size_t(side) * size_t(side));
    std::mt19937 random(9);
    for (uint8_t& b : bgr) b = uint8_t(random());
    for (uint8_t& b : alpha) b = uint8_t(random());
    TBenchSurface out(side, side);
    // copy and from are the size of the 32-bit output, so memcpy moves as many bytes as the
    // conversion writes.
    std::vector<uint8_t> copy(out.Bytes.size()), from(out.Bytes.size(), 1);
    const int repeats = RepeatsFor(int64_t(side) * side);
    const auto copy_all = [&] {
      for (int i = 0; i < repeats; ++i) {
        std::memcpy(copy.data(), from.data(), copy.size());
        asm volatile("" : : "r"(copy.data()) : "memory");
      }
    };
    const std::string size = std::to_string(side) + "x" + std::to_string(side);
    const double memcpy_alone = bench::BestSeconds(copy_all);
    bench::PrintRow("memcpy " + size, memcpy_alone, memcpy_alone);
    // There are four conversions per size: with and without the alpha plane, each straight or
    // premultiplied.
    for (int with_plane = 0; with_plane < 2; ++with_plane)
      for (bool premultiply : {false, true}) {
        TPictureSource source;
        source.Pixels = {bgr.data(), side, side, 3 * ptrdiff_t(side), TPixelLayout::Bgr24};
        // Without this line the source has no alpha plane, and the conversion runs from the 24-bit
        // colours alone.
        if (with_plane) source.Alpha = {alpha.data(), side};
        TConvertOptions options;
        options.Premultiply = premultiply;
        // memcpy again, taking turns with each conversion.
        const auto [s, memcpy_s] = bench::BestSecondsInTurns(
            5,
            [&] {
              for (int i = 0; i < repeats; ++i) ConvertPixels(out.View(), 0, 0, source, 0, 0, side, side, options);
            },
            copy_all);
        // Bandwidth: 3 (+1 with the plane) bytes read and 4 written a pixel,
        // against memcpy's 4 read and 4 written.
        const double bytes = with_plane ? 8 : 7;
        const std::string name =
            "24" + std::string(with_plane ? "+alpha" : "") + "->32" + (premultiply ? " premultiplied " : " ") + size;
        bench::PrintRow(name, s, memcpy_s);
        // Both times cover the same repeats, so the ratio of bytes per second compares 7 or 8
        // bytes per pixel against memcpy's 8.
        std::printf("%-44s %21.0f%%\n", "  bandwidth against memcpy", 100 * (bytes / s) / (8 / memcpy_s));
      }
  }
}

}  // namespace

// Without arguments every block runs; otherwise the named ones
// (composition, scaling, blur, conversion).
int main(int argc, char** argv) {
  // This prints the SIMD level reported by ActiveSimdLevel, which helps in reading the figures.
  std::printf("SIMD level: %s\n", SimdLevelName(ActiveSimdLevel()));
  const auto wanted = [&](const char* block) {
    // With no arguments every block is wanted.
    if (argc < 2) return true;
    // Names must match exactly, and an unknown name runs nothing. Blocks run in the fixed order
    // below whatever the order of the arguments.
    for (int i = 1; i < argc; ++i)
      if (std::strcmp(argv[i], block) == 0) return true;
    return false;
  };
  if (wanted("composition")) BenchComposition();
  if (wanted("scaling")) BenchScaling();
  if (wanted("blur")) BenchBlur();
  if (wanted("conversion")) BenchConversion();
  return 0;
}
