/*
 * Checks the RDG descriptor through its text lines: values read from key=value lines, pinned
 * values marked with "!" that outlast later lists, the lines written back with or without a base,
 * the animation scripts inside a picture name, and the state of the timer that plays them. Small
 * helpers apply a list through ApplyValues and join the WriteValues output with "|", so each
 * expectation is one string. The tests call things in the order a picture does: apply lines, then
 * BeforeDraw, then ResolveFrameNumber before each StepFrame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/image/rdg/rdg_descriptor.h"
#include "rtl/stringlist.h"

namespace {

// Lines joined by "|", for readable expectations.
std::u16string Joined(const TStrings& list) {
  std::u16string text;
  // An empty list gives an empty string, and the separator goes only between lines, so three lines
  // give two bars.
  for (int32_t i = 0; i < list.Count(); ++i) text += (i ? u"|" : u"") + list.Strings(i);
  return text;
}

void Apply(TRdgDescriptor& rdg, std::initializer_list<const char16_t*> lines, bool reset = true) {
  TStringList list;
  for (const char16_t* line : lines) list.Add(line);
  // The second argument is false in every call here; reset defaults to true, and the pinned-value
  // test passes false for its second list.
  rdg.ApplyValues(&list, false, reset);
}

std::u16string Written(const TRdgDescriptor& rdg, const TRdgDescriptor* base = nullptr) {
  TStringList list;
  // A null base is passed through as it is; the tests that pass a base show lines equal to the
  // base's left out.
  rdg.WriteValues(list, base);
  return Joined(list);
}

// The frames a picture shows while it is drawn after each timer tick.
std::vector<int32_t> FramesShown(TRdgDescriptor& rdg, int ticks) {
  std::vector<int32_t> frames;
  for (int i = 0; i < ticks; ++i) {
    // The frame is read before the step, so the first entry is the frame shown before any tick.
    frames.push_back(rdg.ResolveFrameNumber());
    rdg.StepFrame();
  }
  return frames;
}

TEST(RdgDescriptor, RectangleOpacityAndMarginsReadAndWrittenBack) {
  TRdgDescriptor rdg;
  Apply(rdg, {u"imgname=a.png", u"imgrect=10,0,30,20"});
  EXPECT_EQ(rdg.ImgName, u"a.png");
  // The rectangle is left, top, right, bottom: width 30 - 10 = 20 and height 20 - 0 = 20.
  EXPECT_EQ(rdg.ImgRect, (TRdgRect{10, 0, 30, 20}));
  EXPECT_EQ(rdg.ImgRect.Width(), 20);
  EXPECT_EQ(rdg.ImgRect.Height(), 20);
  EXPECT_FALSE(rdg.ImgRectPinned);
  // Unpinned values stay as lines of their own; nothing pinned is added.
  EXPECT_EQ(Written(rdg), u"imgname=a.png|imgrect=10,0,30,20");

  // The key is written in capitals and is still read. A -1000 margin copies another one, so
  // 5,5,-1000,-1000 gives 5 on every side. Mode 1 reads as sdmStretch and imgsmooth=2 reads as
  // psfSmooth.
  Apply(rdg, {u"imgname=b.png", u"IMGOPT=5,5,-1000,-1000,1", u"imgsmooth=2"});
  EXPECT_EQ(rdg.ImgOpt.Left(), 5);
  EXPECT_EQ(rdg.ImgOpt.Top(), 5);
  EXPECT_EQ(rdg.ImgOpt.Right(), 5);
  EXPECT_EQ(rdg.ImgOpt.Bottom(), 5);
  EXPECT_EQ(rdg.ImgOpt.StretchMode(), sdmStretch);
  EXPECT_EQ(rdg.SmoothFilter, psfSmooth);

  // Missing numbers read as 0; a mode outside the known ones as the default.
  Apply(rdg, {u"imgopt!=1,2,3,,9", u"imgrect!=4,x"});
  // The empty fourth number gives Bottom 0, and the unknown mode 9 gives sdmDefault, which is
  // written back as 0; the "x" in the rectangle also reads as 0.
  EXPECT_EQ(rdg.ImgOpt.Right(), 3);
  EXPECT_EQ(rdg.ImgOpt.Bottom(), 0);
  EXPECT_EQ(rdg.ImgOpt.StretchMode(), sdmDefault);
  EXPECT_EQ(rdg.ImgRect, (TRdgRect{4, 0, 0, 0}));
  EXPECT_EQ(Written(rdg), u"imgopt!=1,2,3,0,0|imgrect!=4,0,0,0");

  // A code read into a margin of its own is written as the 0 it draws as,
  // so that it does not read back as a code.
  Apply(rdg, {u"imgopt!=0,-2000,0,-1000,1"});
  // The -1000 bottom copied the top's -2000, and ImgOpt keeps that value; only the written line
  // shows 0.
  EXPECT_EQ(rdg.ImgOpt.Bottom(), -2000);
  EXPECT_EQ(Written(rdg), u"imgopt!=0,0,0,0,1");
}

TEST(RdgDescriptor, PinnedValuesSurviveLaterListsAndAreWrittenWithTheirMark) {
  TRdgDescriptor rdg;
  Apply(rdg, {u"imgname=a.png", u"imgalpha!=128"});
  // With reset false and alpha already pinned, the list's imgalpha=200 does not replace 128.
  Apply(rdg, {u"imgname=a.png", u"imgalpha=200", u"imgrect=1,1,2,2"}, /*reset=*/false);
  EXPECT_EQ(rdg.ImgAlpha, 128);
  EXPECT_TRUE(rdg.AlphaPinned);
  // The plain lines come out in name order here, although they were applied as imgname, imgalpha,
  // imgrect. The pinned line follows them, so both the list's 200 and the pinned 128 are kept.
  EXPECT_EQ(Written(rdg), u"imgalpha=200|imgname=a.png|imgrect=1,1,2,2|imgalpha!=128");
  // Unreadable or out-of-range opacities keep the current one.
  TRdgDescriptor other;
  Apply(other, {u"imgalpha=77"});
  Apply(other, {u"imgalpha=300"}, false);
  Apply(other, {u"imgalpha=half"}, false);
  // 300 is out of range and "half" does not read, so after both lists the value is still 77.
  EXPECT_EQ(other.ImgAlpha, 77);
}

TEST(RdgDescriptor, HugeOrInvertedRectanglesAreEmptyNotOverflowing) {
  // Three edge cases. INT32_MIN to INT32_MAX spans more than int32_t holds and gives width 0. A
  // height of 65536 gives 0 while a width of 65535 is kept. A right or bottom below the left or
  // top gives 0.
  const struct {
    TRdgRect rect;
    int32_t width, height;
  } cases[] = {
      {{-2147483647 - 1, 0, 2147483647, 10}, 0, 10},
      {{0, 0, 65535, 65536}, 65535, 0},
      {{30, 20, 10, 0}, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.rect.Width(), c.width);
    EXPECT_EQ(c.rect.Height(), c.height);
  }
}

TEST(RdgDescriptor, AnimationsPlayTheirScripts) {
  const struct {
    const char16_t* name;
    std::vector<int32_t> frames;
  } cases[] = {
      {u"imgname=f%d.png<1-3>", {1, 2, 3, 1, 2, 3, 1}},
      {u"imgname=f%d.png<1-3r>", {1, 2, 3, 2, 1, 2, 3, 2}},
      {u"imgname=f%d.png<1,2,3>", {1, 2, 3, 3, 3}},
      {u"imgname=f%d.png<1-2,d=50,7,8>", {1, 2, 7, 8, 8}},
  };
  // A plain range loops. An "r" range runs back down without repeating its ends (1,2,3,2,1,...). A
  // comma list stops on its last frame. A d= item changes timing, not the frames played.
  for (const auto& c : cases) {
    TRdgDescriptor rdg;
    Apply(rdg, {c.name});
    ASSERT_TRUE(rdg.Animated());
    EXPECT_EQ(rdg.PlayImgName, u"f%d.png");
    EXPECT_EQ(FramesShown(rdg, int(c.frames.size())), c.frames);
  }
}

TEST(RdgDescriptor, WhatIsNotAScriptOrPatternIsNotAnimated) {
  // Each name fails for one reason: an empty script, an unreadable item, a script of only a
  // duration, a %s placeholder, two placeholders, no script at all, or no opening "<".
  for (const char16_t* name : {u"imgname=f%d.png<>", u"imgname=f%d.png<x>", u"imgname=f%d.png<d=100>",
                               u"imgname=f%s.png<1-3>", u"imgname=f%d%d.png<1-3>", u"imgname=plain.png",
                               u"imgname=f%d.png1-3>"}) {
    TRdgDescriptor rdg;
    Apply(rdg, {name, u"duration=100"});
    EXPECT_FALSE(rdg.Animated());
    // -1 is what ResolveFrameNumber gives when nothing animates, and the duration line alone makes
    // no timer.
    EXPECT_EQ(rdg.ResolveFrameNumber(), -1);
    rdg.StepFrame();
    rdg.BeforeDraw();
    EXPECT_FALSE(rdg.Timer.Exists) << "no list, no timer";
  }
}

TEST(RdgDescriptor, TheDurationSetsTheTimersInterval) {
  TRdgDescriptor rdg;
  Apply(rdg, {u"imgname=f%d.png<1-3>", u"duration=300"});
  rdg.BeforeDraw();
  // BeforeDraw makes a running timer: 300 ms over the three frames of 1-3 gives 100 ms per tick.
  EXPECT_EQ(rdg.Timer, (TRdgTimerState{true, true, 100}));

  // A pinned duration is spread over every line of the list (5 here).
  rdg.SetDuration(600);
  EXPECT_TRUE(rdg.DurationPinned);
  EXPECT_EQ(rdg.Timer.Interval, 120);
  // The list's own duration=300 line is kept, and the pinned value is written after it with its
  // mark.
  EXPECT_EQ(Written(rdg), u"duration=300|imgname=f%d.png<1-3>|duration!=600");
  // Unpinned again, the list's own duration line rules.
  rdg.SetDuration(-1);
  EXPECT_FALSE(rdg.DurationPinned);
  EXPECT_EQ(rdg.Duration, 300);
  EXPECT_EQ(rdg.Timer.Interval, 100);

  // A duration of 0 disables the timer at once, and BeforeDraw does not enable it again.
  rdg.SetDuration(0);
  EXPECT_FALSE(rdg.Timer.Enabled);
  rdg.BeforeDraw();
  EXPECT_FALSE(rdg.Timer.Enabled) << "no duration, no running timer";

  // A new list stops the timer and gives it the new first interval.
  Apply(rdg, {u"imgname=g%d.png<1-4>", u"duration=400"});
  // 400 ms over 1-4 gives 100 ms again; the timer still exists but is no longer enabled.
  EXPECT_EQ(rdg.Timer, (TRdgTimerState{true, false, 100}));
}

TEST(RdgDescriptor, InheritingTakesWhatIsNotPinnedAndWritingDropsWhatTheBaseSays) {
  TRdgDescriptor base;
  Apply(base, {u"imgname=a.png", u"imgrect!=0,0,40,20", u"imgalpha=100", u"imgsmooth=1", u"imgopt=3,3,3,3,2",
               u"tag=x"});
  TRdgDescriptor rdg;
  Apply(rdg, {u"imgname=base.rdg", u"imgalpha!=50", u"tag=x", u"own=1"});
  // rdg's pinned imgalpha!=50 wins over the base's 100. The rectangle, smoothing and margins come
  // from the base, with imgsmooth=1 read as psfFastSmooth and mode 2 as sdmFill, while rdg keeps
  // its own name.
  rdg.InheritFrom(base);
  EXPECT_EQ(rdg.ImgAlpha, 50);
  EXPECT_EQ(rdg.ImgRect, (TRdgRect{0, 0, 40, 20}));
  EXPECT_EQ(rdg.SmoothFilter, psfFastSmooth);
  EXPECT_EQ(rdg.ImgOpt.Left(), 3);
  EXPECT_EQ(rdg.ImgOpt.StretchMode(), sdmFill);
  EXPECT_EQ(rdg.ImgName, u"base.rdg");
  EXPECT_FALSE(rdg.Animated()) << "a base without a list raises no play index";
  // Lines equal to the base's are left out; the base's pinned rectangle came
  // in under its plain name.
  EXPECT_EQ(Written(rdg, &base), u"imgalpha!=50|imgname=base.rdg|imgrect=0,0,40,20|own=1|imgsmooth=1");
}

TEST(RdgDescriptor, InheritingAnAnimationCopiesItsListAndNamesIt) {
  TRdgDescriptor base;
  Apply(base, {u"imgname=f%d.png<1-3>", u"duration=300"});
  TRdgDescriptor rdg;
  Apply(rdg, {u"imgname=anim.rdg"});
  // The base's script and its 300 ms duration come across, the values gain PlayImgName and
  // PlayScript entries, and the frames then play as they do in the base.
  rdg.InheritFrom(base);
  EXPECT_TRUE(rdg.Animated());
  EXPECT_EQ(rdg.Duration, 300);
  EXPECT_EQ(rdg.Values.Values(u"PlayImgName"), u"f%d.png");
  EXPECT_EQ(rdg.Values.Values(u"PlayScript"), u"1-3");
  EXPECT_EQ(FramesShown(rdg, 4), (std::vector<int32_t>{1, 2, 3, 1}));
}

TEST(RdgDescriptor, ClearingAndCopying) {
  TRdgDescriptor source;
  Apply(source, {u"imgname=f%d.png<1-3>", u"duration!=90", u"imgrect!=1,2,3,4", u"imgopt!=1,1,1,1,1"});
  source.BeforeDraw();
  TRdgDescriptor copy;
  copy.CopyFrom(source);
  EXPECT_EQ(Written(copy), Written(source));
  // The copy has no timer yet. Its interval is the pinned 90 ms spread over the 5 lines of 1-3
  // (duration line, three frames, jump): 90 / 5 = 18.
  EXPECT_EQ(copy.Timer, (TRdgTimerState{false, false, 18}));
  EXPECT_EQ(FramesShown(copy, 2), (std::vector<int32_t>{1, 2}));

  // A null list with reset false clears the values and drops every pinned flag, so nothing is
  // written.
  copy.ApplyValues(nullptr, false, false);
  EXPECT_EQ(Written(copy), u"") << "nothing pinned, no name";
  EXPECT_FALSE(copy.HasName());
  EXPECT_FALSE(copy.Animated());
  EXPECT_FALSE(copy.DurationPinned || copy.ImgRectPinned || copy.AlphaPinned || copy.ImgOptPinned);
}

}  // namespace
