#include "engine/style/redirection/text_replacements_win.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <memory>

#include "engine/image/picture/device_surface_win.h"
#include "engine/image/picture/raster_ops_win.h"
#include "engine/image/picture/scratch_images_win.h"
#include "engine/image/pixels/device_copy.h"
#include "engine/image/pixels/text_coverage.h"
#include "engine/image/pixels/text_on_pixels.h"
#include "engine/style/redirection/alpha_drawing_win.h"
#include "engine/style/redirection/platform_forward_win.h"
#include "engine/style/redirection/redirection_table_win.h"
#include "engine/style/redirection/text_area.h"
#include "vcl/colors.h"

namespace {

using TF = TRedirectedFunction;

// "No colour" as a DC holds it.
constexpr COLORREF kNoColor = COLORREF(clNone);
constexpr UINT kEllipses = DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS;
// How far below its rectangle text is shortened where nothing of it shows.
constexpr LONG kOffDevice = 10000;

// Whether text goes onto a DIB section's reached pixels where it can, and
// how many texts this thread drew there.
bool g_on_reached_pixels = true;
thread_local uint64_t t_texts_on_reached_pixels = 0;

BOOL CopyPixels(HDC to, int32_t to_x, int32_t to_y, int32_t width, int32_t height, HDC from, int32_t from_x,
                int32_t from_y) {
  return Forward<&::BitBlt>(TF::BitBlt)(to, to_x, to_y, width, height, from, from_x, from_y, SRCCOPY);
}

TTextRect FromRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// The alpha a text colour carries: its high byte when it has one.
uint8_t TextAlpha(COLORREF color) { return color > 0xFFFFFF ? uint8_t(color >> 24) : 255; }
// The alpha a background colour carries (0xFF in the high byte is opaque).
uint8_t BackgroundAlpha(COLORREF color) {
  return color >= 0x01000000 && color <= 0xFEFFFFFF ? uint8_t(color >> 24) : 255;
}

bool TextEmpty(const wchar_t* text, int64_t count) { return !text || count == 0 || (count < 0 && text[0] == 0); }

bool FontAntialiased(HDC dc) {
  LOGFONTW font{};
  return GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof font, &font) == int(sizeof font) &&
         font.lfQuality == ANTIALIASED_QUALITY;
}

// The colours and background mode of a DC, put back at the end of a scope
// (those that changed: reading them costs less than setting them).
struct TSavedTextColors {
  explicit TSavedTextColors(HDC dc)
      : Dc(dc), Text(GetTextColor(dc)), Background(GetBkColor(dc)), Mode(GetBkMode(dc)) {}
  ~TSavedTextColors() {
    if (GetTextColor(Dc) != Text) SetTextColor(Dc, Text);
    if (GetBkColor(Dc) != Background) SetBkColor(Dc, Background);
    if (GetBkMode(Dc) != Mode) SetBkMode(Dc, Mode);
  }
  TSavedTextColors(const TSavedTextColors&) = delete;
  TSavedTextColors& operator=(const TSavedTextColors&) = delete;
  HDC Dc;
  COLORREF Text, Background;
  int Mode;
};

// The current position, put back at the end of a scope: text drawn once
// more for a shadow or a measurement must not move it again.
struct TSavedPosition {
  explicit TSavedPosition(HDC dc) : Dc(dc) { Saved = GetCurrentPositionEx(dc, &Position) != FALSE; }
  ~TSavedPosition() {
    if (Saved) MoveToEx(Dc, Position.x, Position.y, nullptr);
  }
  TSavedPosition(const TSavedPosition&) = delete;
  TSavedPosition& operator=(const TSavedPosition&) = delete;
  HDC Dc;
  POINT Position{};
  bool Saved;
};

// A private, zero-padded copy of a text with room for what DT_MODIFYSTRING
// may write into it; short texts stay on the stack.
class TTextCopy {
 public:
  TTextCopy(const wchar_t* text, int count) {
    const size_t length = count < 0 ? std::wcslen(text) : size_t(count);
    const size_t size = length + kRoom;
    if (size > std::size(local_)) heap_ = std::make_unique<wchar_t[]>(size);
    data_ = heap_ ? heap_.get() : local_;
    std::wmemcpy(data_, text, length);
    std::wmemset(data_ + length, 0, kRoom);
    count_ = int(length);
  }
  TTextCopy(const TTextCopy&) = delete;
  TTextCopy& operator=(const TTextCopy&) = delete;
  wchar_t* Data() { return data_; }
  int Count() const { return count_; }

 private:
  static constexpr size_t kRoom = 5;  // an ellipsis of up to four characters and the terminator
  wchar_t local_[256];
  std::unique_ptr<wchar_t[]> heap_;
  wchar_t* data_;
  int count_;
};

// One call of a text function, as the drawing below needs it.
class TTextCall {
 public:
  TTextCall(HDC dc, bool shadow) : Dc(dc), Shadow(shadow) {}
  virtual ~TTextCall() = default;
  // The call through the platform. A repeated pass (for the shadow) leaves
  // the caller's text alone.
  virtual int Draw(bool repeated) = 0;
  // The rectangle the text takes up; false when it cannot be measured.
  virtual bool TextBox(const TEXTMETRICW& metrics, TTextRect& box) = 0;
  // The rectangle the text is clipped to, or null.
  virtual const RECT* ClipRect() const = 0;

  HDC Dc;
  bool Shadow;
};

// A pooled 32-bit scratch image of at least the area's size with a DC.
struct TAreaScratch {
  explicit TAreaScratch(const TTextRect& area)
      : Image(AcquireScratch32({.Width = area.Width(), .Height = area.Height()})),
        Dc(Image ? Image->DeviceContext() : nullptr) {}
  // The area's pixels in the image's top-left part (after GdiFlush).
  TPixelView View(const TTextRect& area) const {
    const TPngPicture& picture = Image->Picture();
    return {picture.PixelLine(0), area.Width(), area.Height(), ptrdiff_t(picture.BytesPerRow()),
            TPixelLayout::Bgra32};
  }
  // Composes `part` of the area's pixels (premultiplied) at its place, `down` pixels lower.
  void Compose(HDC dc, const TTextRect& area, const TPixelBounds& part, int32_t down, uint8_t alpha) {
    const int32_t width = part.Right - part.Left, height = part.Bottom - part.Top;
    Image->SetAlphaMode(TPngAlphaMode::Premultiplied);
    Image->DrawWith(dc, {.Dest = {area.Left + part.Left, area.Top + part.Top + down, width, height},
                         .Source = {part.Left, part.Top, width, height},
                         .Alpha = alpha});
  }

  TPngImagePtr Image;
  HDC Dc;
};

void SaveArea(HDC dc, const TTextRect& area, HDC to) {
  CopyPixels(to, 0, 0, area.Width(), area.Height(), dc, area.Left, area.Top);
}
void RestoreArea(HDC dc, const TTextRect& area, HDC from) {
  CopyPixels(dc, area.Left, area.Top, area.Width(), area.Height(), from, 0, 0);
}
void WhitenArea(HDC dc, const TTextRect& area) { PatBlt(dc, area.Left, area.Top, area.Width(), area.Height(), WHITENESS); }

bool AllOpaque(const TPixelView& pixels) {
  for (int32_t y = 0; y < pixels.Height; ++y) {
    const uint8_t* p = pixels.Row(y);
    for (int32_t x = 0; x < pixels.Width; ++x, p += 4)
      if (p[3] != 255) return false;
  }
  return true;
}

// The text's shape as opaque black on transparent (with an opaque
// background of the platform, its cells in the background colour), blurred
// and composed one pixel lower at the text's alpha.
void DrawShadow(TTextCall& call, const TTextRect& area, uint8_t alpha, bool platform_background, COLORREF background) {
  HDC dc = call.Dc;
  TAreaScratch saved(area), shadow(area);
  if (!saved.Dc || !shadow.Dc) return;
  SaveArea(dc, area, saved.Dc);
  WhitenArea(dc, area);
  {
    TSavedPosition position(dc);
    SetTextColor(dc, 0xFFFFFF);
    // Inverted, so that the inversion below gives the cells their colour.
    if (platform_background) SetBkColor(dc, ~background & 0xFFFFFF);
    TPlatformTextDrawingScope drawing;
    call.Draw(true);
  }
  // Untouched white becomes transparent black, the text opaque black.
  PatBlt(dc, area.Left, area.Top, area.Width(), area.Height(), DSTINVERT);
  SaveArea(dc, area, shadow.Dc);
  RestoreArea(dc, area, saved.Dc);
  GdiFlush();
  const TPixelBounds shape = AlphaBounds(shadow.View(area));
  if (shape.Empty()) return;
  // Only the shape and what the blur spreads it over is blurred and composed.
  const TPixelBounds spread = ShadowSpread(shape, area.Width(), area.Height());
  shadow.Image->Blur(kShadowBlur, spread.Right - spread.Left, spread.Top, spread.Left, spread.Bottom - spread.Top);
  shadow.Compose(dc, area, spread, 1, alpha);
}

// ---- Text on the reached pixels of a 32-bit DIB section -------------------------------
//
// The same steps as through scratch images, without their device copies: the
// area's pixels are saved and put back in memory, and one platform draw in
// black on white serves the text and its shadow, whose shape is every pixel
// the platform touched (it clears the alpha of each), whatever colour it
// drew there.

// The call through the platform; a repeated one leaves the caller's text and
// the current position alone (and its result is not the call's).
int DrawThrough(TTextCall& call, bool repeated) {
  if (!repeated) return call.Draw(false);
  TSavedPosition position(call.Dc);
  call.Draw(true);
  return 0;
}

// The platform draws on white over `area`; `take` takes the text into the
// work, and the area has its pixels back.
template <class Take>
int DrawOnWhite(TTextCall& call, const TPixelView& area, TTextPixelWork& work, bool repeated, bool platform_background,
                Take&& take) {
  work.SaveAndWhiten(area);
  if (!platform_background) SetTextColor(call.Dc, 0);
  const int result = DrawThrough(call, repeated);
  GdiFlush();
  take();
  return result;
}

// The platform draws straight onto opaque pixels; the alpha it clears is
// put back.
int DrawOverOpaque(TTextCall& call, const TPixelView& area, bool repeated) {
  const int result = DrawThrough(call, repeated);
  GdiFlush();
  FixAlphaAfterGdiPixels(area, 0, 0, area.Width, area.Height, true);
  return result;
}

// The text (and its shadow) onto `area`, the DC's colours set for the text.
int DrawOnPixels(TTextCall& call, const TPixelView& area, int32_t rows, COLORREF text_rgb, uint8_t text_alpha,
                 bool platform_background) {
  const bool antialiased = FontAntialiased(call.Dc);
  // Opaque text that is not antialiased is drawn by the platform itself
  // where nothing under it is translucent.
  const bool may_draw_over = !antialiased && text_alpha == 255;
  const bool over_opaque = may_draw_over && AllOpaque(area);
  if (over_opaque && !call.Shadow) return DrawOverOpaque(call, area, false);
  TTextPixelWork work(area.Width, area.Height);
  if (!work.Valid()) return call.Draw(false);
  if (over_opaque) {
    TPixelBounds shape;
    DrawOnWhite(call, area, work, true, platform_background, [&] {
      shape = work.TakeShape(area);
      work.PutBack(area);
    });
    work.ComposeShadow(area, rows, shape, text_alpha, false);
    SetTextColor(call.Dc, text_rgb);
    return DrawOverOpaque(call, area, false);
  }
  if (platform_background) {  // never with a shadow here
    TPixelBounds text;
    const int result = DrawOnWhite(call, area, work, false, true, [&] { text = work.TakeOwnColours(area); });
    work.ComposeText(area, text);
    return result;
  }
  const auto take_and_compose = [&] { work.TakeDrawnAndCompose(area, text_rgb, text_alpha, antialiased); };
  if (!call.Shadow) return DrawOnWhite(call, area, work, false, false, take_and_compose);
  // The shadow goes onto the saved pixels while the area still holds the
  // drawn text, which is then composed over them. A shadow that leaves
  // nothing translucent lets the platform draw the text itself, as it would
  // have over such pixels.
  bool text_over_opaque = false;
  const int result = DrawOnWhite(call, area, work, false, false, [&] {
    work.ComposeShadow(area, rows, work.TakeShape(area), text_alpha, true);
    text_over_opaque = may_draw_over && AllOpaque(work.Saved());
    if (text_over_opaque) {
      work.PutBack(area);
    } else {
      take_and_compose();
    }
  });
  if (text_over_opaque) {
    SetTextColor(call.Dc, text_rgb);
    DrawOverOpaque(call, area, true);
  }
  return result;
}

// Draws on the DC's reached pixels when the area lies whole in a simple
// visible region of a 32-bit DIB section; false, having done nothing, when
// it does not.
bool DrawOnReachedPixels(TTextCall& call, const TTextRect& area, int clip_type, const RECT& clip_box,
                         COLORREF text_rgb, uint8_t text_alpha, bool platform_background, int& result) {
  // The shadow of the platform's own cells takes their colours: only the
  // device copies make it.
  if (!g_on_reached_pixels || clip_type != SIMPLEREGION || (call.Shadow && platform_background)) return false;
  TDeviceBits bits;
  if (!ReachDeviceBits(call.Dc, bits) || bits.View.Layout != TPixelLayout::Bgra32) return false;
  bits.ClipType = clip_type;
  bits.ClipBox = clip_box;
  // The shadow lies one row lower: that row too, where the DC shows it.
  const RECT reach{area.Left, area.Top, area.Right, area.Bottom + (call.Shadow ? 1 : 0)};
  bool drawn = false;
  const bool read = ForEachVisiblePiece(call.Dc, bits, reach, [&](const TPixelView& piece, int32_t left, int32_t top) {
    if (left != area.Left || top != area.Top || piece.Width != area.Width() || piece.Height < area.Height()) return;
    TPixelView pixels = piece;
    pixels.Height = area.Height();
    result = DrawOnPixels(call, pixels, piece.Height, text_rgb, text_alpha, platform_background);
    drawn = true;
    ++t_texts_on_reached_pixels;
  });
  return read && drawn;
}

int DrawTextKeepingAlpha(TTextCall& call) {
  HDC dc = call.Dc;
  TEXTMETRICW metrics{};
  RECT clip_box{};
  if (!GetTextMetricsW(dc, &metrics)) return 0;
  const int clip_type = GetClipBox(dc, &clip_box);
  if (clip_type == ERROR) return 0;
  TTextRect box;
  if (!call.TextBox(metrics, box)) return 0;
  TTextRect area = WidenTextArea(box, metrics.tmAveCharWidth, metrics.tmExternalLeading, FromRect(clip_box));
  if (const RECT* clip = call.ClipRect()) area = Intersect(area, FromRect(*clip));
  TPlatformTextDrawingScope drawing_text;
  if (area.Empty()) return call.Draw(false);  // nothing of it can show

  TSavedTextColors colors(dc);
  const uint8_t text_alpha = colors.Text == kNoColor ? 0 : TextAlpha(colors.Text);
  const COLORREF text_rgb = colors.Text & 0xFFFFFF;
  if (text_rgb != colors.Text) SetTextColor(dc, text_rgb);
  // An opaque background and opaque text that is not clipped: the platform
  // draws the text's cells itself. Other backgrounds are laid over the area
  // first, with their alpha, and the text follows in transparent mode.
  bool platform_background = false;
  const COLORREF background = colors.Background & 0xFFFFFF;
  if (colors.Mode == OPAQUE) {
    SetBkMode(dc, TRANSPARENT);
    if (colors.Background != kNoColor) {
      const uint8_t background_alpha = BackgroundAlpha(colors.Background);
      if (background_alpha == 255 && text_alpha == 255 && !call.ClipRect()) {
        platform_background = true;
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, background);
      } else {
        BlendColorOver(dc, {area.Left, area.Top, area.Right, area.Bottom}, background, background_alpha);
      }
    }
  }
  int result = 0;
  if (DrawOnReachedPixels(call, area, clip_type, clip_box, text_rgb, text_alpha, platform_background, result))
    return result;
  if (call.Shadow) DrawShadow(call, area, text_alpha, platform_background, background);
  SetTextColor(dc, text_rgb);
  SetBkColor(dc, background);

  TAreaScratch saved(area), work(area);
  if (!saved.Dc || !work.Dc) return call.Draw(false);
  SaveArea(dc, area, saved.Dc);
  GdiFlush();
  const bool antialiased = FontAntialiased(dc);
  if (!antialiased && text_alpha == 255 && AllOpaque(saved.View(area))) {
    result = call.Draw(false);
    FixAlphaAfterGdi(dc, area.Left, area.Top, area.Width(), area.Height(), false, true);
    return result;
  }
  WhitenArea(dc, area);
  if (!platform_background) SetTextColor(dc, 0);
  result = call.Draw(false);
  SaveArea(dc, area, work.Dc);
  RestoreArea(dc, area, saved.Dc);
  GdiFlush();
  const TPixelBounds drawn = platform_background
                                 ? DrawnTextToOpaque(work.View(area))
                                 : BlackTextToPremultiplied(work.View(area), text_rgb, text_alpha, antialiased);
  if (!drawn.Empty()) work.Compose(dc, area, drawn, 0, 255);
  return result;
}

// DrawTextW and DrawTextExW.
class TFormattedTextCall final : public TTextCall {
 public:
  TFormattedTextCall(HDC dc, wchar_t* text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS* params, bool ex)
      : TTextCall(dc, format & kTextShadowFlag),
        text_(text),
        count_(count),
        rect_(rect),
        format_(format & ~kTextShadowFlag),
        params_(params),
        ex_(ex) {}

  int Draw(bool repeated) override {
    if (!repeated || !(format_ & DT_MODIFYSTRING)) return Call(text_, count_, rect_, format_, params_);
    TTextCopy copy(text_, count_);
    DRAWTEXTPARAMS params = params_ ? *params_ : DRAWTEXTPARAMS{};
    return Call(copy.Data(), copy.Count(), rect_, format_ & ~DT_MODIFYSTRING, params_ ? &params : nullptr);
  }

  bool TextBox(const TEXTMETRICW&, TTextRect& box) override {
    RECT measured = *rect_;
    DRAWTEXTPARAMS params = params_ ? *params_ : DRAWTEXTPARAMS{};
    DRAWTEXTPARAMS* params_copy = params_ ? &params : nullptr;
    // The box is placed below by the alignment flags: measured without the
    // vertical ones, the height is the text's own (Wine's measure otherwise
    // adds the vertical offset, making the area as high as the rectangle).
    const UINT measure = (format_ | DT_CALCRECT) & ~UINT(DT_MODIFYSTRING | DT_VCENTER | DT_BOTTOM);
    if (!Call(text_, count_, &measured, measure, params_copy)) return false;
    if ((format_ & kEllipses) && (format_ & DT_WORDBREAK)) {
      // Wrapped lines depend on the shortened text: the platform shortens a
      // copy where nothing of it shows, and the box takes in that copy's
      // measure too (Wine leaves only the last line in the copy, so the
      // whole text's measure is kept as well).
      TTextCopy copy(text_, count_);
      RECT away = *rect_;
      OffsetRect(&away, 0, kOffDevice);
      {
        TSavedPosition position(Dc);
        Call(copy.Data(), copy.Count(), &away, format_ | DT_MODIFYSTRING, params_copy);
      }
      RECT shortened = *rect_;
      if (Call(copy.Data(), -1, &shortened, measure, params_copy)) {
        measured.right = std::max(measured.right, measured.left + (shortened.right - shortened.left));
        measured.bottom = std::max(measured.bottom, measured.top + (shortened.bottom - shortened.top));
      }
    }
    const TTextHorizontal horizontal = (format_ & DT_CENTER)  ? TTextHorizontal::Center
                                       : (format_ & DT_RIGHT) ? TTextHorizontal::Right
                                                              : TTextHorizontal::Left;
    TTextVertical vertical = TTextVertical::Top;
    if (format_ & DT_SINGLELINE) {
      if (format_ & DT_VCENTER) vertical = TTextVertical::Center;
      if (format_ & DT_BOTTOM) vertical = TTextVertical::Bottom;
    }
    box = PlaceFormattedText(FromRect(*rect_), measured.right - measured.left, measured.bottom - measured.top,
                             horizontal, vertical);
    return true;
  }

  const RECT* ClipRect() const override { return format_ & DT_NOCLIP ? nullptr : rect_; }

 private:
  int Call(wchar_t* text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS* params) {
    if (ex_) return Forward<&::DrawTextExW>(TF::DrawTextExW)(Dc, text, count, rect, format, params);
    return Forward<&::DrawTextW>(TF::DrawTextW)(Dc, text, count, rect, format);
  }

  wchar_t* text_;
  int count_;
  RECT* rect_;
  UINT format_;
  DRAWTEXTPARAMS* params_;
  bool ex_;
};

// TextOutW and ExtTextOutW: one line at a point.
class TLineCall final : public TTextCall {
 public:
  TLineCall(HDC dc, int x, int y, UINT options, const RECT* rect, const wchar_t* text, UINT count, const INT* dx,
            bool ext)
      : TTextCall(dc, options & kTextShadowFlag),
        x_(x),
        y_(y),
        options_(options & ~kTextShadowFlag),
        rect_(rect),
        text_(text),
        count_(count),
        dx_(dx),
        ext_(ext) {}

  int Draw(bool) override {
    if (ext_) return Forward<&::ExtTextOutW>(TF::ExtTextOutW)(Dc, x_, y_, options_, rect_, text_, count_, dx_);
    return Forward<&::TextOutW>(TF::TextOutW)(Dc, x_, y_, text_, int(count_));
  }

  bool TextBox(const TEXTMETRICW& metrics, TTextRect& box) override {
    const UINT align = GetTextAlign(Dc);
    POINT at{x_, y_};
    if ((align & TA_UPDATECP) && !GetCurrentPositionEx(Dc, &at)) return false;
    int32_t width = 0;
    if (dx_) {
      // The advances given; with ETO_PDY they come in pairs (across, down).
      const UINT step = options_ & ETO_PDY ? 2 : 1;
      int64_t sum = 0;
      for (UINT i = 0; i < count_; ++i) sum += dx_[i * step];
      width = int32_t(std::clamp<int64_t>(sum < 0 ? -sum : sum, 0, INT32_MAX / 2));
    } else {
      SIZE size{};
      const bool measured =
          options_ & ETO_GLYPH_INDEX
              ? GetTextExtentPointI(Dc, reinterpret_cast<WORD*>(const_cast<wchar_t*>(text_)), int(count_), &size)
              : GetTextExtentPoint32W(Dc, text_, int(count_), &size);
      if (!measured) return false;
      width = size.cx;
    }
    const TTextAnchorX anchor_x = (align & TA_CENTER) == TA_CENTER ? TTextAnchorX::Center
                                  : (align & TA_RIGHT)             ? TTextAnchorX::Right
                                                                   : TTextAnchorX::Left;
    const TTextAnchorY anchor_y = (align & TA_BASELINE) == TA_BASELINE ? TTextAnchorY::Baseline
                                  : (align & TA_BOTTOM)               ? TTextAnchorY::Bottom
                                                                      : TTextAnchorY::Top;
    box = PlaceTextLine(at.x, at.y, width, metrics.tmHeight, metrics.tmAscent, anchor_x, anchor_y);
    return true;
  }

  const RECT* ClipRect() const override { return ext_ && (options_ & ETO_CLIPPED) ? rect_ : nullptr; }

  // Lays an ETO_OPAQUE background with its alpha (none for clNone) and
  // leaves the rest of the call to the text drawing.
  void LayOpaqueRectangle() {
    if (!ext_ || !(options_ & ETO_OPAQUE) || !rect_) return;
    const COLORREF background = GetBkColor(Dc);
    if (background != kNoColor) BlendColorOver(Dc, *rect_, background & 0xFFFFFF, BackgroundAlpha(background));
    options_ &= ~UINT(ETO_OPAQUE);
  }
  UINT Options() const { return options_; }

 private:
  int x_, y_;
  UINT options_;
  const RECT* rect_;
  const wchar_t* text_;
  UINT count_;
  const INT* dx_;
  bool ext_;
};

// Whether the text functions draw for themselves on this DC.
bool DrawsKeepingAlpha(HDC dc) { return !InPlatformTextDrawing() && IsAlphaPreservingSurface(dc); }

int FormattedText(HDC dc, wchar_t* text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS* params, bool ex) {
  TFormattedTextCall call(dc, text, count, rect, format, params, ex);
  const bool visible = rect && ((format & DT_NOCLIP) || (!IsRectEmpty(rect) && RectVisible(dc, rect)));
  if ((format & DT_CALCRECT) || TextEmpty(text, count) || !visible || !DrawsKeepingAlpha(dc)) return call.Draw(false);
  return DrawTextKeepingAlpha(call);
}

BOOL LineText(HDC dc, int x, int y, UINT options, const RECT* rect, const wchar_t* text, UINT count, const INT* dx,
              bool ext) {
  TLineCall call(dc, x, y, options, rect, text, count, dx, ext);
  if (!DrawsKeepingAlpha(dc)) return call.Draw(false);
  call.LayOpaqueRectangle();
  const bool clipped_away = ext && (call.Options() & ETO_CLIPPED) && rect && !RectVisible(dc, rect);
  if (TextEmpty(text, count) || clipped_away) return call.Draw(false);
  return DrawTextKeepingAlpha(call);
}

}  // namespace

void SetTextOnReachedPixels(bool allowed) { g_on_reached_pixels = allowed; }
uint64_t TextsOnReachedPixels() { return t_texts_on_reached_pixels; }

int WINAPI RedirectedDrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format) {
  // Without DT_MODIFYSTRING the platform does not write into the text.
  return FormattedText(dc, const_cast<wchar_t*>(text), count, rect, format, nullptr, false);
}

int WINAPI RedirectedDrawTextExW(HDC dc, LPWSTR text, int count, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params) {
  return FormattedText(dc, text, count, rect, format, params, true);
}

BOOL WINAPI RedirectedTextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
  if (count < 0) return Forward<&::TextOutW>(TF::TextOutW)(dc, x, y, text, count);  // the platform's error
  return LineText(dc, x, y, 0, nullptr, text, UINT(std::max(count, 0)), nullptr, false);
}

BOOL WINAPI RedirectedExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                                  const INT* dx) {
  return LineText(dc, x, y, options, rect, text, count, dx, true);
}
