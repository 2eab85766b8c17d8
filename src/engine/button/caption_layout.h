#pragma once
// The image button's caption: the text flags, the box left for the text
// (text offset, margins, icon), a measurement limited to a number of lines
// that ends in an ellipsis, the fitting loop that lowers the line count
// until the text fits the box's height, the clamping between the margins,
// and what the layout found (shortened, wrapped, lines drawn).
//
// Portable: the text is measured and drawn by a TCaptionTextDevice, which
// on Windows is DrawTextW on the button's canvas (caption_text_device_win.h)
// and in tests a fixed-pitch stand-in.
//
//   TCaptionSettings s;               // the button's caption properties
//   TCaptionResult r = LayOutCaption(device, s, u"Make", client, TRect{});
//   r.text_rect, r.ellipsis, r.word_break, r.draw_lines

#include <cstdint>

#include "rtl/ustring.h"
#include "vcl/geometry.h"
#include "vcl/text_alignment.h"

// The platform's text format flags the layout uses, and the engine's own
// flag that asks the redirected text drawing for the skin font's shadow.
namespace caption_flags {
inline constexpr uint32_t kCenter = 0x1;
inline constexpr uint32_t kRight = 0x2;
inline constexpr uint32_t kWordBreak = 0x10;
inline constexpr uint32_t kSingleLine = 0x20;
inline constexpr uint32_t kNoClip = 0x100;
inline constexpr uint32_t kCalcRect = 0x400;
inline constexpr uint32_t kNoPrefix = 0x800;
inline constexpr uint32_t kEditControl = 0x2000;
inline constexpr uint32_t kEndEllipsis = 0x8000;
inline constexpr uint32_t kModifyString = 0x10000;
inline constexpr uint32_t kTextShadow = 0x1000000;
}  // namespace caption_flags

// Text drawn outside the device area (to learn what the platform would
// shorten) is moved this far down.
inline constexpr int32_t kOffDeviceOffset = 10000;
// Room appended for a text the platform shortens in place (it ends in "...").
inline constexpr size_t kEllipsisRoom = 8;

class TCaptionTextDevice {
 public:
  virtual ~TCaptionTextDevice() = default;
  // DrawTextW: draws `text` in `rect` with `flags`, or with kCalcRect
  // measures it into `rect`; returns the text's height. With kModifyString
  // (and kEndEllipsis) the text is shortened in place, NUL-terminated inside
  // its own length.
  virtual int32_t DrawText(String& text, TRect& rect, uint32_t flags) = 0;
  virtual int32_t TextWidth(StringView text) = 0;
  // The height of one caption line in the current font (never 0 for a font
  // of non-zero height).
  virtual int32_t MeasureLineHeight() = 0;
  // Keeps later drawing out of `band` until RestoreClip.
  virtual void ExcludeClip(const TRect& band) = 0;
  virtual void RestoreClip() = 0;
};

// The button's properties that place its caption.
struct TCaptionSettings {
  TAlignment alignment = taCenter;                  // ButtonCaptionAlignment
  TVerticalAlignment align_y = taVerticalCenter;    // TextAlignY
  int32_t text_offset = 20;                         // TextOffset (left/right captions)
  int32_t top_offset = 0;                           // TextTopOffset
  int32_t left_margin = 0;
  int32_t right_margin = 0;
  int32_t top_margin = 0;
  int32_t bottom_margin = 0;
  int32_t max_lines = 0;                            // TextMaxLine, 0: no limit
  TAlignment wrap_align = taLeftJustify;            // TextWarpAlign
  bool word_wrap = false;
  bool show_accel_char = false;
  bool ellipsis_by_height = true;
  bool auto_hide = false;                           // AutoHideText
  bool text_shadow = false;                         // the font's shadow/glow is on
  // The icon beside the text, as far as it takes room from the text.
  bool icon_visible = true;
  TAlignment icon_align = taRightJustify;
  TVerticalAlignment icon_align_y = taVerticalCenter;
  bool icon_align_y_by_text = false;
  int32_t icon_offset_y = 0;
};

struct TCaptionResult {
  TRect text_rect;          // the shown caption's extent (FTextRect)
  bool ellipsis = false;    // FoundTextEllipsis: the caption was shortened
  bool word_break = false;  // FoundTextWordBreak: it took more than one line
  int32_t draw_lines = 0;   // FoundTextDrawLine
  bool hidden = false;      // auto-hide left it out
};

// Line height: measured once, when first needed, then kept for one layout.
class TLineHeight {
 public:
  explicit TLineHeight(TCaptionTextDevice& device) : device_(device) {}
  // Never below 1, so that line counts can divide by it.
  int32_t Get();

 private:
  TCaptionTextDevice& device_;
  int32_t value_ = 0;
};

// Measures `text` into `rect` (its top-left kept); with `max_lines` > 0 and
// more lines than that, the text is shortened to those lines ending in an
// ellipsis and `rect` gets the shortened text's extent. Returns the height.
int32_t DrawTextLimited(TCaptionTextDevice& device, int32_t max_lines, TLineHeight& lh, uint32_t flags,
                        StringView text, TRect& rect);

// The flags and measured text rectangle for `caption` in `box`. `box` is
// narrowed by the text offset and by `icon_rect` (the icon's place when
// laid out for the text; an empty width: no icon); in layout mode also by
// the margins, and its top becomes the vertical room reserved around the
// text. `text_rect` is the measured caption with its top-left at the box's.
struct TCalcTextRect {
  uint32_t flags = 0;
  TRect text_rect;
};
TCalcTextRect CalcTextRect(TCaptionTextDevice& device, const TCaptionSettings& s, StringView caption, TRect& box,
                           bool layout_mode, TLineHeight& lh, const TRect& icon_rect);

// Lays out `caption` in the client rectangle and draws it: fitted to the
// height, clamped between the margins, shortened when it does not fit.
TCaptionResult LayOutCaption(TCaptionTextDevice& device, const TCaptionSettings& s, StringView caption,
                             const TRect& client, const TRect& icon_rect);
