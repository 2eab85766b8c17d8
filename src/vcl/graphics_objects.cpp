/*
 * Implements the font, pen and brush objects on top of three process-wide caches of GDI objects
 * keyed by attribute structs. Each object holds one cache entry; getters read that entry's
 * attributes, and setters copy them, clear Adopted, change one field and swap to the entry for the
 * new attributes through ChangeResource. ChangeResource fires OnChange before the old entry is
 * released. Handle builds the GDI object from the attributes through a lambda the cache calls.
 * SetHandle goes the other way: it reads a handle's logical description back into attributes and
 * keeps the handle as Adopted. A font's colour and a pen's mode sit outside the cached attributes,
 * so changing them fires Changed without a new entry.
 */
#include "vcl/graphics_objects.h"

#include <algorithm>

#include "rtl/ident_map.h"
#include "rtl/sysutils.h"
#include "rtl/wide_string.h"
#include "vcl/bitmap.h"

namespace {

// Function-local statics, so each cache is constructed on the first call, before the first object
// that acquires from it.
TGdiObjectCache<TFontAttributes>& FontCache() {
  static TGdiObjectCache<TFontAttributes> cache;
  return cache;
}
TGdiObjectCache<TPenAttributes>& PenCache() {
  static TGdiObjectCache<TPenAttributes> cache;
  return cache;
}
TGdiObjectCache<TBrushAttributes>& BrushCache() {
  static TGdiObjectCache<TBrushAttributes> cache;
  return cache;
}

// Puts the entry of `attributes` in place of `*resource`, announces the
// change, then lets the old entry go (its handle may still be selected into
// a canvas until the announcement has been handled).
template <class Attributes, class Announce>
void ChangeResource(TGdiObjectCache<Attributes>& cache, typename TGdiObjectCache<Attributes>::Entry*& resource,
                    const Attributes& attributes, HGDIOBJ adopted, Announce announce) {
  // Equal attributes, Adopted included, keep the current entry and announce nothing; setting a
  // font's height to its current value fires no OnChange.
  if (resource && resource->Attributes() == attributes) return;
  auto* old = resource;
  // The new entry is acquired before the old one is released. The announcement in between lets a
  // canvas reselect the new handle while the old one still exists.
  resource = cache.Acquire(attributes, adopted);
  announce();
  cache.Release(old);
}

TFontAttributes DefaultFontAttributes() {
  TFontAttributes attributes;
  attributes.Name = u"Tahoma";
  // Height is negative, meaning character height: at 96 pixels per inch MulDiv(8, 96, 72) rounds
  // 10.67 to 11, giving -11; at 120 it gives -13.
  attributes.Height = -MulDiv(8, ScreenLogPixels(), 72);
  return attributes;
}

}  // namespace

// ---- TGraphicsObject

RD_DEFINE_CLASS(TGraphicsObject)

void TGraphicsObject::Changed() { OnChange(this); }

int32_t ScreenLogPixels() {
  // The lambda runs once; without a screen DC, or with a value of 0 or below, 96 is used.
  static const int32_t pixels = [] {
    HDC dc = GetDC(nullptr);
    const int value = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) ReleaseDC(nullptr, dc);
    return value > 0 ? value : 96;
  }();
  return pixels;
}

// ---- TFont

namespace {

// Maps character set constants to their names; the two functions below look values up in it in
// either direction.
constexpr TIdentMapEntry kCharsetNames[] = {
    {ANSI_CHARSET, u"ANSI_CHARSET"},         {DEFAULT_CHARSET, u"DEFAULT_CHARSET"},
    {SYMBOL_CHARSET, u"SYMBOL_CHARSET"},     {MAC_CHARSET, u"MAC_CHARSET"},
    {SHIFTJIS_CHARSET, u"SHIFTJIS_CHARSET"}, {HANGEUL_CHARSET, u"HANGEUL_CHARSET"},
    {JOHAB_CHARSET, u"JOHAB_CHARSET"},       {GB2312_CHARSET, u"GB2312_CHARSET"},
    {CHINESEBIG5_CHARSET, u"CHINESEBIG5_CHARSET"}, {GREEK_CHARSET, u"GREEK_CHARSET"},
    {TURKISH_CHARSET, u"TURKISH_CHARSET"},   {HEBREW_CHARSET, u"HEBREW_CHARSET"},
    {ARABIC_CHARSET, u"ARABIC_CHARSET"},     {BALTIC_CHARSET, u"BALTIC_CHARSET"},
    {RUSSIAN_CHARSET, u"RUSSIAN_CHARSET"},   {THAI_CHARSET, u"THAI_CHARSET"},
    {EASTEUROPE_CHARSET, u"EASTEUROPE_CHARSET"}, {OEM_CHARSET, u"OEM_CHARSET"},
};

bool IdentToCharset(StringView ident, int32_t& value) { return IdentToInt(ident, value, kCharsetNames); }

bool CharsetToIdent(int32_t value, String& ident) { return IntToIdent(value, ident, kCharsetNames); }

}  // namespace

const TTypeInfo& CharsetTypeInfo() {
  static const TTypeInfo info = TTypeInfo::Integer(u"TFontCharset", otUByte, 0, 255);
  // The comma expression makes the registration run exactly once, on the first request for the
  // type info.
  static const bool registered = (RegisterIntegerConsts(info, &IdentToCharset, &CharsetToIdent), true);
  (void)registered;
  return info;
}

RD_DEFINE_CLASS(TFont,
                Prop(u"Charset", &TFont::Charset, &TFont::SetCharset).Type(CharsetTypeInfo()).Default(DEFAULT_CHARSET),
                Prop(u"Color", &TFont::Color, &TFont::SetColor).Type(ColorTypeInfo()).Default(clWindowText),
                Prop(u"Height", &TFont::Height, &TFont::SetHeight),
                Prop(u"Name", &TFont::Name, &TFont::SetName),
                Prop(u"Orientation", &TFont::Orientation, &TFont::SetOrientation).Default(0),
                Prop(u"Pitch", &TFont::Pitch, &TFont::SetPitch).Default(fpDefault),
                Prop(u"Size", &TFont::Size, &TFont::SetSize).Stored(false),
                Prop(u"Style", &TFont::Style, &TFont::SetStyle).Default(TFontStyles{}),
                Prop(u"Quality", &TFont::Quality, &TFont::SetQuality).Default(fqDefault))

TFont::TFont() : resource_(FontCache().Acquire(DefaultFontAttributes())), pixels_per_inch_(ScreenLogPixels()) {}

// Gives back the entry this font holds; the cache owns the handle.
TFont::~TFont() { FontCache().Release(resource_); }

void TFont::Assign(const TPersistent* source) {
  if (auto* font = ObjectAs<TFont>(source)) {
    if (font == this) return;
    // One announcement for attributes and colour together.
    const TColor old_color = color_;
    // The old colour is kept so that a colour-only change can still be announced once below.
    color_ = font->color_;
    TFontAttributes attributes = font->Attributes();
    // Another resolution keeps the point size, not the pixel height.
    if (font->pixels_per_inch_ != pixels_per_inch_) {
      attributes.Adopted = nullptr;
      attributes.Height = -MulDiv(font->Size(), pixels_per_inch_, 72);
    }
    // SetAttributes fires Changed with the new colour already in place, so one announcement covers
    // both changes.
    if (attributes != Attributes()) {
      SetAttributes(attributes);
    } else if (old_color != color_) {
      Changed();
    }
    return;
  }
  inherited::Assign(source);
}

const TFontAttributes& TFont::Attributes() const { return resource_->Attributes(); }

void TFont::SetAttributes(const TFontAttributes& value) {
  ChangeResource(FontCache(), resource_, value, value.Adopted, [this] { Changed(); });
}

HFONT TFont::Handle() const {
  // The lambda builds a LOGFONTW from the attributes; the cache calls it to create the handle.
  return static_cast<HFONT>(FontCache().Handle(resource_, [](const TFontAttributes& a) -> HGDIOBJ {
    LOGFONTW font{};
    font.lfHeight = a.Height;
    // Escapement and orientation both take Orientation, so the baseline and each character rotate
    // together.
    font.lfEscapement = a.Orientation;
    font.lfOrientation = a.Orientation;
    const TFontStyles style = TFontStyles::FromBits(a.Style);
    // Only two weights are produced, so a font read with weight 600 comes back as normal.
    font.lfWeight = style.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    font.lfItalic = style.Contains(fsItalic);
    font.lfUnderline = style.Contains(fsUnderline);
    font.lfStrikeOut = style.Contains(fsStrikeOut);
    font.lfCharSet = a.Charset;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = static_cast<BYTE>(a.Quality);
    font.lfPitchAndFamily = a.Pitch == fpVariable ? VARIABLE_PITCH : a.Pitch == fpFixed ? FIXED_PITCH : DEFAULT_PITCH;
    // The name is truncated to LF_FACESIZE - 1 characters; the zero-initialised LOGFONTW supplies
    // the terminator.
    const size_t length = std::min<size_t>(a.Name.size(), LF_FACESIZE - 1);
    std::copy_n(a.Name.data(), length, reinterpret_cast<char16_t*>(font.lfFaceName));
    return CreateFontIndirectW(&font);
  }));
}

void TFont::SetHandle(HFONT handle) {
  TFontAttributes attributes = DefaultFontAttributes();
  LOGFONTW font{};
  // For a null handle, or if GetObjectW fails, the default attributes are used with no adopted
  // handle.
  if (handle && GetObjectW(handle, sizeof(font), &font) != 0) {
    attributes.Name = FromWide(font.lfFaceName);
    attributes.Height = font.lfHeight;
    attributes.Orientation = font.lfEscapement;
    TFontStyles style;
    // Only weights of FW_BOLD (700) or more count as fsBold.
    if (font.lfWeight >= FW_BOLD) style.Include(fsBold);
    if (font.lfItalic) style.Include(fsItalic);
    if (font.lfUnderline) style.Include(fsUnderline);
    if (font.lfStrikeOut) style.Include(fsStrikeOut);
    attributes.Style = style.Bits();
    attributes.Charset = font.lfCharSet;
    // The low two bits hold the pitch; the family bits are dropped.
    const int pitch = font.lfPitchAndFamily & 3;
    attributes.Pitch = pitch == VARIABLE_PITCH ? fpVariable : pitch == FIXED_PITCH ? fpFixed : fpDefault;
    // TFontQuality follows the platform's quality values, so the cast is direct; larger values
    // fall back to fqDefault.
    attributes.Quality = font.lfQuality <= fqClearTypeNatural ? static_cast<TFontQuality>(font.lfQuality) : fqDefault;
    attributes.Adopted = handle;
  }
  SetAttributes(attributes);
}

const String& TFont::Name() const { return Attributes().Name; }
int32_t TFont::Height() const { return Attributes().Height; }
// Example: Height -11 at 96 ppi gives 8. A positive cell height gives a negative size.
int32_t TFont::Size() const { return -MulDiv(Attributes().Height, 72, pixels_per_inch_); }
TFontStyles TFont::Style() const { return TFontStyles::FromBits(Attributes().Style); }
TFontCharset TFont::Charset() const { return Attributes().Charset; }
TFontPitch TFont::Pitch() const { return Attributes().Pitch; }
TFontQuality TFont::Quality() const { return Attributes().Quality; }
int32_t TFont::Orientation() const { return Attributes().Orientation; }

// Each setter starts from the current attributes without an adopted handle:
// a changed font is a new logical font.
template <class Change>
void TFont::Modify(Change change) {
  TFontAttributes a = Attributes();
  // Clearing Adopted makes the changed attributes a new cache key, which gets a freshly created
  // logical font instead of the adopted handle.
  a.Adopted = nullptr;
  change(a);
  SetAttributes(a);
}

void TFont::SetName(const String& value) {
  // An empty name is ignored and the current face is kept.
  if (!value.empty()) Modify([&](TFontAttributes& a) { a.Name = value; });
}
void TFont::SetHeight(int32_t value) { Modify([&](TFontAttributes& a) { a.Height = value; }); }
// The call goes through the virtual SetHeight, so an override sees size changes too; 10 points at
// 96 ppi gives Height -13.
void TFont::SetSize(int32_t value) { SetHeight(-MulDiv(value, pixels_per_inch_, 72)); }
void TFont::SetStyle(TFontStyles value) { Modify([&](TFontAttributes& a) { a.Style = value.Bits(); }); }
void TFont::SetCharset(TFontCharset value) { Modify([&](TFontAttributes& a) { a.Charset = value; }); }
void TFont::SetPitch(TFontPitch value) { Modify([&](TFontAttributes& a) { a.Pitch = value; }); }
void TFont::SetQuality(TFontQuality value) { Modify([&](TFontAttributes& a) { a.Quality = value; }); }
void TFont::SetOrientation(int32_t value) { Modify([&](TFontAttributes& a) { a.Orientation = value; }); }

void TFont::SetColor(TColor value) {
  // The colour is not in the attributes, so changing it only fires Changed.
  if (value == color_) return;
  color_ = value;
  Changed();
}

// ---- TPen

RD_DEFINE_CLASS(TPen,
                Prop(u"Color", &TPen::Color, &TPen::SetColor).Type(ColorTypeInfo()).Default(clBlack),
                Prop(u"Mode", &TPen::Mode, &TPen::SetMode).Default(pmCopy),
                Prop(u"Style", &TPen::Style, &TPen::SetStyle).Default(psSolid),
                Prop(u"Width", &TPen::Width, &TPen::SetWidth).Default(1))

int PenModeToRop2(TPenMode mode) {
  // Indexed by TPenMode, whose order this table follows entry by entry.
  static constexpr int kRop2[] = {R2_BLACK,       R2_WHITE,       R2_NOP,        R2_NOT,
                                  R2_COPYPEN,     R2_NOTCOPYPEN,  R2_MERGEPENNOT, R2_MASKPENNOT,
                                  R2_MERGENOTPEN, R2_MASKNOTPEN,  R2_MERGEPEN,   R2_NOTMERGEPEN,
                                  R2_MASKPEN,     R2_NOTMASKPEN,  R2_XORPEN,     R2_NOTXORPEN};
  return kRop2[mode];
}

// The default attributes give a black solid pen of width 1.
TPen::TPen() : resource_(PenCache().Acquire(TPenAttributes{})) {}

TPen::~TPen() { PenCache().Release(resource_); }

void TPen::Assign(const TPersistent* source) {
  if (auto* pen = ObjectAs<TPen>(source)) {
    if (pen == this) return;
    // The mode is compared before it is overwritten; a mode-only change still announces once.
    const bool mode_changed = mode_ != pen->mode_;
    mode_ = pen->mode_;
    // Copying the attributes, Adopted included, puts both pens on the entry for those attributes.
    if (pen->resource_->Attributes() != resource_->Attributes()) {
      SetAttributes(pen->resource_->Attributes());
    } else if (mode_changed) {
      Changed();
    }
    return;
  }
  inherited::Assign(source);
}

void TPen::SetAttributes(const TPenAttributes& value) {
  ChangeResource(PenCache(), resource_, value, value.Adopted, [this] { Changed(); });
}

HPEN TPen::Handle() const {
  return static_cast<HPEN>(PenCache().Handle(resource_, [](const TPenAttributes& a) -> HGDIOBJ {
    LOGPEN pen{};
    // TPenStyle follows the PS_ order, so the cast is direct; psClear becomes PS_NULL.
    pen.lopnStyle = static_cast<UINT>(a.Style);
    pen.lopnWidth.x = a.Width;
    pen.lopnColor = static_cast<COLORREF>(ColorToRGB(a.Color));
    return CreatePenIndirect(&pen);
  }));
}

void TPen::SetHandle(HPEN handle) {
  TPenAttributes attributes;
  LOGPEN pen{};
  if (handle && GetObjectW(handle, sizeof(pen), &pen) != 0) {
    attributes.Color = static_cast<TColor>(pen.lopnColor);
    // A cosmetic pen of width 0 reads back as width 1.
    attributes.Width = std::max<int32_t>(1, pen.lopnWidth.x);
    // Styles beyond PS_INSIDEFRAME fall back to psSolid.
    attributes.Style = pen.lopnStyle <= PS_INSIDEFRAME ? static_cast<TPenStyle>(pen.lopnStyle) : psSolid;
    attributes.Adopted = handle;
  }
  SetAttributes(attributes);
}

TColor TPen::Color() const { return resource_->Attributes().Color; }
int32_t TPen::Width() const { return resource_->Attributes().Width; }
TPenStyle TPen::Style() const { return resource_->Attributes().Style; }

template <class Change>
void TPen::Modify(Change change) {
  TPenAttributes a = resource_->Attributes();
  // As with fonts, a changed pen is a new logical pen and does not keep the adopted handle.
  a.Adopted = nullptr;
  change(a);
  SetAttributes(a);
}

void TPen::SetColor(TColor value) { Modify([&](TPenAttributes& a) { a.Color = value; }); }
// For example, SetWidth(0) or SetWidth(-3) gives width 1.
void TPen::SetWidth(int32_t value) { Modify([&](TPenAttributes& a) { a.Width = std::max<int32_t>(1, value); }); }
void TPen::SetStyle(TPenStyle value) { Modify([&](TPenAttributes& a) { a.Style = value; }); }

void TPen::SetMode(TPenMode value) {
  if (value == mode_) return;
  mode_ = value;
  Changed();
}

// ---- TBrush

RD_DEFINE_CLASS(TBrush,
                Prop(u"Color", &TBrush::Color, &TBrush::SetColor).Type(ColorTypeInfo()).Default(clWhite),
                Prop(u"Style", &TBrush::Style, &TBrush::SetStyle).Default(bsSolid))

TBrush::TBrush() : resource_(BrushCache().Acquire(TBrushAttributes{})) {}

TBrush::~TBrush() { BrushCache().Release(resource_); }

void TBrush::Assign(const TPersistent* source) {
  if (auto* brush = ObjectAs<TBrush>(source)) {
    if (brush == this) return;
    // Both brushes then borrow the same TBitmap.
    bitmap_ = brush->bitmap_;
    // The attributes carry the pattern handle as well.
    SetAttributes(brush->resource_->Attributes());
    return;
  }
  inherited::Assign(source);
}

void TBrush::SetAttributes(const TBrushAttributes& value) {
  ChangeResource(BrushCache(), resource_, value, value.Adopted, [this] { Changed(); });
}

HBRUSH TBrush::Handle() const {
  return static_cast<HBRUSH>(BrushCache().Handle(resource_, [](const TBrushAttributes& a) -> HGDIOBJ {
    // A pattern bitmap takes precedence over colour and style.
    if (a.Bitmap) return CreatePatternBrush(a.Bitmap);
    LOGBRUSH brush{};
    brush.lbColor = static_cast<COLORREF>(ColorToRGB(a.Color));
    switch (a.Style) {
      case bsSolid:
        brush.lbStyle = BS_SOLID;
        break;
      case bsClear:
        brush.lbStyle = BS_HOLLOW;
        break;
      default:  // the hatches, in the order of HS_HORIZONTAL ... HS_DIAGCROSS
        brush.lbStyle = BS_HATCHED;
        // Example: bsCross is 6 and bsHorizontal is 2, so the hatch is 4, which is HS_CROSS.
        brush.lbHatch = static_cast<ULONG_PTR>(a.Style - bsHorizontal);
        break;
    }
    return CreateBrushIndirect(&brush);
  }));
}

void TBrush::SetHandle(HBRUSH handle) {
  TBrushAttributes attributes;
  LOGBRUSH brush{};
  // Styles other than hollow or a known hatch, such as a pattern brush, keep the default bsSolid
  // together with the handle's colour.
  if (handle && GetObjectW(handle, sizeof(brush), &brush) != 0) {
    attributes.Color = static_cast<TColor>(brush.lbColor);
    if (brush.lbStyle == BS_HOLLOW) {
      attributes.Style = bsClear;
    } else if (brush.lbStyle == BS_HATCHED && brush.lbHatch <= HS_DIAGCROSS) {
      // Example: HS_BDIAGONAL (3) gives bsHorizontal + 3, which is bsBDiagonal.
      attributes.Style = static_cast<TBrushStyle>(bsHorizontal + brush.lbHatch);
    }
    attributes.Adopted = handle;
  }
  // An adopted handle replaces any pattern, so the borrowed bitmap is forgotten.
  bitmap_ = nullptr;
  SetAttributes(attributes);
}

TColor TBrush::Color() const { return resource_->Attributes().Color; }
TBrushStyle TBrush::Style() const { return resource_->Attributes().Style; }

// A colour or style given ends a pattern.
template <class Change>
void TBrush::Modify(Change change) {
  TBrushAttributes a = resource_->Attributes();
  a.Adopted = nullptr;
  a.Bitmap = nullptr;
  // Every change starts without a pattern; SetBitmap sets the bitmap again inside its own change.
  bitmap_ = nullptr;
  change(a);
  SetAttributes(a);
}

void TBrush::SetColor(TColor value) {
  Modify([&](TBrushAttributes& a) {
    a.Color = value;
    // Giving a clear brush a colour makes it solid, so the colour shows.
    if (a.Style == bsClear) a.Style = bsSolid;
  });
}

void TBrush::SetStyle(TBrushStyle value) { Modify([&](TBrushAttributes& a) { a.Style = value; }); }

void TBrush::SetBitmap(TBitmap* value) {
  // The bitmap's handle, read now, becomes part of the cache key.
  HBITMAP handle = value ? value->Handle() : nullptr;
  Modify([&](TBrushAttributes& a) { a.Bitmap = handle; });
  // This must come after Modify, which resets bitmap_.
  bitmap_ = value;
}
