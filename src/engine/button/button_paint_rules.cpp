/*
 * Turns the image button's paint decisions into plain functions of their inputs. Per state they
 * choose the background picture and the font colour. From the client and text rectangles they
 * place the icon and the check box. They also give the cross-fade's alphas and tick steps, and the
 * hit mask's size limit. No state is shared between calls, so they may be called in any order.
 */
#include "engine/button/button_paint_rules.h"

namespace {

// Truncates toward zero, so a picture larger than its box gets a negative offset: outer 10, inner
// 15 gives -5 / 2 = -2.
int32_t Centre(int32_t outer, int32_t inner) { return (outer - inner) / 2; }

}  // namespace

// The tests run in a fixed order and the first match wins: a button pressed under the mouse that
// has a down picture shows kDown even when an over picture exists.
TBackground ChooseBackground(const TBackgroundInputs& in) {
  if (in.state == ibsDown && in.hover && in.down) return TBackground::kDown;
  if (in.hover && in.over && in.enabled && in.state != ibsSelected) return TBackground::kOver;
  if (in.state == ibsDisabled && in.disabled) return TBackground::kDisabled;
  if (in.state == ibsSelected && in.selected) return TBackground::kSelected;
  if (in.expand && in.expand_image) return TBackground::kExpand;
  return TBackground::kNormal;
}

std::optional<TColor> ChooseFontColor(TButtonState state, bool hover, bool checked, const TFontStateColors& c) {
  auto set = [](TColor color) { return color != kColorNotSet ? std::optional<TColor>(color) : std::nullopt; };
  switch (state) {
    case ibsNormal:
      // Only the normal state looks at hover, and a set hover colour wins over the checked one;
      // the disabled and down states ignore both hover and checked.
      if (hover && c.hover != kColorNotSet) return c.hover;
      return checked ? set(c.checked) : std::nullopt;
    case ibsDown:
      return set(c.down);
    case ibsDisabled:
      return set(c.disabled);
    case ibsSelected:
      if (c.selected != kColorNotSet) return c.selected;
      return checked ? set(c.checked) : std::nullopt;
  }
  return std::nullopt;
}

TRect GetIconPlacement(const TIconLayout& icon, const TRect& c, const TRect& text, int32_t w, int32_t h,
                       bool for_text) {
  if (!icon.visible) return TRect{};
  int32_t y = 0;
  // A caller passing for_text always gets the client-based place. The offset is negated when the
  // icon is set to follow the text: top alignment with offset_y 4 gives y = c.Top - 4.
  if (!icon.align_y_by_text || for_text) {
    const int32_t o = icon.align_y_by_text ? -icon.offset_y : icon.offset_y;
    if (icon.align_y == taAlignTop) {
      y = c.Top + o;
    } else if (icon.align_y == taAlignBottom) {
      y = c.Bottom - h - o;
    } else {
      y = c.Top + Centre(c.Height(), h) + o;
    }
  } else if (icon.align_y == taAlignTop) {
    y = text.Top + icon.offset_y;
  } else if (icon.align_y == taAlignBottom) {
    y = text.Bottom - h - icon.offset_y;
  } else {
    y = text.Top + Centre(text.Height(), h) + icon.offset_y;
  }
  int32_t x = 0;
  if (!icon.align_by_text || for_text) {
    if (icon.align == taLeftJustify) {
      x = c.Left + icon.offset;
    } else if (icon.align == taRightJustify) {
      x = c.Right - w - icon.offset;
    } else {
      x = c.Left + Centre(c.Width(), w) + icon.offset;
    }
  } else if (icon.align == taLeftJustify) {
    // Left of a caption that is not left-aligned, the icon sits just before the text: text.Left
    // 40, offset 10, w 16 gives x = 14.
    x = icon.caption_alignment != taLeftJustify ? text.Left - icon.offset - w : c.Left + icon.offset;
  } else if (icon.align == taRightJustify) {
    x = icon.caption_alignment == taRightJustify ? c.Right - w - icon.offset : text.Right + icon.offset;
  } else {
    x = text.Left + Centre(text.Width(), w) + icon.offset;
  }
  return TRect{x, y, x + w, y + h};
}

TRect GetCheckBoxPlacement(const TCheckBoxLayout& b, const TRect& c, const TRect& t, int32_t w, int32_t h,
                           const TFontLines& f) {
  int32_t left = 0;
  if (b.align_x_by_text) {
    if (b.align_x == taLeftJustify) {
      left = t.Left - w - b.offset;
    } else if (b.align_x == taRightJustify) {
      left = t.Right + b.offset;
    } else {
      left = t.Left + Centre(t.Width(), w) + b.offset;
    }
  } else if (b.align_x == taLeftJustify) {
    left = c.Left + b.offset;
  } else if (b.align_x == taRightJustify) {
    left = c.Width() - w - b.offset;
  } else {
    left = Centre(c.Width(), w) + b.offset;
  }
  int32_t top = 0;
  if (b.align_y == taAlignTop) {
    if (!b.align_y_by_font) {
      top = t.Top + b.offset_y;
    } else if (b.align_y_by_font_line == tlTop) {
      top = t.Top + f.top_line + b.offset_y;
    } else if (b.align_y_by_font_line == tlCenter) {
      top = t.Top + Centre(f.height, h) + b.offset_y;
    } else {
      top = t.Top + f.height - f.base_line - h - b.offset_y;
    }
  } else if (b.align_y == taAlignBottom) {
    if (!b.align_y_by_font) {
      top = t.Bottom - h - b.offset_y;
    } else if (b.align_y_by_font_line == tlTop) {
      top = t.Bottom - f.height + f.top_line + b.offset_y;
    } else if (b.align_y_by_font_line == tlCenter) {
      top = t.Bottom - f.height + Centre(f.height, h) + b.offset_y;
    } else {
      top = t.Bottom - f.base_line - h - b.offset_y;
    }
  } else if (b.align_y_by_font) {
    top = t.Top + Centre(t.Height(), h) + b.offset_y;
  } else {
    top = c.Top + Centre(c.Height(), h) + b.offset_y;
  }
  return TRect{left, top, left + w, top + h};
}

std::pair<uint8_t, uint8_t> FadeAlphas(TAniEffect effect, uint8_t step) {
  // The second picture fades out as step rises. Only ibeDouble fades the first one in at the same
  // time: step 100 gives alphas (100, 155), otherwise (255, 155).
  const auto second = static_cast<uint8_t>(255 - step);
  return {effect == ibeDouble ? step : uint8_t{255}, second};
}

TFadeTick NextFadeStep(uint8_t step, bool pressed_under_mouse) {
  if (pressed_under_mouse) return {0, true};
  // Step 0 starts from 80, so the ticks run 90, 100, … 210; the next tick would reach 220, so it
  // returns step 0 and done.
  const int32_t next = (step == 0 ? 80 : step) + 10;
  if (next >= 220) return {0, true};
  return {static_cast<uint8_t>(next), false};
}

bool MaskSizeAllowed(int32_t width, int32_t height) {
  // Widening to 64 bits keeps the product from overflowing: 4096 x 4096 passes, 4097 x 4096 is
  // refused.
  return width > 0 && height > 0 && int64_t{width} * height <= kMaxMaskPixels;
}
