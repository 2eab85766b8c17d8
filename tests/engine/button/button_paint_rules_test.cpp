/*
 * Checks the button's paint rules through table-driven cases. The rules covered are which
 * background picture a state shows, which font colour replaces the caption's own, where the icon
 * and the check box go inside the client, how the hover fade steps and blends its two pictures,
 * and which hit-mask sizes pass. Each row carries a name that gtest prints with a failing
 * expectation. Rectangles are compared as strings so that a failure shows all four coordinates. No
 * case shares state with another: each builds its inputs from scratch.
 */
#include "engine/button/button_paint_rules.h"

#include <gtest/gtest.h>

namespace {

// Formats a rectangle as "(Left,Top,Right,Bottom)". Comparing these strings instead of the
// rectangles makes a failed EXPECT_EQ print readable coordinates.
std::string Describe(const TRect& r) {
  return "(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
         std::to_string(r.Bottom) + ")";
}

TEST(ButtonPaintRules, BackgroundByState) {
  using B = TBackground;
  // The inputs are filled positionally, so a short initialiser leaves the trailing flags at their
  // defaults. A state whose own picture is missing falls back, as the "without" rows show: down
  // falls back to over, and selected, disabled and expanded fall back to normal. A press with the
  // mouse gone also shows normal.
  struct {
    const char* name;
    TBackgroundInputs in;
    TBackground expected;
  } const cases[] = {
      {"pressed under the mouse", {ibsDown, true, true, false, true, true, true, true, true}, B::kDown},
      {"pressed without a down picture shows over", {ibsDown, true, true, false, false, true}, B::kOver},
      {"pressed, mouse gone", {ibsDown, false, true, false, true, true}, B::kNormal},
      {"hovered", {ibsNormal, true, true, false, false, true}, B::kOver},
      {"selected never shows over", {ibsSelected, true, true, false, false, true, false, true}, B::kSelected},
      {"selected without its picture", {ibsSelected, true, true, false, false, true}, B::kNormal},
      {"disabled", {ibsDisabled, true, false, false, false, true, true}, B::kDisabled},
      {"disabled without its picture", {ibsDisabled, true, false, false, false, true}, B::kNormal},
      {"expanded", {ibsNormal, false, true, true, false, false, false, false, true}, B::kExpand},
      {"expanded without its picture", {ibsNormal, false, true, true}, B::kNormal},
  };
  for (const auto& c : cases) EXPECT_EQ(ChooseBackground(c.in), c.expected) << c.name;
}

TEST(ButtonPaintRules, FontColourByState) {
  TFontStateColors set;
  set.hover = clRed;
  set.down = clGreen;
  set.selected = clBlue;
  set.checked = clYellow;
  set.disabled = clGray;
  const TFontStateColors unset;  // only the disabled colour has a default
  // A std::nullopt result means the rules pick no colour. In the normal state hover outranks
  // checked: hovered and checked gives the hover red. The last row builds the colours positionally
  // with only the selected one unset, so a checked, selected button falls back to the checked
  // yellow.
  struct {
    const char* name;
    TButtonState state;
    bool hover, checked;
    const TFontStateColors& colors;
    std::optional<TColor> expected;
  } const cases[] = {
      {"normal", ibsNormal, false, false, set, std::nullopt},
      {"normal, hovered", ibsNormal, true, true, set, clRed},
      {"normal, checked", ibsNormal, false, true, set, clYellow},
      {"normal, hovered without a hover colour", ibsNormal, true, false, unset, std::nullopt},
      {"down", ibsDown, true, true, set, clGreen},
      {"down without a colour", ibsDown, true, false, unset, std::nullopt},
      {"disabled", ibsDisabled, false, false, set, clGray},
      {"disabled by default: the 3-D dark shadow", ibsDisabled, false, false, unset, static_cast<TColor>(0xFF000015)},
      {"selected", ibsSelected, true, true, set, clBlue},
      {"selected without its colour, checked", ibsSelected, false, true,
       TFontStateColors{clRed, clGreen, kColorNotSet, clYellow, clGray}, clYellow},
  };
  for (const auto& c : cases) EXPECT_EQ(ChooseFontColor(c.state, c.hover, c.checked, c.colors), c.expected) << c.name;
}

TEST(ButtonPaintRules, IconPlacement) {
  // With a 100 x 40 client and a 16 x 16 icon, the expected rectangles sit 10 pixels in from the
  // chosen edge. Right alignment gives Left 100 - 10 - 16 = 74, and vertical centring gives Top
  // (40 - 16) / 2 = 12. Even when centred the 10 is added: (100 - 16) / 2 + 10 = 52. Aligned by
  // the text, the same 10 is kept from the text's edges: left of it is 30 - 10 - 16 = 4, right of
  // it 70 + 10 = 80.
  const TRect client{0, 0, 100, 40};
  const TRect text{30, 10, 70, 30};
  // Starts from a default layout and applies one change, so each row states only what differs from
  // the defaults. The lambdas passed in capture nothing, so they convert to the function pointer
  // it takes.
  auto icon = [](void (*change)(TIconLayout&)) {
    TIconLayout i;
    change(i);
    return i;
  };
  // When the placement is asked for the text, align_by_text has no effect on the horizontal place
  // and the default Left of 74 comes back. A top-by-text offset of 4 comes out as a Top of -4,
  // with Bottom -4 + 16 = 12.
  struct {
    const char* name;
    TIconLayout layout;
    bool for_text;
    TRect expected;
  } const cases[] = {
      {"defaults: right, centred", {}, false, {74, 12, 90, 28}},
      {"hidden", icon([](TIconLayout& i) { i.visible = false; }), false, {}},
      {"left, top, offsets", icon([](TIconLayout& i) { i.align = taLeftJustify, i.align_y = taAlignTop, i.offset_y = 3; }),
       false, {10, 3, 26, 19}},
      {"centre, bottom", icon([](TIconLayout& i) { i.align = taCenter, i.align_y = taAlignBottom, i.offset_y = 2; }),
       false, {52, 22, 68, 38}},
      {"left of a centred text", icon([](TIconLayout& i) { i.align = taLeftJustify, i.align_by_text = true; }), false,
       {4, 12, 20, 28}},
      {"right of a centred text", icon([](TIconLayout& i) { i.align_by_text = true; }), false, {80, 12, 96, 28}},
      {"by text, but asked for the text", icon([](TIconLayout& i) { i.align_by_text = true; }), true, {74, 12, 90, 28}},
      {"top of the text", icon([](TIconLayout& i) { i.align_y = taAlignTop, i.align_y_by_text = true, i.offset_y = 1; }),
       false, {74, 11, 90, 27}},
      {"by text, for the text: offset turned round",
       icon([](TIconLayout& i) { i.align_y = taAlignTop, i.align_y_by_text = true, i.offset_y = 4; }), true,
       {74, -4, 90, 12}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Describe(GetIconPlacement(c.layout, client, text, 16, 16, c.for_text)), Describe(c.expected)) << c.name;
}

TEST(ButtonPaintRules, CheckBoxPlacement) {
  // The 12 x 12 box defaults to 10 in from the left and centred in the client, at (40 - 12) / 2 =
  // 14. Right alignment gives 100 - 10 - 12 = 78, before the text 30 - 10 - 12 = 8, and after it
  // 70 + 10 = 80. Vertically, a top box takes the text's Top of 10. A bottom box with offset 1
  // gives 30 - 12 - 1 = 17. Centred on the text with offset 2 gives 20 - 6 + 2 = 16.
  const TRect client{0, 0, 100, 40};
  const TRect text{30, 10, 70, 30};
  const TFontLines font{14, 2, 3};
  // Same pattern as the icon lambda: a default layout plus one change per row.
  auto box = [](void (*change)(TCheckBoxLayout&)) {
    TCheckBoxLayout b;
    change(b);
    return b;
  };
  struct {
    const char* name;
    TCheckBoxLayout layout;
    TRect expected;
  } const cases[] = {
      {"defaults: left, centred in the client", {}, {10, 14, 22, 26}},
      {"right", box([](TCheckBoxLayout& b) { b.align_x = taRightJustify; }), {78, 14, 90, 26}},
      {"before the text", box([](TCheckBoxLayout& b) { b.align_x_by_text = true; }), {8, 14, 20, 26}},
      {"after the text", box([](TCheckBoxLayout& b) { b.align_x = taRightJustify, b.align_x_by_text = true; }),
       {80, 14, 92, 26}},
      {"top follows the caption, not the client", box([](TCheckBoxLayout& b) { b.align_y = taAlignTop; }),
       {10, 10, 22, 22}},
      {"top, by the font's top line",
       box([](TCheckBoxLayout& b) { b.align_y = taAlignTop, b.align_y_by_font = true, b.align_y_by_font_line = tlTop; }),
       {10, 12, 22, 24}},
      {"top, by the font's base line", box([](TCheckBoxLayout& b) { b.align_y = taAlignTop, b.align_y_by_font = true; }),
       {10, 9, 22, 21}},
      {"bottom", box([](TCheckBoxLayout& b) { b.align_y = taAlignBottom, b.offset_y = 1; }), {10, 17, 22, 29}},
      {"bottom, by the font's centre",
       box([](TCheckBoxLayout& b) {
         b.align_y = taAlignBottom, b.align_y_by_font = true, b.align_y_by_font_line = tlCenter;
       }),
       {10, 17, 22, 29}},
      {"centred on the text", box([](TCheckBoxLayout& b) { b.align_y_by_font = true, b.offset_y = 2; }),
       {10, 16, 22, 28}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Describe(GetCheckBoxPlacement(c.layout, client, text, 12, 12, font)), Describe(c.expected)) << c.name;
}

TEST(ButtonPaintRules, FadeAlphasAndSteps) {
  struct {
    TAniEffect effect;
    uint8_t step, first, second;
  } const alphas[] = {
      {ibeSingle, 0, 255, 255},  {ibeSingle, 90, 255, 165}, {ibeSingle, 220, 255, 35},
      {ibeDouble, 0, 0, 255},    {ibeDouble, 90, 90, 165},  {ibeDouble, 220, 220, 35},
  };
  // For ibeSingle the first alpha stays 255 and the second is 255 - step, so step 90 gives 165.
  // For ibeDouble the first alpha is the step itself and the second is still 255 - step.
  for (const auto& a : alphas) {
    const auto [first, second] = FadeAlphas(a.effect, a.step);
    EXPECT_EQ(first, a.first) << int(a.effect) << " " << int(a.step);
    EXPECT_EQ(second, a.second) << int(a.effect) << " " << int(a.step);
  }
  // From rest: 90, 100, ... 210, then the tick that reaches 220 ends it.
  uint8_t step = 0;
  std::vector<int> steps;
  // Each tick is fed the step the previous one returned. The tick that reports done is not pushed,
  // hence the + 1 below: the 13 steps from 90 to 210 plus the ending tick make 14.
  for (TFadeTick t = NextFadeStep(step, false); !t.done; t = NextFadeStep(step, false)) steps.push_back(step = t.step);
  EXPECT_EQ(steps.front(), 90);
  EXPECT_EQ(steps.back(), 210);
  EXPECT_EQ(steps.size() + 1, 14u) << "ticks of a whole fade";
  // A press under the mouse ends the fade on that tick and resets the step to 0, whatever step it
  // had reached.
  EXPECT_TRUE(NextFadeStep(120, true).done) << "a press under the mouse ends the fade";
  EXPECT_EQ(NextFadeStep(120, true).step, 0);
}

// Each side is accepted from 1 up to 4096 inclusive. Zero, negative and oversized sides are
// refused, including a side of 1 << 30.
TEST(ButtonPaintRules, MaskSizeIsBounded) {
  EXPECT_TRUE(MaskSizeAllowed(30, 30));
  EXPECT_TRUE(MaskSizeAllowed(4096, 4096));
  EXPECT_FALSE(MaskSizeAllowed(4097, 4096));
  EXPECT_FALSE(MaskSizeAllowed(0, 30));
  EXPECT_FALSE(MaskSizeAllowed(-5, 30));
  EXPECT_FALSE(MaskSizeAllowed(1 << 30, 1 << 30));
}

}  // namespace
