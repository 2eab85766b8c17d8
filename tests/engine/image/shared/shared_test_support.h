#pragma once
// Helpers of the shared-data tests: PNG files made in memory, the process
// list for one test's time, and a recorder of debugger lines.

#include <cstdint>
#include <vector>

#include "engine/image/picture/png_picture.h"
#include "engine/image/shared/image_diagnostics.h"
#include "engine/image/shared/png_image_data_list.h"

// The bytes of a PNG file of `width` × `height` pixels of `color_type`
// (8 or 16 bits), whose colours and alpha follow `seed`.
std::vector<uint8_t> MakePngFile(int32_t width, int32_t height, uint32_t seed, uint8_t color_type = 6,
                                 uint8_t bit_depth = 8, bool interlaced = false);

// A picture loaded from bytes.
void LoadPicture(TPngPicture& picture, const std::vector<uint8_t>& file);

// The bytes of a file of the shared corpus.
std::vector<uint8_t> ReadCorpusFile(const char* relative_path);

// The process-wide list exists while this lives (the image engine's start-up
// is Windows-only; these tests run natively too).
class TSharedListScope {
 public:
  TSharedListScope() { CreatePngImageDataList(); }
  ~TSharedListScope() { FreePngImageDataList(); }
  TPngImageDataList& List() { return *PngImageDataList(); }
};

// The debugger lines written while this lives.
class TDebugLines {
 public:
  TDebugLines();
  ~TDebugLines();
  static std::vector<String>& Lines();

 private:
  TImageDebugOutput previous_;
};
