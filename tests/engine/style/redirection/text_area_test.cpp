// Where a text drawing may touch pixels: placement and widening.

#include "engine/style/redirection/text_area.h"

#include <gtest/gtest.h>

namespace {

using H = TTextHorizontal;
using V = TTextVertical;

// Each case lays a Width x Height block into the 100 x 40 bounds by its alignment, with any odd
// half rounded down. For example, centred and 31 wide gives a left edge of 10 + (100 - 31) / 2 =
// 44, and vertically centred and 13 tall gives a top of 20 + (40 - 13) / 2 = 33. A block 140 wide
// is centred at 10 + (100 - 140) / 2 = -10.
TEST(TextArea, FormattedTextIsPlacedByItsAlignment) {
  const TTextRect bounds{10, 20, 110, 60};  // 100 x 40
  struct TCase {
    H Horizontal;
    V Vertical;
    int32_t Width, Height;
    TTextRect Expected;
  } cases[] = {
      {H::Left, V::Top, 30, 13, {10, 20, 40, 33}},
      {H::Center, V::Top, 30, 13, {45, 20, 75, 33}},
      {H::Center, V::Center, 31, 13, {44, 33, 75, 46}},
      {H::Right, V::Bottom, 30, 13, {80, 47, 110, 60}},
      // Wider than the bounds: centred text reaches out on both sides.
      {H::Center, V::Top, 140, 13, {-10, 20, 130, 33}},
      {H::Right, V::Top, 140, 13, {-30, 20, 110, 33}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlaceFormattedText(bounds, c.Width, c.Height, c.Horizontal, c.Vertical), c.Expected)
        << int(c.Horizontal) << "," << int(c.Vertical) << " " << c.Width;
  }
}

TEST(TextArea, LineIsPlacedByItsReferencePoint) {
  // A line 40 x 16 with ascent 13 drawn at (100, 50).
  EXPECT_EQ(PlaceTextLine(100, 50, 40, 16, 13, TTextAnchorX::Left, TTextAnchorY::Top), (TTextRect{100, 50, 140, 66}));
  // A right anchor ends the line at x = 100, so it starts at 60. A baseline anchor puts the ascent
  // above y = 50, so the top is 50 - 13 = 37 and the bottom is 37 + 16 = 53.
  EXPECT_EQ(PlaceTextLine(100, 50, 40, 16, 13, TTextAnchorX::Right, TTextAnchorY::Baseline),
            (TTextRect{60, 37, 100, 53}));
  // A centre anchor starts the line at 100 - 40 / 2 = 80. A bottom anchor puts the whole height
  // above y = 50, so the top is 34.
  EXPECT_EQ(PlaceTextLine(100, 50, 40, 16, 13, TTextAnchorX::Center, TTextAnchorY::Bottom),
            (TTextRect{80, 34, 120, 50}));
}

TEST(TextArea, WidenedByCharacterWidthAndLeadingThenClipped) {
  const TTextRect text{100, 50, 140, 66};
  const TTextRect everything{-1000, -1000, 1000, 1000};
  // Average width 7: 3 + 5 across; leading 0 counts as 1: 6 down.
  EXPECT_EQ(WidenTextArea(text, 7, 0, everything), (TTextRect{92, 44, 148, 72}));
  // With width 12 and leading 3, the same text grows by 11 on each side across and by 8 on each
  // side down.
  EXPECT_EQ(WidenTextArea(text, 12, 3, everything), (TTextRect{89, 42, 151, 74}));
  // The clip cuts the widened left to 95, the right to 120 and the bottom to 70, while the top
  // stays at 44.
  EXPECT_EQ(WidenTextArea(text, 7, 0, {95, 0, 120, 70}), (TTextRect{95, 44, 120, 70}));
  // A clip lying wholly above and left of the text leaves nothing, so the result is empty rather
  // than inverted.
  EXPECT_TRUE(WidenTextArea(text, 7, 0, {0, 0, 50, 50}).Empty());
}

}  // namespace
