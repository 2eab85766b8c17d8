#pragma once
// The PNG files the codec benchmark decodes, made with libpng from pixels
// generated here, the same on every run.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace png_bench {

using Bytes = std::vector<uint8_t>;

struct TFile {
  std::string Name;
  Bytes Data;
};

// An 8-bit RGBA skin-like picture written as the given colour type and depth
// (8 or 16 bits; type 3 at 8 bits), interlaced or not.
TFile MakeFile(const std::string& name, uint32_t w, uint32_t h, int type, int depth, bool interlaced, std::mt19937& rng);

// Pictures as a skin holds them: small RGBA icons, pieces of frames, a few
// palettes and 16-bit files, one interlaced file and three backgrounds.
std::vector<TFile> SkinSet();

// Icon-like pictures of 16 to 256 pixels in every colour type and depth,
// with and without tRNS, some interlaced, at several compression levels:
// a set on which the cost per file weighs as much as the cost per pixel.
std::vector<TFile> SmallSet();

// libpng's encoder, also timed against ours.
struct TLibpngWrite {
  int Level = 6;
  int Filters = -1;  // -1: all filters
  bool Interlaced = false;
  std::vector<uint8_t> Palette;  // R,G,B triples
  Bytes Trns;                    // palette alpha, or the key colour's samples (grey: 1, RGB: 3)
};

// rows: the file's samples, `row_bytes` per row. Writes into the result, or
// only counts the bytes into `counted` when given.
Bytes LibpngEncode(uint32_t w, uint32_t h, int type, int depth, const Bytes& rows, size_t row_bytes,
                   const TLibpngWrite& how, size_t* counted = nullptr);

}  // namespace png_bench
