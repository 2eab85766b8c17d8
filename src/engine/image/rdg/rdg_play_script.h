#pragma once
// The animation script of an RDG picture name: "pattern<script>", where the
// script is a comma-separated list of items, read lower-cased:
//
//   N           one frame
//   A-B         frames A, A+1, ..., B (descending when B < A)
//   A-Br        the range and back again without its ends (A..B, B-1..A+1)
//   d=N         a duration of N ms for the frames that follow
//   duration=N  the same
//
// The play list made from it has three kinds of lines. A duration line is
// inserted at the start of each group of frames that a duration item (or
// the script's end) closes; its interval is the group's duration divided by
// its frame count, in which an "A-Br" range counts twice its length |B-A|+1
// (the frames it plays aside). A range that is the last item loops: a jump line sends the
// next step back to the line after the one before the range. A frame that is
// the last item ends the animation on it.
//
//   "1-3", duration 300:   d=300 (100 ms) | 1 | 2 | 3 | jump to 0
//   "1-3r", duration 300:  d=300 (50 ms) | 1 | 2 | 3 | 2 | jump to 0
//   "1,2,3":               d | 1 | 2 | 3            (stays on 3)

#include <cstdint>
#include <vector>

#include "rtl/ustring.h"

enum class TRdgPlayLineKind : uint8_t {
  Frame,     // shows frame number Value
  Jump,      // the next step goes to line Value + 1
  Duration,  // sets the duration to DurationMs and the timer interval to Value ms
};

struct TRdgPlayLine {
  TRdgPlayLineKind Kind = TRdgPlayLineKind::Frame;
  int32_t Value = 0;
  int32_t DurationMs = 0;  // Duration lines only

  bool operator==(const TRdgPlayLine&) const = default;
};

using TRdgPlayList = std::vector<TRdgPlayLine>;

// Scripts such as "0-2000000000r" would otherwise make lists of billions of
// lines: an item that would pass this many lines ends the script.
inline constexpr size_t kMaxRdgPlayLines = 65536;

// Parses `script` (any case) into a play list. `duration` is the duration in
// force before the script (-1: none); it is updated as the script's duration
// items are read, and at the end set to the duration of the first duration
// line inserted. With `duration_pinned` a duration item ends the script: the
// pinned value rules. Reading stops at the first item that is not one of the
// forms above, or at the cap; what was read until then is kept.
TRdgPlayList ParseRdgPlayScript(StringView script, int32_t& duration, bool duration_pinned);
