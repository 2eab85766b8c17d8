/*
 * Implements the TPngImage graphic on top of its TPngPicture: a usage count with a saved DC state,
 * an optional memory DC, a cached HPALETTE, pixel access, conversion and resizing, and copies to
 * and from bitmaps, icons, streams and the clipboard. Once DeviceContext has run, a DIB section
 * and the picture share one pixel buffer, so pixel reads, writes, saves and comparisons flush
 * pending device drawing first. Operations that replace the buffer release the DC
 * (ReleaseDeviceContext copies borrowed pixels into owned memory), change the picture, then remake
 * the DC. Device-bitmap pictures keep their pixels only in a screen-compatible bitmap, so they are
 * read and copied through that DC.
 */
#include "engine/image/picture/png_image_win.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/image/picture/image_dc_registry_win.h"
#include "engine/image/picture/platform_drawing_win.h"
#include "engine/image/picture/scratch_images_win.h"
#include "engine/image/pixels/convert.h"
#include "engine/image/pixels/pixel_tables.h"
#include "engine/image/png/png_errors.h"
#include "rtl/numbers.h"
#include "rtl/syserror.h"
#include "vcl/colors.h"
#include "vcl/handle_owners.h"
#include "vcl/icon.h"

RD_DEFINE_CLASS(TCanvasFont)
RD_DEFINE_CLASS(TPngImageCanvas)
RD_DEFINE_CLASS(TPngImage)

namespace {

// A memory DC compatible with the current screen, as a null DC asks for.
HDC ScreenCompatibleDc() { return CreateCompatibleDC(nullptr); }

HPALETTE PaletteOf(const PALETTEENTRY* entries, int count) {
  // LOGPALETTE ends in a variable-length entry array, so it is built in a byte buffer with room
  // for count entries after its header; 0x300 is the version the platform expects.
  std::vector<uint8_t> storage(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * size_t(count));
  auto* log = reinterpret_cast<LOGPALETTE*>(storage.data());
  log->palVersion = 0x300;
  log->palNumEntries = WORD(count);
  std::memcpy(log->palPalEntry, entries, sizeof(PALETTEENTRY) * size_t(count));
  return CreatePalette(log);
}

HPALETTE CopyOfPalette(HPALETTE palette) {
  PALETTEENTRY entries[256];
  // GetPaletteEntries returns the number of entries copied (at most 256 here), and 0 on failure,
  // which gives a palette without entries.
  const UINT count = GetPaletteEntries(palette, 0, 256, entries);
  return PaletteOf(entries, int(count));
}

}  // namespace

// ---- TCanvasFont --------------------------------------------------------------

void TCanvasFont::SetAntialias(bool value) {
  antialias_ = value;
  // Turning antialias off sets fqDefault, not whatever quality was chosen before it was turned on.
  SetQuality(value ? fqAntialiased : fqDefault);
}

void TCanvasFont::Assign(const TPersistent* source) {
  inherited::Assign(source);
  // Assign takes over the source font's quality; a font set to antialias keeps fqAntialiased over
  // it.
  if (antialias_) SetQuality(fqAntialiased);
}

// ---- TPngImageCanvas -----------------------------------------------------------

TPngImageCanvas::TPngImageCanvas(TPngImage& image) : image_(&image) { ReplaceFont(std::make_unique<TCanvasFont>()); }

// The canvas only gets a handle once the image can make its DC; for an empty image or one without
// a header it stays without one.
void TPngImageCanvas::CreateHandle() {
  if (HDC dc = image_->DeviceContext()) SetHandle(dc);
}

// ---- TPngImage: life ------------------------------------------------------------

TPngImage::TPngImage() = default;

TPngImage::~TPngImage() {
  // Saved DC state is restored while the DC still exists; ClearImage then frees the DC (detaching
  // the canvas handle) and the palette before the canvas object itself is destroyed.
  RestoreSavedState(false);
  ClearImage();
  canvas_.reset();
}

void TPngImage::CheckExactClass() const {
  // Only objects of exactly TPngImage take part in this counting; subclasses raise.
  if (ClassType() != &TPngImage::StaticClass()) RaisePng<EPngError>(u"only support TPngimage! ");
}

int32_t TPngImage::AddRef(bool save_state) {
  CheckExactClass();
  const int32_t count = ++usage_count_;
  // With save_state, the first AddRef that finds a live DC whose canvas holds a handle saves the
  // DC's state and records the count before this reference. Example: usage 2, AddRef(true) makes 3
  // and saved_dc_level_ 2; the Free that brings the count back to 2 restores the state.
  if (save_state && saved_dc_index_ == 0 && dc_ && canvas_ && canvas_->HandleAllocated()) {
    const int index = SaveDC(dc_);
    // SaveDC returning 0 on a memory DC is tolerated and no state is saved; on any other object
    // type it raises with the type number and the system error text.
    if (index == 0) {
      const DWORD error = GetLastError();
      const DWORD type = GetObjectType(dc_);
      if (type != OBJ_MEMDC)
        RaisePng<EPngError>(u"Invalid DC(" + IntToStr(int32_t(type)) + u"): " + SysErrorMessage(error));
    } else {
      saved_dc_index_ = index;
      saved_dc_level_ = count - 1;
    }
  }
  return count;
}

int32_t TPngImage::Release() {
  CheckExactClass();
  return --usage_count_;
}

void TPngImage::RestoreSavedState(bool refresh) {
  // Index 0 means no state is saved; the index is cleared so a second restore does nothing.
  if (saved_dc_index_ == 0) return;
  if (dc_) RestoreDC(dc_, saved_dc_index_);
  saved_dc_index_ = 0;
  if (refresh && canvas_) canvas_->Refresh();
}

void TPngImage::Free() {
  // Free counts down instead of deleting: the object is freed only when the count reaches 0 or
  // below, after any saved state is restored. A count that falls to the level recorded by AddRef
  // restores the state and refreshes the canvas.
  const int32_t count = --usage_count_;
  if (count <= 0) {
    RestoreSavedState(false);
    ::Free(this);
    return;
  }
  if (count == saved_dc_level_) RestoreSavedState(true);
}

// ---- Device side --------------------------------------------------------------

TPngImageCanvas& TPngImage::Canvas() {
  // Made on first use and kept for the image's lifetime.
  if (!canvas_) canvas_ = std::make_unique<TPngImageCanvas>(*this);
  return *canvas_;
}

void TPngImage::FreeDevice() {
  // The undoing runs in the reverse order of DeviceContext: saved state, canvas handle, then the
  // original bitmap selected back so the section is no longer selected when deleted, the palette
  // selected back, the registry entry removed and the DC deleted.
  if (!dc_) return;
  RestoreSavedState(false);
  if (canvas_) canvas_->SetHandle(nullptr);
  if (previous_bitmap_) SelectObject(dc_, previous_bitmap_);
  // Counters go down only for deletes that succeed, matching the increments in DeviceContext.
  if (section_ && DeleteObject(section_)) CountFrameworkGdiObject(-1);
  if (previous_palette_) SelectPalette(dc_, static_cast<HPALETTE>(previous_palette_), FALSE);
  if (dc_registered_) UnregisterImageDc(dc_);
  if (DeleteDC(dc_)) CountFrameworkDeviceContext(-1);
  dc_ = nullptr;
  section_ = nullptr;
  previous_bitmap_ = nullptr;
  previous_palette_ = nullptr;
  dc_registered_ = false;
  dc_thread_ = 0;
}

HDC TPngImage::DeviceContext() {
  if (dc_) return dc_;
  TChunkIHDR* header = picture_.Header();
  // No DC for an image without a header or with an empty picture.
  if (!header || picture_.Empty()) return nullptr;
  picture_.EnsureDecoded();
  // The device draws into the pixels from now on: they must be this image's own.
  picture_.Unshare();
  // A 24-bit picture with alpha takes its alpha into the pixels now.
  if (header->ColorType == kPngTrueColorAlpha && header->LayoutBits() == 24) picture_.ConvertTrueColorTo32Bit();
  HDC dc = ScreenCompatibleDc();
  if (!dc) return nullptr;
  HBITMAP section = nullptr;
  void* bits = nullptr;
  // A device-bitmap picture gets a bitmap compatible with the screen, whose pixels only the device
  // can reach; other layouts get a DIB section described by the picture's own PixelInfo, whose
  // bits the program can address.
  if (header->ColorType == kPngDeviceBitmap) {
    HDC screen = GetDC(nullptr);
    section = CreateCompatibleBitmap(screen, header->Width, header->Height);
    ReleaseDC(nullptr, screen);
  } else {
    section = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(&header->PixelInfo), DIB_RGB_COLORS, &bits,
                               nullptr, 0);
  }
  // On failure the DC is deleted before any counter goes up, so the counts stay matched with
  // FreeDevice.
  if (!section) {
    DeleteDC(dc);
    return nullptr;
  }
  CountFrameworkDeviceContext(1);
  CountFrameworkGdiObject(1);
  // The bitmap displaced from the new DC is kept so FreeDevice can select it back before deleting
  // the section.
  previous_bitmap_ = SelectObject(dc, section);
  // Palette() builds and caches the palette for palette layouts; the one it displaces is kept for
  // FreeDevice.
  if (HPALETTE palette = Palette()) {
    previous_palette_ = SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
  }
  // The picture's pixels, or zeros when it has none, go into the section, and the picture then
  // borrows the section's memory: from here picture and device share one buffer. Example: 10 rows
  // of 40 bytes copy 400 bytes.
  if (bits) {
    const size_t size = header->BytesPerRow() * size_t(header->Height);
    if (header->PixelData) {
      std::memcpy(bits, header->PixelData.Data(), size);
    } else {
      std::memset(bits, 0, size);
    }
    header->PixelData.Borrow(static_cast<uint8_t*>(bits), size);
  }
  dc_ = dc;
  section_ = section;
  dc_thread_ = GetCurrentThreadId();
  // Only 32-bit DIB sections are registered with the image DC registry; dc_registered_ records it
  // so FreeDevice unregisters it.
  if (header->LayoutBits() == 32 && bits) {
    RegisterImageDc(dc_, this);
    dc_registered_ = true;
  }
  return dc_;
}

void TPngImage::ReleaseDeviceContext() {
  TChunkIHDR* header = picture_.Header();
  // Borrowed (not Owned) pixels are the section's memory; after a flush they are copied into a
  // buffer of the picture's own before FreeDevice deletes the section. Owned pixels, or none, need
  // no copy.
  if (header && dc_ && header->PixelData && !header->PixelData.Owned()) {
    GdiFlush();
    TPngBuffer own;
    own.Allocate(header->PixelData.Size, false, header->Width, header->Height);
    std::memcpy(own.Data(), header->PixelData.Data(), own.Size);
    header->PixelData = std::move(own);
  }
  FreeDevice();
}

// ---- Making pictures ------------------------------------------------------------

void TPngImage::ClearImage() {
  // The DC goes first, since the picture may borrow its section's memory; then the cached palette
  // is deleted and the picture cleared.
  FreeDevice();
  if (palette_) DeleteObject(palette_);
  palette_ = nullptr;
  picture_.Clear();
}

void TPngImage::CreateBlank(uint8_t color_type, uint8_t bit_depth, bool want_32bit, bool with_dc, int32_t height,
                            int32_t width) {
  // Built aside and only then put in place of this image's picture, after its DC and palette are
  // cleared. Note the height-before-width order of the arguments.
  TPngPicture blank;
  blank.CreateBlank(color_type, bit_depth, want_32bit, height, width);
  ClearImage();
  picture_.TakeOver(blank);
  // A device-bitmap layout always gets its DC, since its pixels exist only there.
  if ((with_dc || color_type == kPngDeviceBitmap) && !picture_.Empty()) DeviceContext();
}

bool TPngImage::ConvertTo32Bit() {
  if (!picture_.Header()) return false;
  // Already 32-bit: nothing to do, and true.
  if (picture_.Is32Bit()) return true;
  picture_.EnsureDecoded();
  const TChunkIHDR* header = picture_.Header();
  // Truecolour pictures convert in place; the DC is released first because the conversion replaces
  // the buffer the section would share, and is remade afterwards only if there was one.
  if (header->ColorType == kPngTrueColor || header->ColorType == kPngTrueColorAlpha) {
    const bool had_dc = dc_ != nullptr;
    ReleaseDeviceContext();
    const bool done = picture_.ConvertTrueColorTo32Bit();
    if (had_dc) DeviceContext();
    return done;
  }
  // Layouts other than device bitmaps that hold no pixels cannot be converted.
  if (!header->PixelData && header->ColorType != kPngDeviceBitmap) return false;
  // Any other picture: drawn onto black in 32 bits, then taken as it is.
  const int32_t w = Width(), h = Height();
  // Other layouts are drawn by DrawWith onto a black 32-bit scratch, copied into a fresh 32-bit
  // picture marked premultiplied that keeps this picture's Options, and Assign takes that over,
  // which also clears this image's DC and palette.
  TPngImagePtr scratch = AcquireScratch32({.Width = w, .Height = h});
  HDC scratch_dc = scratch->DeviceContext();
  if (!scratch_dc) return false;
  // Pixels the draw leaves uncovered stay black with alpha 0.
  PatBlt(scratch_dc, 0, 0, w, h, BLACKNESS);
  DrawWith(scratch_dc, {.Dest = {0, 0, w, h}, .Source = {0, 0, w, h}});
  GdiFlush();
  TPngImage result;
  result.CreateBlank(kPngTrueColorAlpha, 8, true, false, h, w);
  const TPictureSource source = PictureSourceOf(scratch->Picture());
  CopyPixels(PixelViewOf(result.picture_), {}, 0, 0, source, 0, 0, w, h);
  result.picture_.AlphaMode = TPngAlphaMode::Premultiplied;
  result.picture_.Options = picture_.Options;
  Assign(&result);
  return true;
}

void TPngImage::SetAllAlpha(uint8_t value) {
  // A device bitmap first becomes 32-bit memory pixels; when that fails nothing changes.
  if (picture_.Header() && picture_.Header()->ColorType == kPngDeviceBitmap) {
    if (!ConvertTo32Bit()) return;
  }
  const TChunkIHDR* header = picture_.Header();
  // Grey pictures under 8 bits get a new buffer, so the DC is released beforehand and remade on it
  // afterwards.
  if (dc_ && header && header->ColorType == kPngGrey && header->BitDepth < 8) {
    // The samples are widened into a new buffer: the DC gets a section of it.
    ReleaseDeviceContext();
    picture_.SetAllAlpha(value);
    DeviceContext();
    return;
  }
  picture_.SetAllAlpha(value);
  // When the picture is 32-bit after this and its DC was not registered, it is registered now, as
  // DeviceContext does for 32-bit sections.
  if (dc_ && picture_.Is32Bit() && !dc_registered_) {
    RegisterImageDc(dc_, this);
    dc_registered_ = true;
  }
}

void TPngImage::ResizeEx(int32_t width, int32_t height, int32_t top, int32_t left, bool to_memory,
                         uint8_t alpha_fill) {
  // Negative sizes raise; zero sizes are passed on and leave an empty picture.
  if (width < 0 || height < 0) RaisePng<EPNGInvalidNewSize>(u"Invalid new size for the PNG image.");
  if (IsDeviceBitmap()) {
    // Only the device holds these pixels: in memory they become 32-bit ones,
    // a device bitmap of the new size gets the old one's window.
    if (to_memory) {
      if (!ConvertTo32Bit()) return;
    } else {
      ResizeDeviceBitmap(width, height, top, left, alpha_fill);
      return;
    }
  }
  // The resize works on owned pixels; the DC is remade only when there was one, the caller did not
  // ask for memory and the picture is not empty.
  const bool had_dc = dc_ != nullptr;
  ReleaseDeviceContext();
  picture_.ResizeEx(width, height, top, left, alpha_fill);
  if (had_dc && !to_memory && !picture_.Empty()) DeviceContext();
}

void TPngImage::ResizeDeviceBitmap(int32_t width, int32_t height, int32_t top, int32_t left, uint8_t alpha_fill) {
  // The device's pixels are read into a 32-bit picture and resized with the same arguments as the
  // picture itself; once the DC is remade at the new size the resized pixels are written into it.
  // When reading fails nothing changes.
  TPngPicture pixels;
  if (!ReadDevicePixels(pixels)) return;
  pixels.ResizeEx(width, height, top, left, alpha_fill);
  ReleaseDeviceContext();
  picture_.ResizeEx(width, height, top, left, alpha_fill);
  if (picture_.Empty() || !DeviceContext()) return;
  const TChunkIHDR& header = *pixels.Header();
  // All height rows from scan 0, described by the resized copy's own header.
  SetDIBitsToDevice(dc_, 0, 0, DWORD(width), DWORD(height), 0, 0, 0, UINT(height), header.PixelData.Data(),
                    reinterpret_cast<const BITMAPINFO*>(&header.PixelInfo), DIB_RGB_COLORS);
  GdiFlush();
}

void TPngImage::SetSize(int32_t width, int32_t height) {
  if (width == Width() && height == Height()) return;
  // No picture yet: a blank truecolour-with-alpha picture of that size without a DC; otherwise a
  // resize anchored at 0, 0 with 255 as the alpha fill.
  if (!picture_.Header()) {
    CreateBlank(kPngTrueColorAlpha, 8, false, false, height, width);
    return;
  }
  ResizeEx(width, height, 0, 0, false, 255);
}

int TPngImage::TransparencyMode() const { return picture_.TransparencyMode(); }

// An empty image counts as transparent, as does any picture with a transparency mode other than 0
// or a blend value below 255.
bool TPngImage::Transparent() const {
  return Empty() || TransparencyMode() != 0 || AlphaBlendValue() < 255;
}

// ---- Palettes ------------------------------------------------------------------

HPALETTE TPngImage::Palette() const {
  const TChunkIHDR* header = picture_.Header();
  // Cached: made once for palette layouts and reused until SetPalette or ClearImage replaces it;
  // other layouts give null.
  if (palette_ || !header || !LayoutHasPalette(header->ColorType)) return palette_;
  // The layout's colours are filled in by the decode; before it they are
  // all black, and a palette made then would stay cached.
  picture_.EnsureDecoded();
  // Entry count from the layout: 1, 2 and 4 bits give 2, 4 and 16 entries (4 bits: 1 << 4 = 16); 8
  // bits or more give 256.
  const int count = header->LayoutBits() >= 8 ? 256 : 1 << header->LayoutBits();
  PALETTEENTRY entries[256];
  for (int i = 0; i < count; ++i) {
    const TPngRgbQuad& c = header->PixelInfo.Colors[i];
    entries[i] = {c.Red, c.Green, c.Blue, 0};
  }
  palette_ = PaletteOf(entries, count);
  return palette_;
}

void TPngImage::SetPalette(HPALETTE palette) {
  // The image takes ownership of the new palette and deletes the one it held.
  if (palette == palette_) return;
  // Only the first palette displaced from the DC is kept, so FreeDevice selects back the DC's
  // original one.
  if (dc_ && palette) {
    HGDIOBJ previous = SelectPalette(dc_, palette, FALSE);
    if (!previous_palette_) previous_palette_ = previous;
    RealizePalette(dc_);
  }
  if (palette_) DeleteObject(palette_);
  palette_ = palette;
  SetPaletteModified(true);
  Changed(this);
}

// ---- Pixels ----------------------------------------------------------------------

TColor TPngImage::GetPixel(int32_t x, int32_t y) const {
  const TChunkIHDR* header = picture_.Header();
  // No picture or a point outside it gives 0.
  if (!header || x < 0 || y < 0 || x >= header->Width || y >= header->Height) return 0;
  // Device bitmaps are read from the device, giving 0 without a DC; otherwise pending device
  // drawing is flushed before the shared buffer is read.
  if (header->ColorType == kPngDeviceBitmap) return dc_ ? TColor(::GetPixel(dc_, x, y)) : 0;
  if (dc_) GdiFlush();
  return TColor(picture_.GetPixel(x, y));
}

void TPngImage::SetPixel(int32_t x, int32_t y, TColor color) {
  const TChunkIHDR* header = picture_.Header();
  if (!header || x < 0 || y < 0 || x >= header->Width || y >= header->Height) return;
  // The device receives only the low 24 bits of the value; the picture receives all of it.
  const uint32_t rgb = uint32_t(ColorToRGB(color));
  if (header->ColorType == kPngDeviceBitmap) {
    if (dc_) ::SetPixel(dc_, x, y, rgb & 0xFFFFFF);
    return;
  }
  if (dc_) GdiFlush();
  picture_.SetPixel(x, y, rgb);
}

// ---- Copies ----------------------------------------------------------------------

void TPngImage::Assign(const TPersistent* source) {
  // Assigning itself does nothing; a null source clears the image and resets its modified state.
  if (source == this) return;
  if (!source) {
    ClearImage();
    NotifyChange(TChangeMode::ClearModified, nullptr);
    return;
  }
  // From another TPngImage: its pending device drawing is flushed so its shared buffer is current,
  // this image is cleared and is assigned its picture.
  if (auto* png = ObjectAs<TPngImage>(source)) {
    if (png->dc_) GdiFlush();
    ClearImage();
    picture_.Assign(png->picture_);
    // A device bitmap's pixels are only in its device: copied device to device.
    if (IsDeviceBitmap() && !Empty() && png->dc_ && DeviceContext()) {
      PlatformBitBlt(dc_, 0, 0, Width(), Height(), png->dc_, 0, 0, SRCCOPY);
      GdiFlush();
    }
    NotifyChange(TChangeMode::ClearModified, nullptr);
    return;
  }
  // Bitmaps go through their handle with their transparency, alpha format, palette and key colour;
  // bits 0 lets the handle's own bit count decide.
  if (auto* bitmap = ObjectAs<TBitmap>(source)) {
    if (bitmap->Empty()) {
      ClearImage();
      NotifyChange(TChangeMode::ClearModified, nullptr);
      return;
    }
    AssignBitmapHandle(bitmap->Handle(), bitmap->Transparent(), 0, bitmap->AlphaFormat(), bitmap->Palette(),
                       bitmap->TransparentColor());
    return;
  }
  if (auto* icon = ObjectAs<TIcon>(source)) {
    LoadFromIcon(icon->Handle(), true);
    return;
  }
  if (ObjectAs<TRdGraphic>(source)) {
    // An engine picture that shows another one (an RDG picture) copies what
    // it shows into this image.
    inherited::Assign(source);
    NotifyChange(TChangeMode::ClearModified, nullptr);
    return;
  }
  // Any other graphic is drawn into a temporary bitmap first and taken from that.
  if (ObjectAs<TGraphic>(source)) {
    TBitmap bitmap;
    bitmap.Assign(source);
    Assign(&bitmap);
    return;
  }
  // Objects that are no graphic fall to the base class.
  inherited::Assign(source);
}

void TPngImage::AssignBitmapHandle(HBITMAP bitmap, bool transparent, int bits, TAlphaFormat alpha_format,
                                   HPALETTE palette, TColor transparent_color) {
  DIBSECTION info{};
  const int got = GetObjectW(bitmap, sizeof info, &info);
  // GetObjectW fills a whole DIBSECTION only for DIB sections; for other bitmaps the BITMAP part
  // is all that is returned, and that is the least accepted.
  if (got < int(sizeof(BITMAP))) RaisePng<EPngError>(u"The bitmap handle is not valid.");
  const BITMAP& bm = info.dsBm;
  // A given bits overrides the handle's bit count; a count of 0 is taken as 24.
  int bit_count = bits > 0 ? bits : (bm.bmBitsPixel ? bm.bmBitsPixel : 24);
  const bool has_pixel_bits = bm.bmBits != nullptr;
  const int32_t w = bm.bmWidth, h = std::abs(bm.bmHeight);
  uint8_t color_type = kPngTrueColor;
  uint8_t depth = 8;
  // Examples: 1 bit gives indexed depth 1; 2 to 4 bits depth 4; 5 to 15 depth 8; 16 and 24
  // truecolour; 32 truecolour with alpha only for a DIB section (bmBits set) or when bits is 32,
  // else plain truecolour.
  if (bit_count < 16) {
    color_type = kPngIndexed;
    depth = uint8_t(bit_count <= 1 ? 1 : bit_count <= 4 ? 4 : 8);
  } else if (bit_count == 32 && (has_pixel_bits || bits == 32)) {
    color_type = kPngTrueColorAlpha;
  }
  // Built in an image of its own, so a read that raises leaves this image as it was.
  TPngImage built;
  built.picture_.CreateBlank(color_type, depth, color_type == kPngTrueColorAlpha, h, w);
  TChunkIHDR& header = *built.picture_.Header();
  // The pixels through the device, top-down in the layout (and its colour table).
  struct {
    BITMAPINFOHEADER Header;
    RGBQUAD Colors[256];
  } request{};
  // A negative height asks GetDIBits for top-down rows in the layout's bit count, uncompressed,
  // straight into the picture's buffer; for palette layouts the colour table comes back in
  // request.Colors.
  request.Header = {sizeof(BITMAPINFOHEADER), w, -h, 1, WORD(header.LayoutBits()), BI_RGB, 0, 0, 0, 0, 0};
  HDC screen = GetDC(nullptr);
  const int rows = GetDIBits(screen, bitmap, 0, UINT(h), header.PixelData.Data(),
                             reinterpret_cast<BITMAPINFO*>(&request), DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  // Fewer rows than the height raises.
  if (rows != h) RaisePng<EPngError>(u"The bitmap's pixels cannot be read.");
  if (color_type == kPngIndexed) {
    TChunkPLTE& plte = *built.picture_.Chunks().Find<TChunkPLTE>();
    PALETTEENTRY entries[256]{};
    // Entries the given palette holds come first; those past its count come from the colour table
    // GetDIBits returned.
    const UINT from_palette = palette ? GetPaletteEntries(palette, 0, UINT(plte.Count), entries) : 0;
    for (int i = 0; i < plte.Count; ++i) {
      if (from_palette > UINT(i)) {
        plte.Entries[i] = {entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
      } else {
        plte.Entries[i] = {request.Colors[i].rgbBlue, request.Colors[i].rgbGreen, request.Colors[i].rgbRed, 0};
      }
    }
    // The header's colour table is then set from the chunks through the gamma table.
    header.SetPaletteColors(built.picture_.Chunks(), built.picture_.GammaTable);
  }
  if (color_type == kPngTrueColorAlpha) {
    // Alpha bytes count only where the bitmap says they hold alpha; a plain
    // 32-bit surface drawn by the device would otherwise come out invisible.
    const bool alpha_defined = alpha_format != afIgnored || bits == 32;
    // Example: a 32-bit DIB section given with afIgnored and bits 0 has every alpha byte set to
    // 255; so does any source under 32 bits, whose converted rows carry no alpha.
    const bool source_has_alpha = bm.bmBitsPixel == 32 && alpha_defined;
    if (!source_has_alpha) {
      for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = header.PixelData.Data() + size_t(y) * header.BytesPerRow();
        for (int32_t x = 0; x < w; ++x) row[4 * x + 3] = 255;
      }
    }
    // Premultiplied sources mark the picture so; other alpha modes leave it as created.
    if (alpha_format == afPremultiplied) built.picture_.AlphaMode = TPngAlphaMode::Premultiplied;
  }
  if (transparent) {
    // The key as a colour value with red in the low byte, matching how palette entries are
    // compared below.
    const uint32_t key = uint32_t(ColorToRGB(transparent_color)) & 0xFFFFFF;
    built.picture_.Chunks().SetBuilding(true);
    auto trns = std::make_unique<TChunktRNS>();
    trns->SingleColor = true;
    trns->TransparentColor = key;
    if (color_type == kPngIndexed) {
      const TChunkPLTE& plte = *built.picture_.Chunks().Find<TChunkPLTE>();
      // Palette layouts: the first entry equal to the key becomes the transparent index, with
      // alpha 0 and every other entry 255; with no match, index 0 is made transparent.
      int index = 0;
      for (int i = 0; i < plte.Count; ++i) {
        const uint32_t c = uint32_t(plte.Entries[i].Red) | uint32_t(plte.Entries[i].Green) << 8 |
                           uint32_t(plte.Entries[i].Blue) << 16;
        if (c == key) {
          index = i;
          break;
        }
      }
      trns->Count = plte.Count;
      std::memset(trns->Alpha, 255, sizeof trns->Alpha);
      trns->Alpha[index] = 0;
      trns->TransparentIndex = index;
    } else {
      trns->KeyRed = uint16_t(key & 0xFF);
      trns->KeyGreen = uint16_t((key >> 8) & 0xFF);
      trns->KeyBlue = uint16_t((key >> 16) & 0xFF);
    }
    TPNGList& chunks = built.picture_.Chunks();
    // The tRNS chunk is inserted before the first IDAT only for layouts without alpha;
    // truecolour-with-alpha pictures get none. SetBuilding brackets the edits to the chunk list.
    if (color_type != kPngTrueColorAlpha) chunks.Insert(IndexOfChunk<TChunkIDAT>(chunks), std::move(trns));
    chunks.SetBuilding(false);
  }
  // Only now is this image cleared and given the built picture.
  ClearImage();
  picture_.TakeOver(built.picture_);
  NotifyChange(TChangeMode::ClearModified, nullptr);
}

bool TPngImage::LoadFromIcon(HICON icon, bool with_alpha) {
  ICONINFO info{};
  // A null icon or one GetIconInfo cannot read gives false with nothing changed.
  if (!icon || !GetIconInfo(icon, &info)) return false;
  BITMAP bm{};
  GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
  const int32_t w = bm.bmWidth;
  // A monochrome icon has no colour bitmap: its mask holds the AND and XOR masks stacked, so the
  // image is half the mask's height (a 32 x 64 mask gives 32 x 32).
  const int32_t h = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
  // GetIconInfo hands the caller both bitmaps; this guard deletes them on every return path.
  struct TIconBitmaps {
    ICONINFO& Info;
    ~TIconBitmaps() {
      if (Info.hbmColor) DeleteObject(Info.hbmColor);
      if (Info.hbmMask) DeleteObject(Info.hbmMask);
    }
  } owned{info};
  // With with_alpha, or without a picture yet, a blank 32-bit picture of the icon's size;
  // otherwise the current picture becomes 32-bit and keeps its size.
  if (with_alpha || !picture_.Header()) {
    CreateBlank(kPngTrueColorAlpha, 8, true, false, h, w);
  } else if (!ConvertTo32Bit()) {
    return false;
  }
  // The pixels are written directly below, so they must be in owned memory, not a section's.
  ReleaseDeviceContext();
  // Written below: pixels shared with other images become this one's own.
  picture_.Unshare();
  TPngImagePtr scratch = AcquireScratch32({.Width = w, .Height = h});
  HDC scratch_dc = scratch->DeviceContext();
  if (!scratch_dc) return false;
  // Drawn onto black through the platform's own DrawIconEx, then copied in and marked
  // premultiplied.
  PatBlt(scratch_dc, 0, 0, w, h, BLACKNESS);
  PlatformDrawIconEx(scratch_dc, 0, 0, icon, w, h, 0, nullptr, DI_NORMAL);
  GdiFlush();
  // The copy covers the smaller of icon and picture on each axis.
  const int32_t cw = std::min(w, Width()), ch = std::min(h, Height());
  CopyPixels(PixelViewOf(picture_), {}, 0, 0, PictureSourceOf(scratch->Picture()), 0, 0, cw, ch);
  picture_.AlphaMode = TPngAlphaMode::Premultiplied;
  bool any_alpha = false;
  // Any non-zero alpha byte in the copied area means the icon drew its own alpha.
  for (int32_t y = 0; y < ch && !any_alpha; ++y) {
    const uint8_t* row = picture_.PixelLine(y);
    for (int32_t x = 0; x < cw; ++x) any_alpha |= row[4 * x + 3] != 0;
  }
  // Without alpha of its own, a pixel whose mask colour is not black becomes transparent black
  // (all four bytes 0) and every other pixel opaque.
  if (!any_alpha) {
    // No alpha of its own: the mask tells which pixels show.
    std::vector<uint32_t> mask(size_t(cw) * size_t(std::max(ch, 1)));
    // Only cw x ch of the mask's top-down rows are read; the buffer is kept at least one row so it
    // is never empty.
    BITMAPINFOHEADER request{sizeof(BITMAPINFOHEADER), cw, -ch, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, info.hbmMask, 0, UINT(ch), mask.data(), reinterpret_cast<BITMAPINFO*>(&request),
              DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    for (int32_t y = 0; y < ch; ++y) {
      uint8_t* row = picture_.PixelLine(y);
      for (int32_t x = 0; x < cw; ++x) {
        uint8_t* p = row + 4 * x;
        if (mask[size_t(y) * size_t(cw) + size_t(x)] & 0xFFFFFF) {
          std::memset(p, 0, 4);
        } else {
          p[3] = 255;
        }
      }
    }
  }
  NotifyChange(TChangeMode::ClearModified, nullptr);
  return true;
}

void TPngImage::AssignTo(TPersistent* dest) const {
  // TPngImage targets copy from this image; bitmaps are filled directly; other graphics are filled
  // through a temporary bitmap.
  if (auto* png = ObjectAs<TPngImage>(dest)) {
    png->Assign(this);
  } else if (auto* bitmap = ObjectAs<TBitmap>(dest)) {
    AssignToBitmap(*bitmap);
  } else if (ObjectAs<TGraphic>(dest)) {
    TBitmap bitmap;
    AssignToBitmap(bitmap);
    dest->Assign(&bitmap);
  } else {
    inherited::AssignTo(dest);
  }
}

// Depth 2 maps to the 4-bit format; 8- and 16-bit layouts other than palette and device bitmaps
// map to 24-bit; unknown depths or colour types raise. No header gives 24-bit.
TPixelFormat TPngImage::BitmapPixelFormat() const {
  const TChunkIHDR* header = picture_.Header();
  if (!header) return pf24bit;
  switch (header->BitDepth) {
    case 1: return pf1bit;
    case 2:
    case 4: return pf4bit;
    case 8:
    case 16:
      switch (header->ColorType) {
        case kPngGrey:
        case kPngTrueColor:
        case kPngGreyAlpha:
        case kPngTrueColorAlpha: return pf24bit;
        case kPngIndexed: return pf8bit;
        case kPngDeviceBitmap: return pfDevice;
        default: throw Exception(u"unknown ColorType:" + IntToStr(int32_t(header->ColorType)));
      }
    default: throw Exception(u"unknown BitDepth:" + IntToStr(int32_t(header->BitDepth)));
  }
}

HPALETTE TPngImage::CopyPaletteForBitmap() const {
  const TPixelFormat format = BitmapPixelFormat();
  // Only palette formats up to 8 bits get a palette, and the bitmap receives a copy, so the image
  // keeps owning palette_ (set by the Palette() call).
  if (format == pfDevice || format > pf8bit || !Palette()) return nullptr;
  return CopyOfPalette(palette_);
}

void TPngImage::AssignToBitmap(TBitmap& bitmap) const {
  const TChunkIHDR* header = picture_.Header();
  if (!header) {
    bitmap.SetSize(0, 0);
    return;
  }
  picture_.EnsureDecoded();
  if (dc_) GdiFlush();
  const int32_t w = header->Width, h = header->Height;
  // Mode 2 draws onto a premultiplied 32-bit bitmap, mode 1 copies the raw pixels and hands the
  // key over, any other mode draws onto a bitmap of the matching format.
  const int mode = TransparencyMode();
  if (mode == 2) {
    // Drawn onto transparent black, the bitmap holds premultiplied colours
    // and is marked so. Marked before the pixels go in: changing the mark
    // converts pixels.
    bitmap.SetSize(0, 0);
    // The size goes to 0, 0 first, so the format and alpha marks are set on an empty bitmap before
    // the size is given.
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetAlphaFormat(afPremultiplied);
    bitmap.SetSize(w, h);
  } else {
    bitmap.SetAlphaFormat(afIgnored);
    bitmap.SetPixelFormat(BitmapPixelFormat());
    bitmap.SetSize(w, h);
    if (HPALETTE palette = CopyPaletteForBitmap()) bitmap.SetPalette(palette);
  }
  HDC dest = bitmap.Canvas().Handle();
  if (mode != 1) {
    // Drawn as the picture shows: its opacity and grey mode go along. The
    // draw leaves the picture as it is (it only decodes and reads).
    const_cast<TPngImage*>(this)->DrawWith(
        dest, {.Dest = {0, 0, w, h}, .Source = {0, 0, w, h}, .Alpha = AlphaBlendValue(), .Gray = GrayMode()});
  } else {
    // Keyed pictures copy their pixels unblended; the bitmap is marked transparent with the key as
    // its colour.
    const TChunktRNS* trns = picture_.Chunks().Find<TChunktRNS>();
    bitmap.SetTransparent(trns != nullptr);
    if (trns) bitmap.SetTransparentColor(TColor(KeyColour(*trns)));
    // The previous stretch mode is put back only when SetStretchBltMode returned one; 0 means
    // failure.
    const int previous_mode = SetStretchBltMode(dest, COLORONCOLOR);
    if (header->ColorType == kPngDeviceBitmap) {
      if (dc_) BitBlt(dest, 0, 0, w, h, dc_, 0, 0, SRCCOPY);
    } else {
      StretchDIBits(dest, 0, 0, w, h, 0, 0, w, h, header->PixelData.Data(),
                    reinterpret_cast<const BITMAPINFO*>(&header->PixelInfo), DIB_RGB_COLORS, SRCCOPY);
    }
    if (previous_mode) SetStretchBltMode(dest, previous_mode);
  }
  GdiFlush();
  bitmap.Canvas().Changed();
}

// ---- Streams, clipboard, comparison -----------------------------------------------

void TPngImage::LoadFromStream(TStream& stream) {
  // Loaded aside: a stream that fails to load raises before the current picture is cleared.
  TPngPicture loaded;
  loaded.LoadFromStream(stream);
  ClearImage();
  picture_.TakeOver(loaded);
  NotifyChange(TChangeMode::ClearModified, nullptr);
}

void TPngImage::SaveToStream(TStream& stream) const {
  if (dc_) GdiFlush();
  if (picture_.Header() && picture_.Header()->ColorType == kPngDeviceBitmap) {
    // The device keeps these pixels: save a 32-bit copy of them.
    TPngImage copy;
    copy.Assign(this);
    copy.ConvertTo32Bit();
    copy.picture_.SaveToStream(stream);
    return;
  }
  picture_.SaveToStream(stream);
}

void TPngImage::LoadFromClipboardFormat(uint16_t format, HANDLE data, HPALETTE palette) {
  TBitmap bitmap;
  bitmap.LoadFromClipboardFormat(format, data, palette);
  // Clipboard bitmaps come without a key: transparent false and clDefault.
  AssignBitmapHandle(bitmap.Handle(), false, 0, bitmap.AlphaFormat(), bitmap.Palette(), clDefault);
}

void TPngImage::SaveToClipboardFormat(uint16_t& format, HANDLE& data, HPALETTE& palette) const {
  TBitmap bitmap;
  AssignToBitmap(bitmap);
  bitmap.SaveToClipboardFormat(format, data, palette);
}

bool TPngImage::Equals(const TGraphic* other) const {
  auto* png = ObjectAs<TPngImage>(const_cast<TGraphic*>(other));
  // Only images of exactly the same class compare; pending drawing on either DC is flushed before
  // the pictures are compared.
  if (!png || other->ClassType() != ClassType()) return false;
  if (dc_) GdiFlush();
  if (png->dc_) GdiFlush();
  return picture_.Equals(png->picture_);
}
