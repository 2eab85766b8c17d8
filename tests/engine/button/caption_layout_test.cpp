/*
 * Drives the caption layout against the fixed-pitch test device. Each case checks the text
 * rectangle, the ellipsis and word-break flags, the line count and the exact strings the device
 * recorded as drawn. The table rows can be worked by hand from 6-pixel characters and 10-pixel
 * lines. The other tests cover the auto-hide rule, the flags and the room CalcTextRect leaves
 * beside an icon, limited measurement, a fitting loop that must end, and seeded random layouts
 * checked against the margins. Every case makes its own device, so draws, width probes and call
 * counts never carry over.
 */
#include "engine/button/caption_layout.h"

#include <gtest/gtest.h>

#include <random>

#include "fixed_pitch_text_device.h"

using namespace caption_flags;

namespace {

// Characters are 6 pixels wide and lines 10 pixels high (the test device).
constexpr int32_t kCw = TFixedPitchTextDevice::kCharWidth;
constexpr int32_t kLh = TFixedPitchTextDevice::kLineHeight;
// Five words that each need a line of their own in 60 pixels.
constexpr const char16_t* kFiveLines = u"alpha1 bravo2 charl3 delta4 echo55";

std::string Describe(const TRect& r) {
  return "(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
         std::to_string(r.Bottom) + ")";
}

// Returns only the texts of the last recorded draw, since the device clears its list each time it
// draws inside the device area.
std::vector<String> DrawnTexts(const TFixedPitchTextDevice& device) {
  std::vector<String> texts;
  for (const auto& line : device.drawn) texts.push_back(line.text);
  return texts;
}

// One table row: the inputs, then the text rectangle, the two flags, the line count and the drawn
// strings expected back.
struct TCaptionCase {
  const char* name;
  TCaptionSettings settings;
  String caption;
  TRect client;
  TRect text_rect;
  bool ellipsis;
  bool word_break;
  int32_t draw_lines;
  std::vector<String> drawn;
};

// Default settings plus one change, so a row names only what it alters.
TCaptionSettings With(void (*change)(TCaptionSettings&)) {
  TCaptionSettings s;
  change(s);
  return s;
}

TEST(CaptionLayout, CasesDrawWhatFitsAndReportIt) {
  // "Make" is 24 pixels wide, so centring it in 100 x 30 gives Left (100 - 24) / 2 = 38 and Top
  // (30 - 10) / 2 = 10. "Systavo Skin Tool" is 102 pixels; 60 pixels hold 10 characters, so it
  // keeps 7 and ends in "...". Wrapped into a 25-pixel height only 2 lines fit, centred at Top 2,
  // and the second is cut to "bravo2 ...". The text offset comes out as 20 from the aligned edge,
  // giving Left 20 or Right 80.
  const TCaptionCase cases[] = {
      {"fits, centred", {}, u"Make", {0, 0, 100, 30}, {38, 10, 62, 20}, false, false, 1, {u"Make"}},
      {"one line too wide: end ellipsis inside the right edge", {}, u"Systavo Skin Tool", {0, 0, 60, 20},
       {0, 5, 60, 15}, true, false, 1, {u"Systavo..."}},
      {"five lines into two", With([](TCaptionSettings& s) { s.word_wrap = true; }), kFiveLines, {0, 0, 60, 25},
       {0, 2, 60, 22}, true, true, 2, {u"alpha1", u"bravo2 ..."}},
      {"word break that fits", With([](TCaptionSettings& s) { s.word_wrap = true; }), u"alpha1 bravo2",
       {0, 0, 60, 30}, {12, 5, 48, 25}, false, true, 2, {u"alpha1", u"bravo2"}},
      {"one line at most", With([](TCaptionSettings& s) { s.word_wrap = true, s.max_lines = 1; }),
       u"alpha1 bravo2", {0, 0, 60, 40}, {0, 15, 60, 25}, true, false, 1, {u"alpha1 ..."}},
      {"left and top, after the text offset",
       With([](TCaptionSettings& s) { s.alignment = taLeftJustify, s.align_y = taAlignTop; }), u"Make",
       {0, 0, 100, 20}, {20, 0, 44, 10}, false, false, 1, {u"Make"}},
      {"right and bottom, before the text offset",
       With([](TCaptionSettings& s) { s.alignment = taRightJustify, s.align_y = taAlignBottom; }), u"Make",
       {0, 0, 100, 20}, {56, 10, 80, 20}, false, false, 1, {u"Make"}},
      {"top offset moves a top caption down",
       With([](TCaptionSettings& s) { s.align_y = taAlignTop, s.top_offset = 3; }), u"Make", {0, 0, 100, 20},
       {38, 3, 62, 13}, false, false, 1, {u"Make"}},
      {"top offset moves a bottom caption up",
       With([](TCaptionSettings& s) { s.align_y = taAlignBottom, s.top_offset = 3; }), u"Make", {0, 0, 100, 20},
       {38, 7, 62, 17}, false, false, 1, {u"Make"}},
      {"margins keep a long caption in", With([](TCaptionSettings& s) { s.left_margin = 6, s.right_margin = 12; }),
       u"Systavo Skin Tool", {0, 0, 90, 20}, {6, 5, 78, 15}, true, false, 1, {u"Systavo S..."}},
      {"a step badge's digit", {}, u"1", {0, 0, 30, 30}, {12, 10, 18, 20}, false, false, 1, {u"1"}},
      {"empty caption", {}, u"", {0, 0, 30, 30}, {15, 15, 15, 15}, false, false, 0, {}},
  };
  // Further rows: a top offset of 3 moves a top caption down to Top 3 and a bottom one up to 20 -
  // 10 - 3 = 7. Margins of 6 and 12 in 90 pixels leave 72, which is 12 characters: "Systavo S...".
  // An empty caption gives a zero-size rectangle at the client's centre and no lines.
  for (const TCaptionCase& c : cases) {
    SCOPED_TRACE(c.name);
    TFixedPitchTextDevice device;
    const TCaptionResult r = LayOutCaption(device, c.settings, c.caption, c.client, TRect{});
    EXPECT_EQ(Describe(r.text_rect), Describe(c.text_rect));
    EXPECT_EQ(r.ellipsis, c.ellipsis);
    EXPECT_EQ(r.word_break, c.word_break);
    EXPECT_EQ(r.draw_lines, c.draw_lines);
    EXPECT_FALSE(r.hidden);
    EXPECT_EQ(DrawnTexts(device), c.drawn);
  }
}

// With ellipsis_by_height off, draw_lines reports all five lines although the 25-pixel client
// holds two, and nothing gets an ellipsis.
TEST(CaptionLayout, WithoutEllipsisByHeightAllLinesAreLaidOutAndClippedAboveTheBottomMargin) {
  TCaptionSettings s;
  s.word_wrap = true;
  s.ellipsis_by_height = false;
  TFixedPitchTextDevice device;
  const TCaptionResult r = LayOutCaption(device, s, kFiveLines, {0, 0, 60, 25}, TRect{});
  EXPECT_EQ(r.draw_lines, 5);
  EXPECT_FALSE(r.ellipsis);
  EXPECT_TRUE(r.word_break);
  ASSERT_FALSE(device.drawn.empty());
  for (const auto& line : device.drawn) {
    EXPECT_EQ(line.text.find(u"..."), String::npos);
    // Every drawn line must end at 24 or above, one pixel short of the client's bottom of 25.
    EXPECT_LE(line.rect.Bottom, 24) << Describe(line.rect);
  }
  EXPECT_EQ(device.drawn.front().text, u"alpha1");
}

// In 20 pixels even "M..." (4 characters, 24 pixels) does not fit, so the caption is hidden: width
// 0, no lines, nothing drawn. At 100 pixels it shows as usual.
TEST(CaptionLayout, AutoHideLeavesOutACaptionNarrowerThanItsFirstLetterAndAnEllipsis) {
  struct {
    TRect client;
    bool hidden;
  } const cases[] = {{{0, 0, 20, 20}, true}, {{0, 0, 100, 20}, false}};
  for (const auto& c : cases) {
    TCaptionSettings s;
    s.auto_hide = true;
    TFixedPitchTextDevice device;
    const TCaptionResult r = LayOutCaption(device, s, u"Make", c.client, TRect{});
    EXPECT_EQ(r.hidden, c.hidden) << Describe(c.client);
    EXPECT_EQ(device.drawn.empty(), c.hidden);
    EXPECT_EQ(r.draw_lines, c.hidden ? 0 : 1);
    if (c.hidden) {
      EXPECT_EQ(r.text_rect.Width(), 0);
    }
  }
}

// width_probes staying empty shows that an empty caption never has its first letter measured, even
// in a client 4 pixels wide where a letter could not fit.
TEST(CaptionLayout, AnEmptyCaptionIsNeverProbedForAutoHide) {
  TCaptionSettings s;
  s.auto_hide = true;
  TFixedPitchTextDevice device;
  const TCaptionResult r = LayOutCaption(device, s, u"", {0, 0, 4, 20}, TRect{});
  EXPECT_TRUE(device.width_probes.empty());
  EXPECT_FALSE(r.hidden);
  EXPECT_EQ(r.draw_lines, 0);
}

// The rows give the flags: show_accel_char drops kNoPrefix, and word_wrap swaps kSingleLine for
// kWordBreak and kEditControl. Beside an icon the box narrows. A left caption after an icon whose
// Right is 20 starts at 40. A centred caption ends at a right icon's Left of 80, and a right
// caption ends 20 before that, at 60. The measured rectangle starts at the box's Left and is the
// size of "Make", 24 x 10.
TEST(CaptionLayout, FlagsAndTheBoxLeftForTheText) {
  struct {
    const char* name;
    TCaptionSettings settings;
    TRect icon;
    uint32_t flags;
    TRect box;
  } const cases[] = {
      {"defaults", {}, {}, kNoPrefix | kSingleLine | kNoClip, {0, 0, 100, 40}},
      {"accelerators, wrapping, shadow",
       With([](TCaptionSettings& s) { s.show_accel_char = true, s.word_wrap = true, s.text_shadow = true; }),
       {},
       kWordBreak | kEditControl | kNoClip | kTextShadow,
       {0, 0, 100, 40}},
      {"left caption after a left icon",
       With([](TCaptionSettings& s) { s.alignment = taLeftJustify, s.icon_align = taLeftJustify; }),
       {4, 10, 20, 26},
       kNoPrefix | kSingleLine | kNoClip,
       {40, 0, 100, 40}},
      {"centred caption before a right icon", {}, {80, 10, 96, 26}, kNoPrefix | kSingleLine | kNoClip,
       {0, 0, 80, 40}},
      {"right caption before a right icon", With([](TCaptionSettings& s) { s.alignment = taRightJustify; }),
       {80, 10, 96, 26}, kNoPrefix | kSingleLine | kNoClip, {0, 0, 60, 40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFixedPitchTextDevice device;
    TLineHeight lh(device);
    TRect box{0, 0, 100, 40};
    const TCalcTextRect r = CalcTextRect(device, c.settings, u"Make", box, false, lh, c.icon);
    EXPECT_EQ(r.flags, c.flags);
    EXPECT_EQ(Describe(box), Describe(c.box));
    EXPECT_EQ(Describe(r.text_rect), Describe(TRect{box.Left, 0, box.Left + 4 * kCw, kLh}));
  }
}

// Limited to 2 lines, the five-word caption measures 2 * 10 = 20 pixels. The rectangle's Bottom
// grows from 0 to 20 while its width of 60 is kept.
TEST(CaptionLayout, LimitedMeasurementEndsTheLastAllowedLineInAnEllipsis) {
  TFixedPitchTextDevice device;
  TLineHeight lh(device);
  TRect rect{0, 0, 60, 0};
  const int32_t h = DrawTextLimited(device, 2, lh, kWordBreak, kFiveLines, rect);
  EXPECT_EQ(h, 2 * kLh);
  EXPECT_EQ(Describe(rect), Describe(TRect{0, 0, 60, 2 * kLh}));
  EXPECT_TRUE(device.drawn.empty()) << "the shortening draw stays outside the device area";
}

// A device whose text never fits the height and whose shortened text is
// alternately one and three lines high: the line count that fits then
// swings between 2 and 3, and the fitting loop must still end.
class TSwingingDevice : public TFixedPitchTextDevice {
 public:
  // Measurements and draws inside the device area behave as in the base device. Only draws outside
  // it are faked: without kModifyString they claim 10 lines, so the text never fits; with it they
  // alternate 1 and 3 lines, starting at 1.
  int32_t DrawText(String& text, TRect& rect, uint32_t flags) override {
    const int32_t h = TFixedPitchTextDevice::DrawText(text, rect, flags);
    if (rect.Top < kOffDeviceOffset / 2 || (flags & kCalcRect)) return h;
    if (!(flags & kModifyString)) return 10 * kLh;  // the full height
    shortened_ = !shortened_;
    return shortened_ ? kLh : 3 * kLh;
  }

 private:
  bool shortened_ = false;
};

// With call_limit at 200, a fitting loop that never ends throws runtime_error from the device, and
// ASSERT_NO_THROW reports that instead of the test hanging. The result must still lie within the
// 40-pixel client.
TEST(CaptionLayout, FittingEndsWhenALineCountComesRoundAgain) {
  TCaptionSettings s;
  s.word_wrap = true;
  TSwingingDevice device;
  device.call_limit = 200;
  TCaptionResult r;
  ASSERT_NO_THROW(r = LayOutCaption(device, s, kFiveLines, {0, 0, 60, 40}, TRect{}));
  EXPECT_GE(r.text_rect.Top, 0);
  EXPECT_LE(r.text_rect.Bottom, 40);
}

// The fixed seed 4321 makes each of the 3000 runs repeatable, so a failing index i can be
// replayed. Captions have 0 to 12 words from the list. max_lines ranges over 0 to 3, and each side
// margin is at most a quarter of the client's width.
TEST(CaptionLayout, SeededRandomLayoutsEndAndStayInsideTheMargins) {
  std::mt19937 random(4321);
  auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
  const std::u16string words[] = {u"a", u"make", u"skin", u"Systavo", u"pictures", u"x", u"classic", u"&Open"};
  for (int i = 0; i < 3000; ++i) {
    TCaptionSettings s;
    s.alignment = static_cast<TAlignment>(pick(0, 2));
    s.align_y = static_cast<TVerticalAlignment>(pick(0, 2));
    s.wrap_align = static_cast<TAlignment>(pick(0, 2));
    s.word_wrap = pick(0, 1) != 0;
    s.ellipsis_by_height = pick(0, 1) != 0;
    s.auto_hide = pick(0, 3) == 0;
    s.max_lines = pick(0, 3);
    s.text_offset = pick(0, 30);
    s.top_offset = pick(-5, 10);
    const TRect client{0, 0, pick(20, 200), pick(30, 120)};
    s.left_margin = pick(0, client.Width() / 4);
    s.right_margin = pick(0, client.Width() / 4);
    s.top_margin = pick(0, 5);
    s.bottom_margin = pick(0, 5);
    String caption;
    for (int w = pick(0, 12); w > 0; --w) caption += (caption.empty() ? u"" : u" ") + words[pick(0, 7)];

    TFixedPitchTextDevice device;
    device.call_limit = 200;
    TCaptionResult r;
    ASSERT_NO_THROW(r = LayOutCaption(device, s, caption, client, TRect{})) << i;
    // The horizontal room: the margins, narrowed by the text offset.
    int32_t left = client.Left + s.left_margin;
    int32_t right = client.Right - s.right_margin;
    // Only the aligned side is narrowed by the text offset. A left caption starts no nearer than
    // text_offset to the client's left, and a right one ends no nearer than that to its right. A
    // centred caption keeps the margins alone.
    if (s.alignment == taLeftJustify) left = std::max(left, client.Left + s.text_offset);
    if (s.alignment == taRightJustify) right = std::min(right, client.Right - s.text_offset);
    if (right - left < kCw) continue;  // no room for a single letter
    // Every recorded line and the reported text rectangle must lie within this room. The long
    // message on the first check prints the settings needed to rebuild a failing layout.
    for (const auto& line : device.drawn) {
      EXPECT_GE(line.rect.Left, left) << i << " " << Describe(line.rect) << " al" << int(s.alignment) << " ay" << int(s.align_y) << " wa" << int(s.wrap_align) << " ww" << s.word_wrap << " ebh" << s.ellipsis_by_height << " ml" << s.max_lines << " off" << s.text_offset << " lm" << s.left_margin << " rm" << s.right_margin << " W" << client.Right << " n" << caption.size() << " tr" << Describe(r.text_rect);
      EXPECT_LE(line.rect.Right, right) << i << " " << Describe(line.rect);
    }
    EXPECT_GE(r.text_rect.Left, left) << i;
    EXPECT_LE(r.text_rect.Right, right) << i;
  }
}

}  // namespace
