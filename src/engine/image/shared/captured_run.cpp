#include "engine/image/shared/captured_run.h"

#include "engine/image/png/png_decoder.h"
#include "engine/image/png/png_errors.h"
#include "engine/image/shared/image_diagnostics.h"

void DecodeCapturedRun(const TCompressedRun& run, uint32_t first_length, const TChunkIHDR& header) {
  try {
    DecodeIdatRun(run.data(), run.size(), first_length, header.InterlaceMethod == 1, header.Target());
  } catch (const EPngError& error) {
    // Running out of memory is not a fault of the data: it goes up as it is.
    if (dynamic_cast<const EPNGOutMemory*>(&error)) throw;
    ReportCorruptImageData(error.Message());
    if (ImageDiagnostics()) throw;
  }
}
