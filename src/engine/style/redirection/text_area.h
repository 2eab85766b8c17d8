#pragma once
// Where a text drawing may touch pixels: the rectangle the text occupies,
// found from its measured size and its alignment, widened by a margin for
// overhangs, antialiasing and shadows and clipped to what the device lets
// drawing reach. Portable: the Windows side maps its flags onto these.

#include <cstdint>

struct TTextRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;

  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  bool Empty() const { return Right <= Left || Bottom <= Top; }
  bool operator==(const TTextRect&) const = default;
};

// Common part of two rectangles (empty, with Right <= Left or Bottom <= Top,
// when they do not meet).
TTextRect Intersect(const TTextRect& a, const TTextRect& b);

enum class TTextHorizontal : uint8_t { Left, Center, Right };
enum class TTextVertical : uint8_t { Top, Center, Bottom };

// Formatted text of the measured size placed in `bounds`: left, centred
// (the odd pixel to the right) or right; top, centred or at the bottom. Text
// larger than the bounds reaches out of them on the side the alignment
// leaves open (both sides when centred).
TTextRect PlaceFormattedText(const TTextRect& bounds, int32_t width, int32_t height, TTextHorizontal horizontal,
                             TTextVertical vertical);

// The reference point of a line of text drawn at a point: its left edge,
// centre or right edge across; its top, baseline or bottom down.
enum class TTextAnchorX : uint8_t { Left, Center, Right };
enum class TTextAnchorY : uint8_t { Top, Baseline, Bottom };

// The box of one line of `width` x `height` (ascent `ascent`) drawn with its
// reference point at (x, y).
TTextRect PlaceTextLine(int32_t x, int32_t y, int32_t width, int32_t height, int32_t ascent, TTextAnchorX anchor_x,
                        TTextAnchorY anchor_y);

// The text box widened by half the font's average character width + 5
// pixels on the left and right and by its external leading (at least 1) + 5
// pixels above and below, then clipped to `clip`.
TTextRect WidenTextArea(const TTextRect& text, int32_t average_char_width, int32_t external_leading,
                        const TTextRect& clip);
