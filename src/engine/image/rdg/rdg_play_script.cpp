/*
 * Turns a picture name's animation script into a play list. The lower-cased script is split at
 * commas, each item is read by ReadItem, and its frames are appended. A duration item, or the
 * script's end, closes the current group, which inserts that group's duration line back at the
 * group's start. Reading stops at the first unreadable item, at the line cap, or after the last
 * item; a last range also gets a jump line. At the end `duration` is set to the first group's
 * duration.
 */
#include "engine/image/rdg/rdg_play_script.h"

#include <cstdlib>
#include <optional>

#include "rtl/numbers.h"
#include "rtl/textutils.h"

namespace {

// The kind starts as Unreadable, so each early return in ReadItem gives an item that ends the
// script.
struct TScriptItem {
  enum Kind { Frame, Range, Duration, Unreadable } kind = Unreadable;
  int32_t first = 0;
  int32_t last = 0;
  bool and_back = false;  // "r": the range and back again
  int32_t duration = 0;
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Reads the digits at `pos` as a non-negative 32-bit number.
std::optional<int32_t> ReadNumber(StringView text, size_t& pos) {
  const size_t start = pos;
  int64_t value = 0;
  while (pos < text.size() && IsDigit(text[pos])) {
    value = value * 10 + (text[pos] - u'0');
    // Checked after every digit, so `value` never passes INT32_MAX * 10 + 9 and the 64-bit sum
    // cannot overflow.
    if (value > INT32_MAX) return std::nullopt;
    ++pos;
  }
  // No digit at `pos` gives no number, so an item such as "-3" is unreadable.
  if (pos == start) return std::nullopt;
  return int32_t(value);
}

TScriptItem ReadItem(StringView text) {
  TScriptItem item;
  const size_t equals = text.find(u'=');
  if (equals != StringView::npos) {
    const String key = Trim(text.substr(0, equals));
    int32_t duration = 0;
    // Key and value are both trimmed, so "d = 300" reads as a duration. Any other key, or a value
    // that is not a number, leaves the item unreadable.
    if ((key == u"d" || key == u"duration") && TryStrToInt(Trim(text.substr(equals + 1)), duration)) {
      item.kind = TScriptItem::Duration;
      item.duration = duration;
    }
    return item;
  }
  size_t pos = 0;
  const auto first = ReadNumber(text, pos);
  if (!first) return item;
  item.first = item.last = *first;
  if (pos == text.size()) {
    item.kind = TScriptItem::Frame;
    return item;
  }
  // Anything other than a dash after the first number, as in "3x", leaves the item unreadable.
  if (text[pos] != u'-') return item;
  ++pos;
  const auto last = ReadNumber(text, pos);
  if (!last) return item;
  item.last = *last;
  if (pos < text.size() && text[pos] == u'r') {
    item.and_back = true;
    ++pos;
  }
  // Text left after the "r", as in "1-3rr", leaves the item unreadable.
  if (pos == text.size()) item.kind = TScriptItem::Range;
  return item;
}

// The frames of a range item in play order.
uint64_t RangeLength(const TScriptItem& item) {
  // The span is taken in 64 bits, so "0-2147483647" does not overflow. Example: "1-3r" has span 2,
  // giving 3 + 1 = 4 lines (1, 2, 3, 2); "3-3r" has span 0, giving 1 line.
  const uint64_t span = uint64_t(std::llabs(int64_t(item.last) - item.first));
  return span + 1 + (item.and_back && span > 0 ? span - 1 : 0);
}

// What a range adds to its group's frame count, which divides the group's
// duration: stored skins are timed by a count that takes an "r" range's
// length twice, whatever frames it plays.
uint64_t CountedFrames(const TScriptItem& item) {
  // Example: "1-3r" counts 2 * 3 = 6, so 300 ms gives 50 ms per frame.
  const uint64_t length = uint64_t(std::llabs(int64_t(item.last) - item.first)) + 1;
  return item.and_back ? 2 * length : length;
}

void AddRange(TRdgPlayList& lines, const TScriptItem& item) {
  const int32_t step = item.last >= item.first ? 1 : -1;
  // `n` is 64-bit and the loop breaks on equality, so a range ending at INT32_MAX stops without
  // overflowing.
  for (int64_t n = item.first;; n += step) {
    lines.push_back({TRdgPlayLineKind::Frame, int32_t(n), 0});
    if (n == item.last) break;
  }
  if (!item.and_back || item.first == item.last) return;
  // The walk back stops before `first`. "1-3r" adds 2; "1-2r" starts at 1 and adds nothing.
  for (int64_t n = int64_t(item.last) - step; n != item.first; n -= step) {
    lines.push_back({TRdgPlayLineKind::Frame, int32_t(n), 0});
  }
}

}  // namespace

TRdgPlayList ParseRdgPlayScript(StringView script, int32_t& duration, bool duration_pinned) {
  const String lowered = LowerCase(script);
  TRdgPlayList lines;
  size_t group_start = 0;
  uint64_t group_frames = 0;
  std::optional<int32_t> first_group_duration;

  // Closes the current group: its duration line goes in front of its frames.
  auto close_group = [&] {
    // A group of 0 or 1 counted frames gets no duration line. The interval is truncated: 300 ms
    // over 3 frames gives 100.
    if (group_frames > 1) {
      const int32_t interval = int32_t(duration / int64_t(group_frames));
      lines.insert(lines.begin() + std::ptrdiff_t(group_start), {TRdgPlayLineKind::Duration, interval, duration});
      if (!first_group_duration) first_group_duration = duration;
    }
    // The next group starts after every line so far, including the duration line just inserted.
    group_start = lines.size();
    group_frames = 0;
  };

  size_t item_start = 0;
  // `<=` reads the empty item after a final comma, or an empty script, as unreadable, which ends
  // reading.
  while (item_start <= lowered.size()) {
    const size_t comma = lowered.find(u',', item_start);
    const bool last_item = comma == String::npos;
    const size_t item_end = last_item ? lowered.size() : comma;
    const TScriptItem item = ReadItem(Trim(StringView(lowered).substr(item_start, item_end - item_start)));
    item_start = item_end + 1;

    if (item.kind == TScriptItem::Unreadable) break;
    if (item.kind == TScriptItem::Duration) {
      if (duration_pinned) break;
      // The group before the item is closed with the old duration before the new one takes force.
      close_group();
      duration = item.duration;
      // A duration as the last item closes no frames. The final close_group then finds an empty
      // group.
      if (last_item) break;
      continue;
    }
    const uint64_t length = item.kind == TScriptItem::Range ? RangeLength(item) : 1;
    // Room for the frames and the duration and jump lines that may follow.
    if (lines.size() + length + 2 > kMaxRdgPlayLines) break;
    // Taken before the group's duration line is inserted.
    const int32_t line_before = lines.empty() ? 0 : int32_t(lines.size()) - 1;
    if (item.kind == TScriptItem::Range) AddRange(lines, item);
    else lines.push_back({TRdgPlayLineKind::Frame, item.first, 0});
    // An "r" range counts double here, while it has fewer play lines (see RangeLength).
    group_frames += item.kind == TScriptItem::Range ? CountedFrames(item) : 1;
    if (last_item) {
      // Only a last range gets a jump; a last single frame has none, so playing stops on it.
      if (item.kind == TScriptItem::Range) lines.push_back({TRdgPlayLineKind::Jump, line_before, 0});
      break;
    }
  }
  close_group();
  // When no group had more than one counted frame, `duration` keeps the last value read, or the
  // one passed in.
  if (first_group_duration) duration = *first_group_duration;
  return lines;
}
