#pragma once
// Decoding a captured IDAT run into a header's buffers, with the engine's
// rule for data that do not decode: the picture stays fully transparent
// black (the decoder leaves every buffer zero-filled), one line goes to the
// debugger output, and the error is raised only under the diagnostic
// switch (image_diagnostics.h).

#include "engine/image/png/png_chunks.h"
#include "engine/image/shared/png_image_data.h"

// `header` has its buffers sized for its layout. Data that do not decode
// (CRC, zlib, truncation, row filter) raise only under the diagnostic
// switch; a failed allocation of the decoder's working memory always raises.
void DecodeCapturedRun(const TCompressedRun& run, uint32_t first_length, const TChunkIHDR& header);
