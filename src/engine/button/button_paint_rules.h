#pragma once
// The image button's paint decisions, apart from the Windows code that
// carries them out: which background picture a state shows, which font
// colour, where the icon and the check box go, the cross-fade's alphas and
// steps, and how large a hit mask may grow.

#include <cstdint>
#include <optional>
#include <utility>

#include "rtl/rtti.h"
#include "vcl/colors.h"
#include "vcl/geometry.h"
#include "vcl/text_alignment.h"

RD_ENUM(TAniEffect, ibeNone, ibeSingle, ibeDouble)
RD_ENUM(TButtonState, ibsNormal, ibsDown, ibsDisabled, ibsSelected)
RD_ENUM(TIconState, iisNormal, iisDown, iisHover, iisDisabled, iisSelected)

// A font colour property that is not set: the font keeps its own colour.
inline constexpr TColor kColorNotSet = static_cast<TColor>(0x20000000);

enum class TBackground : uint8_t { kDown, kOver, kDisabled, kSelected, kExpand, kNormal };

struct TBackgroundInputs {
  TButtonState state = ibsNormal;
  bool hover = false;
  bool enabled = true;
  bool expand = false;
  // Whether each picture has a positive width.
  bool down = false, over = false, disabled = false, selected = false, expand_image = false;
};

// The first rule that applies: pressed under the mouse, hovered (never while
// disabled or selected), disabled, selected, expanded, else normal.
TBackground ChooseBackground(const TBackgroundInputs& in);

struct TFontStateColors {
  TColor hover = kColorNotSet;
  TColor down = kColorNotSet;
  TColor selected = kColorNotSet;
  TColor checked = kColorNotSet;
  TColor disabled = static_cast<TColor>(0xFF000015);
};

// The colour the caption takes in `state`; none: the font's own.
std::optional<TColor> ChooseFontColor(TButtonState state, bool hover, bool checked, const TFontStateColors& colors);

struct TIconLayout {
  bool visible = true;
  TAlignment align = taRightJustify;
  TVerticalAlignment align_y = taVerticalCenter;
  bool align_by_text = false;
  bool align_y_by_text = false;
  int32_t offset = 10;
  int32_t offset_y = 0;
  TAlignment caption_alignment = taCenter;
};

// The icon's rectangle for a picture of w x h in `client`; with `for_text`
// (the caption layout asking) it is never placed by `text_rect`. Empty when
// the icon is hidden.
TRect GetIconPlacement(const TIconLayout& icon, const TRect& client, const TRect& text_rect, int32_t w, int32_t h,
                       bool for_text);

struct TCheckBoxLayout {
  TAlignment align_x = taLeftJustify;
  bool align_x_by_text = false;
  TVerticalAlignment align_y = taVerticalCenter;
  bool align_y_by_font = false;
  TTextLayout align_y_by_font_line = tlBottom;
  int32_t offset = 10;
  int32_t offset_y = 0;
};

// The caption font's metrics that place a check box by the font.
struct TFontLines {
  int32_t height = 0;     // FontHeight
  int32_t top_line = 0;   // FontTopLine
  int32_t base_line = 0;  // FontBaseLine
};

TRect GetCheckBoxPlacement(const TCheckBoxLayout& box, const TRect& client, const TRect& text_rect, int32_t w,
                           int32_t h, const TFontLines& font);

// Opacities of the first and second picture of a cross-fade at `step`.
std::pair<uint8_t, uint8_t> FadeAlphas(TAniEffect effect, uint8_t step);

// One 10 ms tick of the fade: the next step, and whether the fade ends
// (a press under the mouse ends it at once; otherwise it ends at 220).
struct TFadeTick {
  uint8_t step;
  bool done;
};
TFadeTick NextFadeStep(uint8_t step, bool pressed_under_mouse);

// A hit mask is one 32-bit picture of the client size; beyond this many
// pixels (or for an empty client) none is made and the whole button hits.
inline constexpr int64_t kMaxMaskPixels = int64_t{4096} * 4096;
bool MaskSizeAllowed(int32_t width, int32_t height);
