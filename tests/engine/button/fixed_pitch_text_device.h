/*
 * Fakes the platform text device for the caption tests, measuring every character as kCharWidth
 * and every line as kLineHeight. DrawText cuts the text at its first NUL, splits it into lines and
 * applies end ellipses. It then either measures and returns, or shortens the caller's buffer in
 * place and records the lines that land in the device area. TextWidth logs each string it is asked
 * to measure. Bands set by ExcludeClip cut the bottoms of recorded lines until RestoreClip clears
 * them. The call counter turns a layout that never ends into an exception.
 */
#pragma once
// A text device with fixed-pitch characters (kCharWidth by kLineHeight),
// doing what the platform's DrawTextW does with the flags the caption
// layout uses: single lines, word breaks at spaces (long words split),
// end ellipses that fit the width (and, wrapped, the lines that fit the
// height), shortening in place, measuring. It records the text it drew
// inside the device area.

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "engine/button/caption_layout.h"

class TFixedPitchTextDevice : public TCaptionTextDevice {
 public:
  static constexpr int32_t kCharWidth = 6;
  static constexpr int32_t kLineHeight = 10;

  struct TDrawnLine {
    String text;
    TRect rect;  // where the line's characters are
  };
  std::vector<TDrawnLine> drawn;  // visible draws of the last DrawText that drew
  std::vector<String> width_probes;
  int32_t draw_text_calls = 0;
  // A stand-in for a hung layout: more calls than any layout makes.
  int32_t call_limit = 10000;

  int32_t DrawText(String& text, TRect& rect, uint32_t flags) override {
    using namespace caption_flags;
    if (++draw_text_calls > call_limit) throw std::runtime_error("the layout does not end");
    // Text shortened in place is NUL-padded to its old length, so only what comes before the first
    // NUL is laid out.
    const size_t nul = text.find(u'\0');
    const String source = text.substr(0, nul == String::npos ? text.size() : nul);
    // A rectangle with negative width is treated as 0 wide, which still allows one character per
    // line.
    const int32_t width = std::max(rect.Width(), 0);
    std::vector<TLine> lines = Lines(source, flags, width);
    if (flags & kEndEllipsis) Ellipsize(source, lines, flags, width, rect.Height());
    const int32_t height = static_cast<int32_t>(lines.size()) * kLineHeight;
    // Measuring sets Right to the widest line and Bottom to all the lines' height, and records
    // nothing.
    if (flags & kCalcRect) {
      int32_t widest = 0;
      for (const TLine& l : lines) widest = std::max(widest, Width(l.text));
      rect.Right = rect.Left + widest;
      rect.Bottom = rect.Top + height;
      return height;
    }
    // Writes back the source up to the last kept line, followed by that line as shortened. The
    // result never goes past the caller's string length, and the rest is NUL-filled, so the
    // string's size stays the same.
    if ((flags & kModifyString) && (flags & kEndEllipsis) && !lines.empty()) {
      String shown = source.substr(0, lines.back().start) + lines.back().text;
      shown.resize(std::min(shown.size(), text.size()));
      std::fill(text.begin(), text.end(), u'\0');
      std::copy(shown.begin(), shown.end(), text.begin());
    }
    // A draw is recorded only when its top is less than half of kOffDeviceOffset. Draws placed
    // further out count as outside the device area.
    if (rect.Top < kOffDeviceOffset / 2) Record(lines, rect, flags);
    return height;
  }

  int32_t TextWidth(StringView text) override {
    width_probes.emplace_back(text);
    return Width(text);
  }
  int32_t MeasureLineHeight() override { return kLineHeight; }
  void ExcludeClip(const TRect& band) override { excluded_.push_back(band); }
  void RestoreClip() override { excluded_.clear(); }

  static int32_t Width(StringView text) { return static_cast<int32_t>(text.size()) * kCharWidth; }

 private:
  struct TLine {
    String text;
    size_t start;  // where it starts in the source
  };

  // Without kWordBreak, or with kSingleLine, the whole source is one line. Otherwise a line ends
  // at the last space at or before pos + fit, a longer word is split at fit characters, and spaces
  // after a break are skipped. For example, "alpha1 bravo2" at width 60 has fit 10; rfind from 10
  // finds the space at 6, giving "alpha1", and "bravo2" then fits whole.
  static std::vector<TLine> Lines(const String& source, uint32_t flags, int32_t width) {
    using namespace caption_flags;
    std::vector<TLine> lines;
    if (source.empty()) return lines;
    if (!(flags & kWordBreak) || (flags & kSingleLine)) return {{source, 0}};
    const size_t fit = static_cast<size_t>(std::max(width / kCharWidth, 1));
    size_t pos = 0;
    while (pos < source.size()) {
      if (source.size() - pos <= fit) {
        lines.push_back({source.substr(pos), pos});
        break;
      }
      const size_t space = source.rfind(u' ', pos + fit);
      if (space != String::npos && space > pos) {
        lines.push_back({source.substr(pos, space - pos), pos});
        pos = space;
      } else {
        lines.push_back({source.substr(pos, fit), pos});
        pos += fit;
      }
      while (pos < source.size() && source[pos] == u' ') ++pos;
    }
    return lines;
  }

  // Each shortening drops characters from the end until the text plus "..." fits. In a width under
  // 18 pixels it ends as "..." alone.
  static void Ellipsize(const String& source, std::vector<TLine>& lines, uint32_t flags, int32_t width,
                        int32_t height) {
    using namespace caption_flags;
    auto shorten = [&](TLine& line) {
      while (!line.text.empty() && Width(line.text + u"...") > width) line.text.pop_back();
      line.text += u"...";
    };
    if ((flags & kWordBreak) && !(flags & kSingleLine)) {
      // Wrapped, only the lines that fit the height are kept, at least one. The last kept line
      // takes all the rest of the source before shortening, so "bravo2" becomes "bravo2 ..." at 60
      // pixels. Unwrapped, each too-wide line is shortened on its own.
      const size_t fits = static_cast<size_t>(std::max(height / kLineHeight, 1));
      if (lines.size() > fits) {
        lines.resize(fits);
        lines.back().text = source.substr(lines.back().start);
        shorten(lines.back());
      }
      return;
    }
    for (TLine& line : lines)
      if (Width(line.text) > width) shorten(line);
  }

  // Each recorded draw replaces the previous one. Lines are stacked from the rectangle's top,
  // kLineHeight apart, and aligned by kRight or kCenter. Without kNoClip they are clipped to the
  // rectangle. A line left empty by clipping is dropped.
  void Record(const std::vector<TLine>& lines, const TRect& rect, uint32_t flags) {
    using namespace caption_flags;
    drawn.clear();
    int32_t y = rect.Top;
    for (const TLine& line : lines) {
      const int32_t w = Width(line.text);
      int32_t x = rect.Left;
      if (flags & kRight) x = rect.Right - w;
      if (flags & kCenter) x = rect.Left + (rect.Width() - w) / 2;
      TRect r{x, y, x + w, y + kLineHeight};
      if (!(flags & kNoClip)) {
        r.Left = std::max(r.Left, rect.Left);
        r.Right = std::min(r.Right, rect.Right);
        r.Bottom = std::min(r.Bottom, rect.Bottom);
      }
      // An excluded band cuts a line's bottom at the band's top, but never above the line's own
      // top.
      for (const TRect& band : excluded_) r.Bottom = std::min(r.Bottom, std::max(band.Top, r.Top));
      if (!r.IsEmpty()) drawn.push_back({line.text, r});
      y += kLineHeight;
    }
  }

  std::vector<TRect> excluded_;
};
