#include "engine/button/caption_layout.h"

#include <algorithm>
#include <vector>

using namespace caption_flags;

namespace {

// (outer - inner) div 2, truncating toward zero.
int32_t Centre(int32_t outer, int32_t inner) { return (outer - inner) / 2; }

void MoveTopTo(TRect& r, int32_t top) {
  r.Bottom += top - r.Top;
  r.Top = top;
}
void MoveBottomTo(TRect& r, int32_t bottom) {
  r.Top += bottom - r.Bottom;
  r.Bottom = bottom;
}
void MoveLeftTo(TRect& r, int32_t left) {
  r.Right += left - r.Left;
  r.Left = left;
}
void MoveRightTo(TRect& r, int32_t right) {
  r.Left += right - r.Right;
  r.Right = right;
}
void MoveDown(TRect& r, int32_t dy) {
  r.Top += dy;
  r.Bottom += dy;
}

// The text up to its first NUL (what the platform shortened in place).
StringView UpToNul(const String& text) {
  const size_t end = text.find(u'\0');
  return StringView(text).substr(0, end == String::npos ? text.size() : end);
}

void AlignVertically(TRect& r, const TRect& area, TVerticalAlignment align_y) {
  if (align_y == taAlignBottom) {
    MoveBottomTo(r, area.Bottom);
  } else if (align_y == taVerticalCenter) {
    MoveTopTo(r, area.Top + Centre(area.Height(), r.Height()));
  }
}

// The first character of `text` (both halves of a surrogate pair).
StringView FirstCharacter(StringView text) {
  const bool pair = text.size() >= 2 && text[0] >= 0xD800 && text[0] <= 0xDBFF;
  return text.substr(0, pair ? 2 : 1);
}

// The limits the caption is kept in and how the fitting loop walks.
struct TLimits {
  int32_t lmin, rmax, tmin, bmax, dy;
};

// The fitting loop's state: the draw box T (width of the area), the text's
// aligned extent S and whether S hit a horizontal limit.
struct TFit {
  TRect t, s;
  bool clipped_l = false, clipped_r = false;
};

class TCaptionLayout {
 public:
  TCaptionLayout(TCaptionTextDevice& device, const TCaptionSettings& s, StringView caption, const TRect& client)
      : device_(device), s_(s), caption_(caption), client_(client), lh_(device) {}

  TCaptionResult Run(const TRect& icon_rect);

 private:
  void AlignInArea(TRect& t) const;
  void ClampHorizontally(TFit& fit, int32_t lines, uint32_t flags);
  void ClampVertically(TRect& t) const;
  // The rows for `lines` lines placed by the vertical alignment.
  void PlaceLines(TRect& t, int32_t height) const;
  void ClampPlacedLines(TRect& t) const;
  void FinishFit(TRect& t, int32_t lines);
  int32_t LinesBetweenLimits(const TRect& r) {
    return std::max((std::min(r.Bottom, lim_.bmax) - std::max(r.Top, lim_.tmin)) / lh_.Get(), 1);
  }

  TCaptionTextDevice& device_;
  const TCaptionSettings& s_;
  StringView caption_;
  TRect client_;
  TRect area_;  // the box the caption step works in (A)
  TLimits lim_{};
  TLineHeight lh_;
};

void TCaptionLayout::AlignInArea(TRect& t) const {
  AlignVertically(t, area_, s_.align_y);
  if (s_.alignment == taRightJustify) {
    MoveRightTo(t, area_.Right);
  } else if (s_.alignment == taCenter) {
    MoveLeftTo(t, area_.Left + Centre(area_.Width(), t.Width()));
  }
}

void TCaptionLayout::ClampHorizontally(TFit& fit, int32_t lines, uint32_t flags) {
  fit.clipped_l = fit.clipped_r = false;
  // A narrower wrapped text may take more lines: measure it again.
  auto remeasure = [&] {
    TRect m{fit.s.Left, area_.Top, fit.s.Right, area_.Bottom};
    DrawTextLimited(device_, lines, lh_, flags, caption_, m);
    fit.s.Right = m.Right;
    AlignVertically(m, area_, s_.align_y);
    fit.t.Top = m.Top;
    fit.t.Bottom = m.Bottom;
  };
  if (fit.s.Right > lim_.rmax) {
    fit.clipped_r = true;
    MoveRightTo(fit.s, lim_.rmax);
    if (fit.s.Left < lim_.lmin) {
      fit.clipped_l = true;
      fit.s.Left = lim_.lmin;
      if (s_.word_wrap) remeasure();
    }
  }
  if (fit.s.Left < lim_.lmin) {
    fit.clipped_l = true;
    MoveLeftTo(fit.s, lim_.lmin);
    if (fit.s.Right > lim_.rmax) {
      fit.clipped_r = true;
      fit.s.Right = lim_.rmax;
      if (s_.word_wrap) remeasure();
    }
  }
}

void TCaptionLayout::ClampVertically(TRect& t) const {
  const bool wrap = s_.word_wrap;
  const bool may_shorten = s_.ellipsis_by_height || !wrap;
  if (s_.align_y == taAlignBottom) {
    if (t.Bottom > lim_.bmax) {
      MoveBottomTo(t, lim_.bmax);
      if (!wrap && t.Top < lim_.tmin) t.Top = lim_.tmin;
    }
    if (may_shorten && t.Top < lim_.tmin) {
      MoveTopTo(t, lim_.tmin);
      if (!wrap && t.Bottom > lim_.bmax) t.Bottom = lim_.bmax;
    }
  } else if (t.Top < lim_.tmin) {
    MoveTopTo(t, lim_.tmin);
    if (!wrap && t.Bottom > lim_.bmax) t.Bottom = lim_.bmax;
  } else if (may_shorten && t.Bottom > lim_.bmax && s_.align_y != taAlignTop) {
    MoveBottomTo(t, lim_.bmax);
    if (!wrap && t.Top < lim_.tmin) t.Top = lim_.tmin;
  }
}

// Top alignment starts at the area's top each time, so that the offset is
// added once however often the rows are placed.
void TCaptionLayout::PlaceLines(TRect& t, int32_t height) const {
  if (s_.align_y == taAlignBottom) {
    t.Top = area_.Bottom - height;
  } else if (s_.align_y == taVerticalCenter) {
    t.Top = area_.Top + Centre(area_.Height(), height);
  } else {
    t.Top = area_.Top;
  }
  t.Bottom = t.Top + height;
  MoveDown(t, lim_.dy);
}

void TCaptionLayout::ClampPlacedLines(TRect& t) const {
  if (s_.align_y == taAlignBottom) {
    if (t.Bottom > lim_.bmax) {
      MoveBottomTo(t, lim_.bmax);
    } else if (t.Top < lim_.tmin) {
      MoveTopTo(t, lim_.tmin);
    }
  } else if (t.Top < lim_.tmin) {
    MoveTopTo(t, lim_.tmin);
  } else if (t.Bottom > lim_.bmax && s_.align_y != taAlignTop) {
    MoveBottomTo(t, lim_.bmax);
  }
}

// The line count is settled: the rows of that many lines, fewer when they
// still leave the limits, kept inside the limits.
void TCaptionLayout::FinishFit(TRect& t, int32_t lines) {
  const int32_t lh = lh_.Get();
  int32_t height = lines * lh;
  PlaceLines(t, height);
  ClampPlacedLines(t);
  if (height > lh && (t.Bottom > lim_.bmax || t.Top < lim_.tmin)) {
    height = LinesBetweenLimits(t) * lh;
    PlaceLines(t, height);
  }
  if (s_.align_y == taAlignBottom && t.Bottom > lim_.bmax) {
    t.Bottom = lim_.bmax;
    t.Top = lim_.bmax - height;
  }
  if (t.Top < lim_.tmin) {
    t.Top = lim_.tmin;
    t.Bottom = lim_.tmin + height;
  }
}

TCaptionResult TCaptionLayout::Run(const TRect& icon_rect) {
  const TRect& c = client_;
  area_ = c;
  TCalcTextRect calc = CalcTextRect(device_, s_, caption_, area_, false, lh_, icon_rect);
  uint32_t flags = calc.flags;
  int32_t lines = s_.max_lines;
  const TRect& a = area_;

  lim_.lmin = std::max(c.Left + s_.left_margin, a.Left);
  lim_.rmax = std::min(c.Right - s_.right_margin, a.Right);
  lim_.tmin = c.Top + s_.top_margin;
  lim_.tmin = s_.top_margin >= 0 ? std::max(lim_.tmin, a.Top) : std::min(lim_.tmin, a.Top);
  lim_.bmax = c.Bottom - s_.bottom_margin;
  lim_.bmax = s_.bottom_margin >= 0 ? std::min(lim_.bmax, a.Bottom) : std::max(lim_.bmax, a.Bottom);
  lim_.dy = s_.align_y == taAlignBottom ? -s_.top_offset : s_.top_offset;

  TFit fit;
  fit.t = calc.text_rect;
  // Line counts already tried: a count that comes round again ends the loop
  // (a text whose height swings between two counts would never settle).
  std::vector<int32_t> tried{lines};
  for (;;) {
    AlignInArea(fit.t);
    fit.s = fit.t;
    fit.t.Left = a.Left;
    fit.t.Right = a.Right;
    ClampHorizontally(fit, lines, flags);
    MoveDown(fit.t, lim_.dy);
    ClampVertically(fit.t);
    fit.s.Top = fit.t.Top;
    fit.s.Bottom = fit.t.Bottom;
    flags &= ~kNoClip;
    if (!(s_.word_wrap && s_.ellipsis_by_height)) break;

    String full(caption_);
    TRect off = fit.s;
    MoveDown(off, kOffDeviceOffset);
    const int32_t full_height = device_.DrawText(full, off, flags | kEndEllipsis);
    TRect m = fit.t;
    m.Bottom = m.Top + full_height;
    if (m.Bottom <= lim_.bmax && m.Top >= lim_.tmin) break;

    const int32_t fitting = LinesBetweenLimits(m);
    MoveTopTo(fit.t, a.Top);
    if (std::find(tried.begin(), tried.end(), fitting) == tried.end()) {
      tried.push_back(fitting);
      lines = fitting;
      DrawTextLimited(device_, lines, lh_, flags | kNoClip, caption_, fit.t);
      continue;
    }
    FinishFit(fit.t, fitting);
    break;
  }

  TCaptionResult result;
  const TRect& t = fit.t;
  bool& clipped_l = fit.clipped_l;
  bool& clipped_r = fit.clipped_r;
  flags |= s_.wrap_align == taRightJustify ? kRight : s_.wrap_align == taCenter ? kCenter : 0;
  TRect b = t;
  const TRect box = b;
  TRect s = fit.s;
  s.Top = t.Top;
  s.Bottom = t.Bottom;
  String shown(caption_);

  // Shortened by height: the whole wrapped caption, in the width it was
  // wrapped for, is taller than the lines it was given. (What the platform
  // writes back with DT_MODIFYSTRING on several lines varies: one platform
  // returns only the last line, and ends even a last line that fits in an
  // ellipsis; so it only supplies the shortened text.)
  bool found = false;
  if (s_.word_wrap && s_.ellipsis_by_height && !caption_.empty()) {
    TRect full{b.Left, s.Top, b.Right, s.Top};
    String copy(caption_);
    found = device_.DrawText(copy, full, flags | kCalcRect) > s.Height();
  }
  if (found) {
    shown.append(kEllipsisRoom, u'\0');
    TRect off{b.Left, s.Top, b.Right, s.Bottom};
    MoveDown(off, kOffDeviceOffset);
    device_.DrawText(shown, off, flags | kEndEllipsis | kModifyString);
    shown = UpToNul(shown).empty() ? String(caption_) : String(UpToNul(shown));
  }

  TRect m = s;
  {
    const uint32_t measure_flags = s_.wrap_align == taRightJustify ? flags & ~kRight : flags;
    String copy(shown);
    device_.DrawText(copy, m, measure_flags | kEndEllipsis | kCalcRect);
  }

  auto keep_in_limits = [&] {
    if (m.Right > lim_.rmax) {
      clipped_r = true;
      MoveRightTo(m, lim_.rmax);
    }
    if (m.Left < lim_.lmin) {
      clipped_l = true;
      MoveLeftTo(m, lim_.lmin);
    }
  };
  auto narrow_box = [&] {
    if (clipped_r || found) b.Right = m.Right;
    if (clipped_l || found) b.Left = m.Left;
  };
  if (s_.alignment == taLeftJustify) {
    narrow_box();
  } else if (s_.alignment == taRightJustify) {
    MoveRightTo(m, b.Right);
    keep_in_limits();
    narrow_box();
    if (s_.wrap_align != taRightJustify) b.Left = m.Left;
  } else {
    MoveLeftTo(m, b.Left + Centre(b.Width(), m.Width()));
    keep_in_limits();
    narrow_box();
    if (!found) {
      if (s_.wrap_align == taLeftJustify) {
        b.Left = m.Left;
      } else if (s_.wrap_align == taRightJustify) {
        b.Right = m.Right;
      } else if (clipped_l || clipped_r) {
        b.Left = m.Left;
        b.Right = m.Right;
      }
    }
  }
  if (s_.alignment == taLeftJustify && s_.wrap_align != taLeftJustify) {
    b.Right = m.Right;
  } else if (s_.wrap_align == taCenter && s_.alignment != taLeftJustify && !clipped_l && !clipped_r && !found) {
    MoveLeftTo(m, b.Left + Centre(b.Width(), m.Width()));
  }

  TRect d = b;
  uint32_t draw_flags = flags | kEndEllipsis | (found ? 0 : kNoClip);
  // A partly fitting last line must not show below the bottom margin.
  const bool clip_below = !s_.ellipsis_by_height && s_.word_wrap && d.Bottom > lim_.bmax;
  if (clip_below) device_.ExcludeClip(TRect{c.Left, lim_.bmax - 1, c.Right, c.Bottom});

  TRect single_line = box;
  {
    String copy(caption_);
    device_.DrawText(copy, single_line, (flags & ~kWordBreak) | kCalcRect | kNoClip);
  }

  int32_t drawn_height = 0;
  // An empty caption has no first letter to probe and nothing to hide.
  if (s_.auto_hide && !caption_.empty()) {
    String probe(FirstCharacter(caption_));
    probe += u"...";
    result.hidden = device_.TextWidth(probe) > m.Width() || m.Right > lim_.rmax;
    if (result.hidden) m.Right = m.Left;
  }
  // The draw box stays between the margins on both sides (text aligned in
  // a box that crossed one would land partly in the margin); a centred text
  // keeps the place measured for it.
  if (d.Right > lim_.rmax || d.Left < lim_.lmin) {
    d.Left = std::max(d.Left, lim_.lmin);
    d.Right = std::min(d.Right, lim_.rmax);
    if (s_.wrap_align == taCenter && m.Width() > 0) {
      d.Left = std::max(m.Left, lim_.lmin);
      d.Right = std::min(m.Right, lim_.rmax);
    }
    draw_flags &= ~kNoClip;
  }
  // Text wider than its box (an ellipsis alone in a very narrow button) is
  // cut at the box.
  if (m.Width() > d.Width()) draw_flags &= ~kNoClip;
  if (m.Right > lim_.rmax) m.Right = lim_.rmax;
  if (!result.hidden) {
    String copy(caption_);
    drawn_height = device_.DrawText(copy, d, draw_flags);
  }
  if (clip_below) device_.RestoreClip();

  m.Bottom = m.Top + drawn_height;
  result.draw_lines = drawn_height / lh_.Get();
  result.ellipsis = found || (!s_.word_wrap && single_line.Width() > s.Width());
  result.word_break = single_line.Height() < b.Height();
  result.text_rect = m;
  return result;
}

}  // namespace

int32_t TLineHeight::Get() {
  if (value_ == 0) value_ = std::max(device_.MeasureLineHeight(), 1);
  return value_;
}

int32_t DrawTextLimited(TCaptionTextDevice& device, int32_t max_lines, TLineHeight& lh, uint32_t flags,
                        StringView text, TRect& rect) {
  const int32_t right = rect.Right;
  String measured(text);
  int32_t height = device.DrawText(measured, rect, flags | kCalcRect);
  if (max_lines <= 0) return height;
  const int32_t limit = lh.Get() * max_lines;
  if (limit >= rect.Height()) return height;
  rect.Bottom = rect.Top + limit;
  String shortened(text);
  shortened.append(kEllipsisRoom, u'\0');
  MoveDown(rect, kOffDeviceOffset);
  rect.Right = right;
  // Drawn outside the device area only so that the platform shortens the
  // text to what fits the lines.
  height = device.DrawText(shortened, rect, (flags | kModifyString | kEndEllipsis) & ~(kNoClip | kCalcRect));
  String fitted(UpToNul(shortened));
  device.DrawText(fitted, rect, flags | kCalcRect);
  MoveDown(rect, -kOffDeviceOffset);
  rect.Bottom = rect.Top + height;
  return height;
}

TCalcTextRect CalcTextRect(TCaptionTextDevice& device, const TCaptionSettings& s, StringView caption, TRect& box,
                           bool layout_mode, TLineHeight& lh, const TRect& icon_rect) {
  TCalcTextRect out;
  out.flags = s.show_accel_char ? 0 : kNoPrefix;
  if (s.text_shadow) out.flags |= kTextShadow;
  const int32_t l0 = box.Left;
  const int32_t r0 = box.Right;
  if (s.alignment == taLeftJustify) {
    box.Left += s.text_offset;
  } else if (s.alignment == taRightJustify) {
    box.Right -= s.text_offset;
  }
  if (layout_mode) {
    box.Left = std::max(l0 + s.left_margin, box.Left);
    box.Right = std::min(r0 - s.right_margin, box.Right);
    // An icon placed by the text on the opposite edge with a negative offset
    // needs that room too.
    auto icon_room = [&](TVerticalAlignment icon_side) {
      return s.icon_visible && s.icon_align_y == icon_side && s.icon_align_y_by_text && s.icon_offset_y < 0
                 ? -s.icon_offset_y
                 : 0;
    };
    const int32_t top = box.Top;
    if (s.align_y == taAlignTop) {
      box.Top = std::max(s.bottom_margin, icon_room(taAlignBottom)) +
                std::max({top + s.top_offset, top + s.top_margin, top});
    } else if (s.align_y == taAlignBottom) {
      box.Top = std::max(s.top_margin, icon_room(taAlignTop)) +
                std::max({top + s.top_offset, top + s.bottom_margin, top});
    } else {
      box.Top = std::max(top + s.top_margin, top) + s.bottom_margin;
    }
  }
  out.flags |= s.word_wrap ? kWordBreak | kEditControl | kNoClip : kSingleLine | kNoClip;
  if (icon_rect.Width() != 0) {
    if (s.icon_align == taLeftJustify) {
      box.Left = std::max(icon_rect.Right + (s.alignment == taLeftJustify ? s.text_offset : 0), box.Left);
    } else if (s.icon_align == taRightJustify) {
      box.Right = std::min(icon_rect.Left - (s.alignment == taRightJustify ? s.text_offset : 0), box.Right);
    }
  }
  out.text_rect = box;
  DrawTextLimited(device, s.max_lines, lh, out.flags, caption, out.text_rect);
  return out;
}

TCaptionResult LayOutCaption(TCaptionTextDevice& device, const TCaptionSettings& s, StringView caption,
                             const TRect& client, const TRect& icon_rect) {
  return TCaptionLayout(device, s, caption, client).Run(icon_rect);
}
