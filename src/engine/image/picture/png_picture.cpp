/*
 * Keeps a PNG picture as a chunk list whose header chunk owns, or borrows, the decoded pixel,
 * alpha and extra buffers, alongside gamma tables, save settings and skin options. Loading
 * captures the compressed image data and, when the shared data list exists, hands it to a shared
 * entry; EnsureDecoded then decodes either through that entry (DecodeShared) or into the picture's
 * own list (DecodeList). Methods that write pixels call Unshare, or replace the buffers and drop
 * the attachment, so that borrowed bytes belong to the entry and not to this picture. Assign
 * rebuilds the chunk list by cloning each chunk, borrowing the header's buffers when sharing
 * succeeds. The sample helpers at the top read and write 1-, 4- and 8-bit pixels for resizing and
 * pixel access.
 */
#include "engine/image/picture/png_picture.h"

#include <algorithm>
#include <cstring>

#include "engine/image/pixels/convert.h"
#include "engine/image/png/png_errors.h"
#include "engine/image/png/png_gamma.h"
#include "engine/image/shared/captured_run.h"
#include "engine/image/shared/shared_data_keys.h"
#include "rtl/textutils.h"

namespace {

// The tEXt chunk type, compared with each chunk's Type(); a zTXt chunk never matches it.
const TPngChunkType kTextType = {'t', 'E', 'X', 't'};

// Bits `bits` wide of pixel x in a row whose leftmost pixel is in the high bits.
uint32_t ReadSample(const uint8_t* row, int32_t x, int bits) {
  // The byte is x scaled by pixels per byte, the shift picks the pixel inside it: at 4 bits, x = 3
  // is the low nibble of byte 1; at 1 bit, x = 10 is bit 5 of byte 1.
  switch (bits) {
    case 8: return row[x];
    case 4: return (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F;
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    default: return 0;
  }
}

// Sub-byte pixels share a byte with their neighbours, so each write clears only its own bits and
// ORs in the value masked to the width.
void WriteSample(uint8_t* row, int32_t x, int bits, uint32_t value) {
  switch (bits) {
    case 8: row[x] = uint8_t(value); break;
    case 4: {
      const int shift = x % 2 == 0 ? 4 : 0;
      row[x / 2] = uint8_t((row[x / 2] & ~(0x0F << shift)) | ((value & 0x0F) << shift));
      break;
    }
    case 1: {
      const int shift = 7 - x % 8;
      row[x / 8] = uint8_t((row[x / 8] & ~(1 << shift)) | ((value & 1) << shift));
      break;
    }
    default: break;
  }
}

// Copies `count` pixels from pixel `from` of `src` to pixel `to` of `dst`.
void CopySamples(const uint8_t* src, int32_t from, uint8_t* dst, int32_t to, int32_t count, int bits) {
  // Whole-byte layouts copy in one block: at 32 bits, 10 pixels from pixel 3 are 40 bytes from
  // byte 12.
  if (bits % 8 == 0) {
    const size_t bytes = size_t(bits / 8);
    std::memcpy(dst + size_t(to) * bytes, src + size_t(from) * bytes, size_t(count) * bytes);
    return;
  }
  // Sub-byte runs can start and end mid-byte in either row, so they go pixel by pixel.
  for (int32_t i = 0; i < count; ++i) WriteSample(dst, to + i, bits, ReadSample(src, from + i, bits));
}

// The palette entry nearest to a colour (squared distance; first on a tie).
int NearestEntry(const TPngRgbQuad* colors, int count, uint32_t color) {
  // The colour is packed red in the low byte, then green, then blue, the same packing GetPixel
  // returns and SetPixel takes; the high byte is ignored.
  const int r = int(color & 0xFF), g = int((color >> 8) & 0xFF), b = int((color >> 16) & 0xFF);
  int best = 0;
  // Starting at INT32_MAX makes the first entry win unless a later one is strictly nearer; with
  // count 0 the result is entry 0.
  int best_distance = INT32_MAX;
  for (int i = 0; i < count; ++i) {
    const int dr = colors[i].Red - r, dg = colors[i].Green - g, db = colors[i].Blue - b;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) {
      best_distance = distance;
      best = i;
    }
  }
  return best;
}

// Depth 1, 2 and 4 give 2, 4 and 16 entries; 8 and 16 bits both give 256.
int PaletteCount(const TChunkIHDR& header) { return header.BitDepth >= 8 ? 256 : 1 << header.BitDepth; }

// A copy of the header; its buffers are copied, or borrowed from `source`
// when `share` (the source's buffers are then a shared entry's).
std::unique_ptr<TChunkIHDR> CloneHeader(const TChunkIHDR& source, bool share) {
  auto header = std::make_unique<TChunkIHDR>();
  header->Width = source.Width;
  header->Height = source.Height;
  header->BitDepth = source.BitDepth;
  header->ColorType = source.ColorType;
  header->CompressionMethod = source.CompressionMethod;
  header->FilterMethod = source.FilterMethod;
  header->InterlaceMethod = source.InterlaceMethod;
  header->PixelInfo = source.PixelInfo;
  // Empty source buffers stay empty. Borrowed copies do not own their bytes, so they stay valid
  // only while the shared entry holding them is kept.
  auto copy = [&](const TPngBuffer& from, TPngBuffer& to) {
    if (!from) return;
    if (share) {
      to.Borrow(from.Data(), from.Size);
      return;
    }
    to.Allocate(from.Size, false, source.Width, source.Height);
    std::memcpy(to.Data(), from.Data(), from.Size);
  };
  copy(source.PixelData, header->PixelData);
  copy(source.AlphaData, header->AlphaData);
  copy(source.ExtraData, header->ExtraData);
  return header;
}

// A copy of any other chunk through its own data, read in the new list.
std::unique_ptr<TChunk> CloneChunk(const TChunk& source, const TChunkIHDR& source_header, const TPNGList& list) {
  // CreateChunk gives a fresh chunk of the same type, which the branches below fill.
  std::unique_ptr<TChunk> chunk = CreateChunk(source.Type());
  if (auto* idat = dynamic_cast<const TChunkIDAT*>(&source)) {
    // The run itself is never copied: the source was decoded first, or the
    // copy decodes through the shared entry that holds it.
    static_cast<TChunkIDAT*>(chunk.get())->FirstLength = idat->FirstLength;
    return chunk;
  }
  if (auto* trns = dynamic_cast<const TChunktRNS*>(&source)) {
    // Copied field by field: SetAllAlpha's 256 entries outgrow the palette.
    auto* copy = static_cast<TChunktRNS*>(chunk.get());
    copy->Count = trns->Count;
    std::memcpy(copy->Alpha, trns->Alpha, sizeof copy->Alpha);
    copy->KeyGrey = trns->KeyGrey;
    copy->KeyRed = trns->KeyRed;
    copy->KeyGreen = trns->KeyGreen;
    copy->KeyBlue = trns->KeyBlue;
    copy->SingleColor = trns->SingleColor;
    copy->TransparentIndex = trns->TransparentIndex;
    copy->TransparentColor = trns->TransparentColor;
    return chunk;
  }
  std::vector<uint8_t> data;
  // Any other chunk goes through a round trip of its file form: saved against the source header,
  // then loaded in the list being built.
  source.SaveData(data, source_header);
  chunk->LoadData(data.data(), data.size(), list);
  return chunk;
}

}  // namespace

// Linear scan returning the first tEXt whose keyword matches; the static_cast relies on the type
// check just before it.
TChunktEXt* FindSkinOptionsChunk(const TPNGList& list) {
  for (size_t i = 0; i < list.Count(); ++i) {
    TChunk& chunk = list.Item(i);
    if (chunk.Type() != kTextType) continue;
    auto& text = static_cast<TChunktEXt&>(chunk);
    if (SameText(text.Keyword(), kSkinOptionsKeyword)) return &text;
  }
  return nullptr;
}

// The gamma arrays have no initialiser, so the constructor's Clear is what makes them the
// identity.
TPngPicture::TPngPicture() { Clear(); }

int32_t TPngPicture::Width() const {
  const TChunkIHDR* header = Header();
  // Without a header the size is 0, so Empty() is true for a cleared picture.
  return header ? header->Width : 0;
}

int32_t TPngPicture::Height() const {
  const TChunkIHDR* header = Header();
  return header ? header->Height : 0;
}

size_t TPngPicture::BytesPerRow() const {
  const TChunkIHDR* header = Header();
  return header ? header->BytesPerRow() : 0;
}

void TPngPicture::Clear() {
  // The chunks go before the attachment: header buffers borrowed from the entry must not outlive
  // the hold.
  chunks_.Clear();
  shared_.Release();
  SetIdentityGamma(GammaTable);
  SetIdentityGamma(InverseGammaTable);
}

void TPngPicture::CreateBlank(uint8_t color_type, uint8_t bit_depth, bool want_32bit, int32_t height, int32_t width) {
  const bool device = color_type == kPngDeviceBitmap;
  // PNG has colours with alpha only at 8 and 16 bits: narrower requests get
  // the 8-bit form, which every pixel operation and the file can hold.
  const bool with_alpha = color_type == kPngGreyAlpha || color_type == kPngTrueColorAlpha;
  // The device type always takes 8 bits; alpha types asked at 1, 2 or 4 bits become 8, so type 6
  // at depth 4 is made as type 6 at depth 8.
  if (device || (with_alpha && (bit_depth == 1 || bit_depth == 2 || bit_depth == 4))) bit_depth = 8;
  // The device type skips the PNG depth check, since it is not a PNG colour type.
  if (!device && !IsValidPngDepth(color_type, bit_depth))
    RaisePng<EPngInvalidColorType>(u"Invalid colour type or bit depth for a new PNG image.");
  if (width < 0 || height < 0 || width > kPngMaxSide || height > kPngMaxSide)
    RaisePng<EPngInvalidSize>(u"Invalid PNG image size.");
  TPNGList list;
  list.SetBuilding(true);
  auto header = std::make_unique<TChunkIHDR>();
  header->Width = width;
  header->Height = height;
  header->ColorType = color_type;
  header->BitDepth = bit_depth;
  if (device) {
    // The device type gets only a 32-bit pixel info header here; its pixels are made by the device
    // side.
    SetPixelInfoHeader(header->PixelInfo, width, height, 32);
  } else {
    header->PrepareLayout(want_32bit);
  }
  TChunkIHDR& h = static_cast<TChunkIHDR&>(list.Add(std::move(header)));
  // For indexed pictures the palette entries are left as the new PLTE chunk has them; grey palette
  // types get an even ramp.
  if (LayoutHasPalette(color_type)) {
    auto plte = std::make_unique<TChunkPLTE>();
    plte->Count = PaletteCount(h);
    if (color_type != kPngIndexed) {
      for (int n = 0; n < plte->Count; ++n) {
        // Rounded n * 255 / (count - 1): with 4 entries n = 1 gives (255 + 1) / 3 = 85, n = 2
        // gives 170, n = 3 gives 255. Count is at least 2 here, so the divisor is never 0.
        const uint8_t level = uint8_t((n * 255 + (plte->Count - 1) / 2) / (plte->Count - 1));
        plte->Entries[n] = {level, level, level, 0};
      }
    }
    list.Add(std::move(plte));
  }
  list.Add(std::make_unique<TChunkIDAT>());
  list.Add(std::make_unique<TChunkIEND>());
  list.SetBuilding(false);
  // The list is built and checked before Clear, so a raise above leaves the old picture untouched.
  Clear();
  chunks_ = std::move(list);
  // Palette colours are filled into the header's pixel info through the gamma table, now that the
  // list is the picture's own.
  h.SetPaletteColors(chunks_, GammaTable);
}

bool TPngPicture::HasPixels() const {
  const TChunkIHDR* header = Header();
  return header && header->PixelData;
}

void TPngPicture::EnsureDecoded() const {
  const TChunkIHDR* header = Header();
  // Nothing to do without a header, once pixels exist, or for the device type, whose pixels are
  // not kept here.
  if (!header || header->PixelData || header->ColorType == kPngDeviceBitmap) return;
  if (shared_) {
    DecodeShared();
  } else {
    DecodePrivately();
  }
}

void TPngPicture::DecodePrivately() const { DecodeList(chunks_, GammaTable); }

void TPngPicture::DecodeList(TPNGList& list, const uint8_t gamma[256]) {
  TChunkIDAT* idat = list.Find<TChunkIDAT>();
  // No IDAT or no captured run means nothing to decode, as for a blank picture or one already
  // decoded.
  if (!idat || !idat->HasRun()) return;
  TChunkIHDR& header = *list.Header();
  // Palette colours are set before decoding so that the pixel info is complete once the pixels
  // are.
  header.SetPaletteColors(list, gamma);
  try {
    header.PrepareLayout(false, false);  // every byte is written, or all zeroed on failure
    DecodeCapturedRun(idat->Run, idat->FirstLength, header);
  } catch (...) {
    // Undecoded, the compressed copy kept: a later use tries again.
    header.FreePixels();
    throw;
  }
  // Decoded once: the compressed copy goes.
  TCompressedRun().swap(idat->Run);
}

namespace {

// Attaches one of the header's buffers to the entry's: the existing one, or
// a zeroed one this thread makes and publishes. A claim this thread cannot
// fulfil is given back.
void AttachBuffer(TPngImageData& entry, TSharedBuffer which, uint64_t size, const TChunkIHDR& header,
                  TPngBuffer& buffer) {
  // Claim decides whether this thread produces the buffer or uses one another thread already
  // published.
  const TPngImageData::TClaim claim = entry.Claim(which);
  if (!claim.Produce) {
    // Entries are shared only under the same header, so the sizes agree;
    // anything else would let a decoder write past a buffer.
    if (claim.Size != size) RaisePng<EPngError>(u"The shared image data do not fit the picture.");
    buffer.Borrow(claim.Buffer, claim.Size);
    return;
  }
  TPngBuffer made;
  try {
    made.Allocate(size, true, header.Width, header.Height);
  } catch (...) {
    // Handing the claim back lets another caller make the buffer instead of this failed one.
    entry.Abandon(which);
    throw;
  }
  // The bytes leave `made` before Publish gives ownership to the entry; the header then borrows
  // the same bytes.
  uint8_t* bytes = made.Bytes.release();
  entry.Publish(which, std::unique_ptr<uint8_t[]>(bytes), size_t(size));
  buffer.Borrow(bytes, size_t(size));
}

}  // namespace

void TPngPicture::DecodeShared() const {
  TChunkIHDR& header = *Header();
  TPngImageData& entry = *shared_.Entry();
  const TChunkIDAT* idat = chunks_.Find<TChunkIDAT>();
  header.SetPaletteColors(chunks_, GammaTable);
  // Sizes and bit count of the layout; the buffers come from the entry rather than from
  // PrepareLayout.
  const TPngLayoutSizes sizes = header.LayoutSizes(false);
  // The run when this thread is the one to decode; after another thread's
  // decode the buffers below are complete.
  std::unique_ptr<TCompressedRun> run = entry.TakeCompressed();
  try {
    AttachBuffer(entry, TSharedBuffer::Pixels, sizes.Pixels, header, header.PixelData);
    // Alpha and extra buffers are attached only when the layout has them.
    if (sizes.HasAlpha) AttachBuffer(entry, TSharedBuffer::Alpha, sizes.Alpha, header, header.AlphaData);
    if (sizes.HasExtra) AttachBuffer(entry, TSharedBuffer::Extra, sizes.Extra, header, header.ExtraData);
    SetPixelInfoHeader(header.PixelInfo, header.Width, header.Height, sizes.Bits);
    // Without an IDAT the first length is 0.
    if (run) DecodeCapturedRun(*run, idat ? idat->FirstLength : 0, header);
  } catch (...) {
    // Undecoded again; the run goes back so that a later use, on any
    // thread, tries again instead of waiting for it.
    header.FreePixels();
    // The run is returned to the entry so that a later use can claim it and decode.
    if (run) entry.PutCompressed(std::move(run));
    throw;
  }
  // Null goes back in place of the run; the run itself is freed when `run` leaves scope.
  if (run) entry.PutCompressed(nullptr);
}

void TPngPicture::Unshare() const {
  if (!shared_) return;
  // Decoded first so that whatever is kept or copied below is the decoded pixels.
  EnsureDecoded();
  TChunkIHDR* header = Header();
  TPngImageDataList* list = PngImageDataList();
  // When Detach succeeds the header's buffers are settled and nothing more happens here.
  if (header && list && list->Detach(*header, shared_)) return;
  if (header) {
    // Buffers still borrowed are copied into owned memory; owned and empty ones are skipped.
    for (TPngBuffer* buffer : {&header->PixelData, &header->AlphaData, &header->ExtraData}) {
      if (!*buffer || buffer->Owned()) continue;
      TPngBuffer own;
      own.Allocate(buffer->Size, false, header->Width, header->Height);
      std::memcpy(own.Data(), buffer->Data(), buffer->Size);
      *buffer = std::move(own);
    }
  }
  // Released only after the copies, so the borrowed bytes stay alive while memcpy reads them.
  shared_.Release();
}

// ShareAllowed is left out: it belongs to the holder, not to the picture's content.
void TPngPicture::CopySettings(const TPngPicture& source) {
  Filters = source.Filters;
  CompressionLevel = source.CompressionLevel;
  InterlaceMethod = source.InterlaceMethod;
  max_idat_size_ = source.max_idat_size_;
  Options = source.Options;
  AlphaMode = source.AlphaMode;
  std::memcpy(GammaTable, source.GammaTable, sizeof GammaTable);
  std::memcpy(InverseGammaTable, source.InverseGammaTable, sizeof InverseGammaTable);
}

void TPngPicture::TakeOver(TPngPicture& other) {
  if (&other == this) return;
  // Clearing first frees this picture's chunks before its own hold is overwritten.
  Clear();
  chunks_ = std::move(other.chunks_);
  shared_ = std::move(other.shared_);
  // Settings are read before other.Clear() resets other's gamma tables to the identity.
  CopySettings(other);
  other.Clear();
}

bool TPngPicture::Is32Bit() const {
  const TChunkIHDR* header = Header();
  return header && header->ColorType != kPngDeviceBitmap && header->LayoutBits() == 32;
}

bool TPngPicture::ConvertTrueColorTo32Bit() {
  EnsureDecoded();
  // Detaching happens only when a 24-bit truecolour conversion follows; other pictures are left
  // attached.
  if (const TChunkIHDR* checked = Header();
      checked && checked->LayoutBits() == 24 &&
      (checked->ColorType == kPngTrueColor || checked->ColorType == kPngTrueColorAlpha))
    Unshare();
  TChunkIHDR* header = Header();
  if (!header || !header->PixelData) return false;
  if (header->LayoutBits() == 32) return true;
  if (header->ColorType != kPngTrueColor && header->ColorType != kPngTrueColorAlpha) return false;
  const int32_t w = header->Width, h = header->Height;
  // Row stride of the 32-bit result; the old stride is read from the header while converting.
  const uint64_t stride = LayoutBytesPerRow(uint32_t(w), 32);
  TPngBuffer pixels, extra, alpha;
  pixels.Allocate(stride * uint64_t(h), true, w, h);
  if (!header->AlphaData) {
    // A picture without a plane gets one of 255, and AlphaMode becomes premultiplied.
    alpha.Allocate(uint64_t(w) * uint64_t(h), false, w, h);
    std::memset(alpha.Data(), 255, alpha.Size);
    AlphaMode = TPngAlphaMode::Premultiplied;
  }
  // The plane is one byte per pixel with a row of w bytes: the picture's own when present, else
  // the opaque one just made.
  const TAlphaPlane plane{header->AlphaData ? header->AlphaData.Data() : alpha.Data(), w};
  auto convert = [&](const TPngBuffer& from, TPngBuffer& to) {
    TPictureSource source;
    source.Pixels = {from.Data(), w, h, ptrdiff_t(header->BytesPerRow()), TPixelLayout::Bgr24};
    source.Alpha = plane;
    ConvertPixels({to.Data(), w, h, ptrdiff_t(stride), TPixelLayout::Bgra32}, 0, 0, source, 0, 0, w, h, {});
  };
  convert(header->PixelData, pixels);
  // The extra buffer, when present, goes through the same conversion with the same alpha plane.
  if (header->ExtraData) {
    extra.Allocate(stride * uint64_t(h), true, w, h);
    convert(header->ExtraData, extra);
  }
  header->PixelData = std::move(pixels);
  // Moving an empty `extra` leaves ExtraData empty when there was none.
  header->ExtraData = std::move(extra);
  if (!header->AlphaData) header->AlphaData = std::move(alpha);
  header->ColorType = kPngTrueColorAlpha;
  SetPixelInfoHeader(header->PixelInfo, w, h, 32);
  return true;
}

bool TPngPicture::SetAllAlpha(uint8_t value) {
  // Unshare already decodes; EnsureDecoded covers a picture that was never attached.
  Unshare();
  EnsureDecoded();
  TChunkIHDR* header = Header();
  if (!header || !header->PixelData || header->ColorType == kPngDeviceBitmap) return false;
  const int32_t w = header->Width, h = header->Height;
  if (header->ColorType == kPngIndexed) {
    TChunktRNS* trns = chunks_.Find<TChunktRNS>();
    // A new tRNS goes before the IDAT chunk, or at the end when there is none.
    if (!trns) {
      trns = static_cast<TChunktRNS*>(
          &chunks_.Insert(IndexOfChunk<TChunkIDAT>(chunks_), std::make_unique<TChunktRNS>()));
    }
    trns->Count = 256;
    std::memset(trns->Alpha, value, sizeof trns->Alpha);
    trns->SingleColor = false;
    // No single transparent colour any more, so TransparencyMode reports 2 for indexed pictures.
    trns->TransparentIndex = -1;
    return true;
  }
  // Grey below 8 bits is widened to 8-bit grey so that it can become grey with alpha.
  if (header->ColorType == kPngGrey && header->BitDepth < 8) {
    // PNG has grey with alpha only at 8 and 16 bits: widen the samples.
    const int bits = header->LayoutBits();
    const uint32_t top = (1u << header->BitDepth) - 1;
    const uint64_t stride = LayoutBytesPerRow(uint32_t(w), 8);
    TPngBuffer wide;
    wide.Allocate(stride * uint64_t(h), true, w, h);
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* from = header->PixelData.Data() + size_t(y) * header->BytesPerRow();
      uint8_t* to = wide.Data() + size_t(y) * stride;
      // Samples scale to 0 to 255 by the top value: at depth 4, top = 15, sample 5 becomes 5 * 255
      // / 15 = 85.
      for (int32_t x = 0; x < w; ++x) to[x] = uint8_t(ReadSample(from, x, bits) * 255 / top);
    }
    header->PixelData = std::move(wide);
    header->BitDepth = 8;
    SetPixelInfoHeader(header->PixelInfo, w, h, 8);
    // The palette becomes an identity grey ramp of 256 entries to match the 8-bit samples.
    if (TChunkPLTE* plte = chunks_.Find<TChunkPLTE>()) {
      plte->Count = 256;
      for (int n = 0; n < 256; ++n) plte->Entries[n] = {uint8_t(n), uint8_t(n), uint8_t(n), 0};
    }
    header->SetPaletteColors(chunks_, GammaTable);
  }
  // Grey and truecolour turn into their alpha types; only the first tRNS found is deleted.
  if (header->ColorType == kPngGrey || header->ColorType == kPngTrueColor) {
    // The key colour means nothing once every pixel has its own alpha.
    for (size_t i = 0; i < chunks_.Count(); ++i) {
      if (dynamic_cast<TChunktRNS*>(&chunks_.Item(i))) {
        chunks_.Delete(i);
        break;
      }
    }
    header->ColorType = header->ColorType == kPngGrey ? kPngGreyAlpha : kPngTrueColorAlpha;
  }
  // 32-bit pixels keep alpha in byte 3 of each pixel, in the pixel and extra rows alike.
  if (header->LayoutBits() == 32) {
    for (int32_t y = 0; y < h; ++y) {
      uint8_t* row = header->PixelData.Data() + size_t(y) * header->BytesPerRow();
      uint8_t* extra = header->ExtraData ? header->ExtraData.Data() + size_t(y) * header->BytesPerRow() : nullptr;
      for (int32_t x = 0; x < w; ++x) {
        row[4 * x + 3] = value;
        if (extra) extra[4 * x + 3] = value;
      }
    }
    // The pixels' alpha is the truth; a plane kept beside them follows it.
    if (header->AlphaData) std::memset(header->AlphaData.Data(), value, header->AlphaData.Size);
    return true;
  }
  // Other layouts keep alpha in a plane of width times height bytes, made when missing.
  if (!header->AlphaData) header->AlphaData.Allocate(uint64_t(w) * uint64_t(h), false, w, h);
  std::memset(header->AlphaData.Data(), value, header->AlphaData.Size);
  return true;
}

void TPngPicture::ResizeEx(int32_t width, int32_t height, int32_t top, int32_t left, uint8_t alpha_fill) {
  if (width < 0 || height < 0) RaisePng<EPNGInvalidNewSize>(u"Invalid new size for the PNG image.");
  if (width > kPngMaxSide || height > kPngMaxSide) RaisePng<EPngInvalidSize>(u"Invalid PNG image size.");
  // One side of 0 makes the picture 0 by 0.
  if (width == 0 || height == 0) width = height = 0;
  EnsureDecoded();
  TChunkIHDR* header = Header();
  if (!header) RaisePng<EPngMissingHeader>(u"The PNG image has no header.");
  const int32_t old_w = header->Width, old_h = header->Height;
  // The layout stays as it was; only the size changes.
  const int bits = header->LayoutBits();
  const size_t old_stride = header->BytesPerRow();
  const uint64_t stride = LayoutBytesPerRow(uint32_t(width), bits);
  const bool has_pixels = bool(header->PixelData);
  const bool has_alpha = bool(header->AlphaData);
  TPngBuffer pixels, alpha, extra;
  if (has_pixels) pixels.Allocate(stride * uint64_t(height), true, width, height);
  if (has_alpha) {
    alpha.Allocate(uint64_t(width) * uint64_t(height), false, width, height);
    std::memset(alpha.Data(), alpha_fill, alpha.Size);
  }
  if (header->ExtraData) extra.Allocate(stride * uint64_t(height), true, width, height);
  // 32-bit pixels carry their alpha inside, so every new pixel starts with alpha_fill before the
  // window is copied over.
  if (bits == 32 && has_pixels) {
    for (int32_t y = 0; y < height; ++y) {
      uint8_t* row = pixels.Data() + size_t(y) * stride;
      for (int32_t x = 0; x < width; ++x) row[4 * x + 3] = alpha_fill;
    }
  }
  // The part of the new picture the old one covers.
  // In 64 bits: origins as far out as INT32_MIN must not wrap round.
  const int64_t x0 = std::max<int64_t>(0, -int64_t(left)), y0 = std::max<int64_t>(0, -int64_t(top));
  const int64_t x1 = std::min<int64_t>(width, int64_t(old_w) - left);
  const int64_t y1 = std::min<int64_t>(height, int64_t(old_h) - top);
  if (has_pixels) {
    for (int64_t y = y0; y < y1; ++y) {
      // An empty or negative width of the window copies nothing.
      if (x1 <= x0) break;
      const size_t old_row = size_t(y + top);
      const int32_t from = int32_t(x0 + left), to = int32_t(x0), count = int32_t(x1 - x0);
      CopySamples(header->PixelData.Data() + old_row * old_stride, from, pixels.Data() + size_t(y) * stride, to,
                  count, bits);
      if (extra)
        CopySamples(header->ExtraData.Data() + old_row * old_stride, from, extra.Data() + size_t(y) * stride, to,
                    count, bits);
      // The alpha plane's row stride is its width, old_w in the old plane and width in the new
      // one.
      if (has_alpha)
        std::memcpy(alpha.Data() + size_t(y) * size_t(width) + size_t(x0),
                    header->AlphaData.Data() + old_row * size_t(old_w) + size_t(from), size_t(count));
    }
  }
  // The old buffers are read to the end above before the new ones replace them.
  header->Width = width;
  header->Height = height;
  header->PixelData = std::move(pixels);
  header->AlphaData = std::move(alpha);
  header->ExtraData = std::move(extra);
  SetPixelInfoHeader(header->PixelInfo, width, height, bits);
  shared_.Release();  // nothing of the entry is used any more
}

void TPngPicture::SetTextChunk(StringView keyword, StringView text, bool only_if_matching) {
  // Only the first tEXt chunk is a candidate, whatever its keyword.
  TChunktEXt* chunk = nullptr;  // the first tEXt (a zTXt is none)
  for (size_t i = 0; !chunk && i < chunks_.Count(); ++i)
    if (chunks_.Item(i).Type() == kTextType) chunk = static_cast<TChunktEXt*>(&chunks_.Item(i));
  // Without one, a new tEXt is inserted before IEND, or at the end when there is none.
  if (!chunk) {
    chunk = static_cast<TChunktEXt*>(
        &chunks_.Insert(IndexOfChunk<TChunkIEND>(chunks_), std::make_unique<TChunktEXt>()));
  } else if (only_if_matching && (keyword.empty() || chunk->Keyword() != keyword) &&
             (text.empty() || chunk->Text() == text)) {
    return;
  }
  chunk->SetKeyword(keyword);
  chunk->SetText(text);
}

int TPngPicture::TransparencyMode() const {
  const TChunkIHDR* header = Header();
  if (!header) return 0;
  const TChunktRNS* trns = chunks_.Find<TChunktRNS>();
  // Grey and truecolour are 1 with a key colour; indexed is 1 for one transparent entry, 2 for
  // several; alpha types are always 2.
  switch (header->ColorType) {
    case kPngGrey:
    case kPngTrueColor: return trns ? 1 : 0;
    case kPngIndexed: return trns ? (trns->SingleColor ? 1 : 2) : 0;
    case kPngGreyAlpha:
    case kPngTrueColorAlpha: return 2;
    // The device type reports per-pixel alpha only when premultiplied, else a single colour from
    // tRNS.
    case kPngDeviceBitmap:
      if (AlphaMode == TPngAlphaMode::Premultiplied) return 2;
      return trns && trns->SingleColor ? 1 : 0;
    default: return 0;
  }
}

const uint8_t* TPngPicture::ReadPixelLine(int32_t row) const {
  // Decoding first lets a caller read rows of a picture loaded but not yet decoded.
  EnsureDecoded();
  const TChunkIHDR* header = Header();
  if (!header || !header->PixelData || row < 0 || row >= header->Height) return nullptr;
  return header->PixelData.Data() + size_t(row) * header->BytesPerRow();
}

const uint8_t* TPngPicture::ReadAlphaLine(int32_t row) const {
  const TChunkIHDR* header = Header();
  // Only the two alpha types have a plane to read; other types return before decoding is
  // triggered.
  if (!header || (header->ColorType != kPngGreyAlpha && header->ColorType != kPngTrueColorAlpha)) return nullptr;
  if (row < 0 || row >= header->Height) return nullptr;
  EnsureDecoded();
  if (!header->AlphaData) return nullptr;
  // The plane has one byte per pixel, so a row is Width bytes long.
  return header->AlphaData.Data() + size_t(row) * size_t(header->Width);
}

uint8_t* TPngPicture::PixelLine(int32_t row) const {
  // The first read checks the row and decodes; after Unshare the buffer may be a fresh copy, so
  // the pointer is fetched again.
  if (!ReadPixelLine(row)) return nullptr;
  Unshare();
  return const_cast<uint8_t*>(ReadPixelLine(row));
}

uint8_t* TPngPicture::AlphaLine(int32_t row) const {
  if (!ReadAlphaLine(row)) return nullptr;
  Unshare();
  return const_cast<uint8_t*>(ReadAlphaLine(row));
}

uint32_t TPngPicture::GetPixel(int32_t x, int32_t y) const {
  const uint8_t* row = ReadPixelLine(y);
  const TChunkIHDR* header = Header();
  if (!row || x < 0 || x >= header->Width || header->ColorType == kPngDeviceBitmap) return 0;
  const int bits = header->LayoutBits();
  // Bytes are stored blue, green, red: bytes 10, 20, 30 read as 0x0A141E, red in the low byte.
  if (bits >= 24) {
    const uint8_t* p = row + size_t(x) * size_t(bits / 8);
    uint32_t color = uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
    if (bits == 32) color |= uint32_t(p[3]) << 24;
    return color;
  }
  const uint32_t sample = ReadSample(row, x, bits);
  // Grey with alpha below 24 bits is repeated into all three channels: sample 0x80 becomes
  // 0x808080.
  if (header->ColorType == kPngGreyAlpha) return sample * 0x010101u;
  // Other palette layouts read the colour from the header's pixel info, filled by
  // SetPaletteColors.
  const TPngRgbQuad& c = header->PixelInfo.Colors[sample];
  return uint32_t(c.Red) | uint32_t(c.Green) << 8 | uint32_t(c.Blue) << 16;
}

std::optional<uint8_t> TPngPicture::GetPixelAlpha(int32_t x, int32_t y) const {
  const TChunkIHDR* header = Header();
  if (!header || x < 0 || x >= header->Width) return std::nullopt;
  // 32-bit pixels keep alpha in byte 3; other layouts use the plane, which ReadAlphaLine gives
  // only for alpha types.
  if (Is32Bit()) {
    const uint8_t* row = ReadPixelLine(y);
    return row ? std::optional<uint8_t>(row[size_t(x) * 4 + 3]) : std::nullopt;
  }
  const uint8_t* alpha = ReadAlphaLine(y);
  return alpha ? std::optional<uint8_t>(alpha[x]) : std::nullopt;
}

void TPngPicture::SetPixel(int32_t x, int32_t y, uint32_t color) {
  // PixelLine detaches from shared data before handing out a writable row.
  uint8_t* row = PixelLine(y);
  TChunkIHDR* header = Header();
  if (!row || x < 0 || x >= header->Width || header->ColorType == kPngDeviceBitmap) return;
  const int bits = header->LayoutBits();
  if (bits >= 24) {
    uint8_t* p = row + size_t(x) * size_t(bits / 8);
    p[0] = uint8_t(color >> 16);
    p[1] = uint8_t(color >> 8);
    p[2] = uint8_t(color);
    // A high byte of 0 means opaque and stores 255; 0x00FF0000 writes blue 255 with alpha 255.
    if (bits == 32) p[3] = (color >> 24) == 0 ? 255 : uint8_t(color >> 24);
    return;
  }
  // Grey with alpha stores the low byte of the colour, its red channel, as the grey sample.
  if (header->ColorType == kPngGreyAlpha) {
    WriteSample(row, x, bits, color & 0xFF);
    return;
  }
  // Indexed pictures search only the entries the PLTE holds, up to 2^bits: a 16-entry palette at 8
  // bits searches 16.
  int count = PaletteCount(*header);
  if (header->ColorType == kPngIndexed) {
    const TChunkPLTE* plte = chunks_.Find<TChunkPLTE>();
    count = plte ? std::min(plte->Count, 1 << bits) : 1 << bits;
  }
  WriteSample(row, x, bits, uint32_t(NearestEntry(header->PixelInfo.Colors, count, color)));
}

void TPngPicture::LoadFromStream(TStream& stream) {
  // The file goes into a fresh list; the picture is untouched until the end.
  TPNGList list = ReadPng(stream);
  // Refused here rather than failing when first drawn: painting must not raise.
  if (const TChunkIHDR* header = list.Header();
      header && int64_t(header->Width) * header->Height > kMaxPicturePixels)
    RaisePng<EPngInvalidSize>(u"The PNG image is too large to be drawn.");
  // Gamma tables are built in locals and copied into the picture only once nothing can raise any
  // more.
  uint8_t gamma[256], inverse[256];
  if (const TChunkgAMA* chunk = list.Find<TChunkgAMA>()) {
    BuildGammaTables(chunk->Gamma, gamma, inverse);
  } else {
    SetIdentityGamma(gamma);
    SetIdentityGamma(inverse);
  }
  TPngSkinOptions options;
  // Each tEXt with the options keyword and some text is read into the same options.
  for (size_t i = 0; i < list.Count(); ++i) {
    if (list.Item(i).Type() != kTextType) continue;
    const auto& text = static_cast<const TChunktEXt&>(list.Item(i));
    if (SameText(text.Keyword(), kSkinOptionsKeyword) && !text.TextBytes.empty())
      ReadSkinOptions(text.Text(), options);
  }
  TSharedImageHold hold;
  TChunkIDAT* idat = list.Find<TChunkIDAT>();
  if (TPngImageDataList* shared_list = PngImageDataList(); shared_list && idat && idat->HasRun()) {
    // The compressed run goes to the shared entry of its header and bytes;
    // a collision with another header keeps it here, decoded privately.
    auto run = std::make_unique<TCompressedRun>(std::move(idat->Run));
    // The moved-from run is cleared so that it is empty in a known state.
    idat->Run.clear();
    hold = shared_list->ShareByStream(HeaderBytesOf(*list.Header()), run);
    // Without a hold the run comes back and is decoded privately below.
    if (!hold) idat->Run = std::move(*run);
  }
  // Decoded before it replaces this picture: a failure leaves it as it was.
  if (!hold) DecodeList(list, gamma);
  chunks_ = std::move(list);
  shared_ = std::move(hold);
  std::memcpy(GammaTable, gamma, sizeof gamma);
  std::memcpy(InverseGammaTable, inverse, sizeof inverse);
  Options = options;
  // Pixels loaded from a file are straight alpha.
  AlphaMode = TPngAlphaMode::Straight;
}

void TPngPicture::UpdateSkinOptionsChunk() const {
  TChunktEXt* chunk = FindSkinOptionsChunk(chunks_);
  // No chunk and default options: the file needs no options chunk.
  if (!chunk && Options.AtDefaults()) return;
  if (!chunk) {
    chunk = static_cast<TChunktEXt*>(
        &chunks_.Insert(IndexOfChunk<TChunkIEND>(chunks_), std::make_unique<TChunktEXt>()));
  }
  // The new text is written from the chunk's current text and the options.
  const String text = WriteSkinOptions(chunk->Text(), Options);
  if (text.empty()) {
    // Nothing left to say: no empty options chunk.
    for (size_t i = 0; i < chunks_.Count(); ++i) {
      if (&chunks_.Item(i) == chunk) {
        chunks_.Delete(i);
        break;
      }
    }
    return;
  }
  // With default options the found chunk keeps its keyword as spelled in the file.
  if (!Options.AtDefaults()) chunk->SetKeyword(kSkinOptionsKeyword);
  chunk->SetText(text);
}

void TPngPicture::SaveToStream(TStream& stream) const {
  // Decoded first so that the writer has pixels to encode.
  EnsureDecoded();
  UpdateSkinOptionsChunk();
  TPngSaveOptions options;
  options.Filters = Filters;
  options.CompressionLevel = CompressionLevel;
  // Only interlace method 1 means interlaced.
  options.Interlaced = InterlaceMethod == 1;
  options.AlphaMode = AlphaMode;
  options.MaxIdatSize = max_idat_size_;
  WritePng(stream, chunks_, options);
}

void TPngPicture::Assign(const TPngPicture& source) {
  if (&source == this) return;
  TPNGList list;
  list.SetBuilding(true);
  TSharedImageHold hold;
  if (TChunkIHDR* source_header = source.Header()) {
    TPngImageDataList* shared_list = PngImageDataList();
    // Both pictures must allow sharing, and the list must exist; the source's buffers can then
    // move into an entry.
    if (shared_list && ShareAllowed && source.ShareAllowed)
      hold = shared_list->ShareByContent(*source_header, source.shared_);
    // Without a hold the source is decoded so that its buffers can be copied.
    if (!hold) source.EnsureDecoded();
    for (size_t i = 0; i < source.chunks_.Count(); ++i) {
      const TChunk& chunk = source.chunks_.Item(i);
      // The header is found by address, so a list with several IHDR chunks clones only the real
      // one as a header.
      if (&chunk == source_header) {
        list.Add(CloneHeader(*source_header, bool(hold)));
      } else {
        list.Add(CloneChunk(chunk, *source_header, list));
      }
    }
  }
  // The new list, hold and settings replace the old ones only after every chunk is cloned; a
  // headerless source leaves an empty list.
  list.SetBuilding(false);
  chunks_ = std::move(list);
  shared_ = std::move(hold);
  CopySettings(source);
}

bool TPngPicture::Equals(const TPngPicture& other) const {
  const TChunkIHDR* a = Header();
  const TChunkIHDR* b = other.Header();
  // Two headerless pictures are equal; one headerless is not.
  if (!a || !b) return !a && !b;
  // Cheap header and settings checks come before decoding either picture.
  if (a->Width != b->Width || a->Height != b->Height || a->ColorType != b->ColorType ||
      a->BitDepth != b->BitDepth || a->LayoutBits() != b->LayoutBits() || !(Options == other.Options) ||
      AlphaMode != other.AlphaMode)
    return false;
  EnsureDecoded();
  other.EnsureDecoded();
  // Both empty counts as equal; otherwise sizes and bytes must match.
  auto same = [](const TPngBuffer& x, const TPngBuffer& y) {
    if (bool(x) != bool(y)) return false;
    return !x || (x.Size == y.Size && std::memcmp(x.Data(), y.Data(), x.Size) == 0);
  };
  // In 32 bits the alpha inside the pixels is the truth; a plane kept beside them is not compared.
  const bool planes = a->LayoutBits() != 32;
  return same(a->PixelData, b->PixelData) && (!planes || same(a->AlphaData, b->AlphaData)) &&
         same(a->ExtraData, b->ExtraData) &&
         std::memcmp(a->PixelInfo.Colors, b->PixelInfo.Colors, sizeof a->PixelInfo.Colors) == 0 &&
         TransparencyMode() == other.TransparencyMode();
}

namespace {

TPixelLayout LayoutOf(int bits) {
  // Bit widths other than those listed map to Bgra32.
  switch (bits) {
    case 1: return TPixelLayout::Indexed1;
    case 2: return TPixelLayout::Indexed2;
    case 4: return TPixelLayout::Indexed4;
    case 8: return TPixelLayout::Indexed8;
    case 24: return TPixelLayout::Bgr24;
    default: return TPixelLayout::Bgra32;
  }
}

}  // namespace

TPixelView PixelViewOf(const TPngPicture& picture) {
  // The header is dereferenced unchecked: the picture must have one.
  const TChunkIHDR& header = *picture.Header();
  return {header.PixelData.Data(), header.Width, header.Height, ptrdiff_t(header.BytesPerRow()),
          LayoutOf(header.LayoutBits())};
}

TPictureSource PictureSourceOf(const TPngPicture& picture) {
  const TChunkIHDR& header = *picture.Header();
  TPictureSource source;
  source.Pixels = PixelViewOf(picture);
  if (header.AlphaData) source.Alpha = {header.AlphaData.Data(), header.Width};
  // A palette is given only to layouts of 8 bits or fewer, as the first entry's Blue byte.
  if (header.LayoutBits() <= 8) source.Palette = &header.PixelInfo.Colors[0].Blue;
  if (header.ColorType == kPngIndexed) {
    // Indexed pictures also pass tRNS alpha and how many entries it holds.
    if (const TChunktRNS* trns = picture.Chunks().Find<TChunktRNS>()) {
      source.PaletteAlpha = trns->Alpha;
      source.PaletteAlphaCount = trns->Count;
    }
  }
  return source;
}
