#include <gtest/gtest.h>

#include "engine/image/rdg/rdg_frame_pattern.h"
#include "engine/image/rdg/rdg_play_script.h"

namespace {

TRdgPlayLine F(int32_t frame) { return {TRdgPlayLineKind::Frame, frame, 0}; }
TRdgPlayLine J(int32_t line) { return {TRdgPlayLineKind::Jump, line, 0}; }
TRdgPlayLine D(int32_t interval, int32_t duration) { return {TRdgPlayLineKind::Duration, interval, duration}; }

struct ScriptCase {
  const char16_t* script;
  int32_t duration_before;
  TRdgPlayList lines;
  int32_t duration_after;
};

TEST(RdgPlayScript, ItemsMakeFrameDurationAndJumpLines) {
  const ScriptCase cases[] = {
      // A range as the last item loops back to the duration line before it.
      {u"1-3", 300, {D(100, 300), F(1), F(2), F(3), J(0)}, 300},
      {u"1-3r", -1, {D(0, -1), F(1), F(2), F(3), F(2), J(0)}, -1},
      // An "r" range counts its length twice: 300 ms over 2 x 3 steps.
      {u"1-3r", 300, {D(50, 300), F(1), F(2), F(3), F(2), J(0)}, 300},
      {u"d=400,1,5-6r", -1, {D(80, 400), F(1), F(5), F(6), J(0)}, 400},
      {u"3-1", 90, {D(30, 90), F(3), F(2), F(1), J(0)}, 90},
      // A frame as the last item: no loop.
      {u"1,2,3", 300, {D(100, 300), F(1), F(2), F(3)}, 300},
      {u" 4 , 5 ", 100, {D(50, 100), F(4), F(5)}, 100},
      // Each duration item closes the group before it; the duration ends
      // as the first group's.
      {u"1,2,d=600,7-9", 200, {D(100, 200), F(1), F(2), D(200, 600), F(7), F(8), F(9), J(2)}, 200},
      {u"Duration=40,1-2", -1, {D(20, 40), F(1), F(2), J(0)}, 40},
      // One frame makes no group of its own.
      {u"5", 100, {F(5)}, 100},
      {u"2-2", 100, {F(2), J(0)}, 100},
      {u"2-2r", 100, {D(50, 100), F(2), J(0)}, 100},
      {u"2-3r", 100, {D(25, 100), F(2), F(3), J(0)}, 100},
      // Reading stops at the first item it cannot read.
      {u"1,x,2", 100, {F(1)}, 100},
      {u"1,2,e=5,3", 100, {D(50, 100), F(1), F(2)}, 100},
      {u"1-3,", 300, {D(100, 300), F(1), F(2), F(3)}, 300},
      {u"", 100, {}, 100},
      {u"-1", 100, {}, 100},
      {u"99999999999", 100, {}, 100},
      // An item past the cap ends the script instead of filling memory.
      {u"0-2000000000r", 100, {}, 100},
      {u"7,0-70000", 100, {F(7)}, 100},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "script " << std::string(c.script, c.script + std::char_traits<char16_t>::length(c.script)));
    int32_t duration = c.duration_before;
    EXPECT_EQ(ParseRdgPlayScript(c.script, duration, false), c.lines);
    EXPECT_EQ(duration, c.duration_after);
  }
}

TEST(RdgPlayScript, APinnedDurationEndsTheScriptAtADurationItem) {
  int32_t duration = 500;
  EXPECT_EQ(ParseRdgPlayScript(u"1,2,d=100,3", duration, true), (TRdgPlayList{D(250, 500), F(1), F(2)}));
  EXPECT_EQ(duration, 500);
}

TEST(RdgPlayScript, TheCapHoldsForTheLongestScriptThatFits) {
  int32_t duration = 0;
  // 65535 frames and their duration and jump lines pass the cap.
  EXPECT_TRUE(ParseRdgPlayScript(u"1-65535", duration, false).empty());
  const TRdgPlayList fits = ParseRdgPlayScript(u"1-65534", duration, false);
  ASSERT_EQ(fits.size(), kMaxRdgPlayLines);
  EXPECT_EQ(fits.back(), J(0));
}

TEST(RdgFramePattern, OneIntegerPlaceholderOrNoPatternAtAll) {
  struct Case {
    const char16_t* pattern;
    int32_t number;
    const char16_t* name;  // nullptr: not a pattern
  } cases[] = {
      {u"f%d.png", 7, u"f7.png"},
      {u"f%i.png", -3, u"f-3.png"},
      {u"f%03d.png", 7, u"f007.png"},
      {u"f%-3d|", 7, u"f7  |"},
      {u"f%+d", 7, u"f+7"},
      {u"f% 4d", 7, u"f   7"},
      {u"f%05d", -42, u"f-0042"},
      {u"100%%_%d", 5, u"100%_5"},
      {u"frame.png", 1, nullptr},
      {u"%d_%d", 1, nullptr},
      {u"%s", 1, nullptr},
      {u"%n%d", 1, nullptr},
      {u"%x", 1, nullptr},
      {u"%5", 1, nullptr},
      {u"%.2d", 1, nullptr},
      {u"abc%", 1, nullptr},
      {u"%999999d", 1, nullptr},
  };
  for (const Case& c : cases) {
    const auto name = FormatRdgFrameName(c.pattern, c.number);
    if (c.name) {
      ASSERT_TRUE(name.has_value()) << "pattern #" << (&c - cases);
      EXPECT_EQ(*name, String(c.name));
    } else {
      EXPECT_FALSE(name.has_value()) << "pattern #" << (&c - cases);
    }
  }
}

}  // namespace
