#pragma once
// The keys of the shared decoded image data (CRC-64, see crc64.h).

#include <cstdint>

#include "engine/image/png/png_chunks.h"
#include "engine/image/shared/png_image_data.h"

// The 13 header bytes of a picture in the order of an IHDR chunk: width,
// height (big-endian), depth, colour type, compression, filter, interlace.
TPngHeaderBytes HeaderBytesOf(const TChunkIHDR& header);

// Over the 13 header bytes, then the captured run: the same run under
// another header is other pixels (of other sizes).
uint64_t StreamKey(const TPngHeaderBytes& header, const TCompressedRun& run);

// Over the layout description (bitmap-info header and palette), which
// buffers exist, then the pixels, the alpha plane and the low bytes of
// 16-bit samples, in that order: pictures of the same colours and another
// alpha are other pictures.
uint64_t ContentKey(const TChunkIHDR& header);
