// Where a follower goes after its source moved or resized: one table over
// the ways of following, their anchors, tracking and margins.

#include <gtest/gtest.h>

#include <string>

#include "engine/style/controls/auto_align_geometry.h"

namespace {

// Shows left and top, then the size, so a failed compare prints both rectangles in a readable
// form.
std::string Text(const TRect& r) {
  return std::to_string(r.Left) + "," + std::to_string(r.Top) + " " + std::to_string(r.Width()) + "x" +
         std::to_string(r.Height());
}

// The source was at (100, 100) 80 x 40 and is now at `source`; the follower
// is 30 x 20 at (100, 140) (right below it) unless a case says otherwise.
constexpr TRect kOldSource{100, 100, 180, 140};
// TRect holds left, top, right and bottom, so this follower is 30 x 20 with its top on
// kOldSource's bottom edge at 140.
constexpr TRect kFollower{100, 140, 130, 160};
// All four margins are zero, so the follower touches the source directly.
constexpr TRect kNoMargins{};
constexpr TRect kMargins{2, 3, 5, 7};  // left, top, right, bottom

TEST(AutoAlignGeometry, PlacesTheFollowerByWayAnchorsTrackAndMargins) {
  // The edges go from (100, 100, 180, 140) to (110, 90, 190, 130). In "bottom, moved" the
  // follower's top lands on 130 and its left moves from 100 to 110. With kMargins the top margin
  // of 3 becomes a gap, which gives 133.
  const TRect moved = Bounds(110, 90, 80, 40);    // by (10, -10)
  // In "bottom, grown" the bottom edge goes to 160 while the left stays still, so the follower
  // lands at (100, 160).
  const TRect grown = Bounds(100, 100, 100, 60);  // right and bottom edges out by 20
  // The edges become (90, 120, 210, 170). In "client, track" the follower fills them less
  // kMargins: left 92, top 123, right 210 − 5 = 205 and bottom 170 − 7 = 163, which is 113 x 40.
  const TRect both = Bounds(90, 120, 120, 50);    // left out by 10, right out by 30, down by 20
  struct TCase {
    const char* Name;
    TAlign Align;
    TAnchors Anchors;
    bool Track;
    TRect Margins, Own, Source, Expected;
  } const cases[] = {
      // Below: the top edge sits on the source's bottom, left follows moves.
      {"bottom, moved", alBottom, {akLeft, akTop}, false, kNoMargins, kFollower, moved, Bounds(110, 130, 30, 20)},
      {"bottom, grown", alBottom, {akLeft, akTop}, false, kNoMargins, kFollower, grown, Bounds(100, 160, 30, 20)},
      {"bottom + right anchor takes the width change", alBottom, {akLeft, akTop, akRight}, false, kNoMargins,
       kFollower, both, Bounds(90, 170, 70, 20)},
      {"bottom, right anchor only keeps to the right edge", alBottom, {akRight}, false, kNoMargins, kFollower,
       both, Bounds(130, 170, 30, 20)},
      {"bottom, top margin is the gap", alBottom, {akLeft, akTop}, false, kMargins, kFollower, moved,
       Bounds(110, 133, 30, 20)},
      {"bottom, track copies the left", alBottom, {akLeft, akTop}, true, kNoMargins, Bounds(5, 5, 30, 20), moved,
       Bounds(110, 130, 30, 20)},
      {"bottom, track with right anchor only: right edges meet", alBottom, {akRight}, true, kNoMargins,
       Bounds(5, 5, 30, 20), both, Bounds(180, 170, 30, 20)},
      // Above: bottom margin is the gap.
      {"top, default anchors", alTop, {akLeft, akBottom}, false, kMargins, kFollower, moved, Bounds(110, 63, 30, 20)},
      // Left and right: the vertical rule.
      {"left, default anchors", alLeft, {akTop, akRight}, false, kMargins, kFollower, moved, Bounds(75, 130, 30, 20)},
      {"right, left margin is the gap", alRight, {akLeft, akTop}, false, kMargins, kFollower, moved,
       Bounds(192, 130, 30, 20)},
      {"right + bottom anchor takes the height change", alRight, {akLeft, akTop, akBottom}, false, kNoMargins,
       Bounds(180, 100, 30, 40), both, Bounds(210, 120, 30, 50)},
      {"right, bottom anchor only keeps to the bottom edge", alRight, {akBottom}, false, kNoMargins,
       Bounds(180, 100, 30, 40), both, Bounds(210, 130, 30, 40)},
      {"right, track copies the top", alRight, {akLeft, akTop}, true, kNoMargins, Bounds(0, 0, 30, 20), moved,
       Bounds(190, 90, 30, 20)},
      // Covering.
      {"client, track fills inside the margins", alClient, {akLeft, akTop, akRight, akBottom}, true, kMargins,
       Bounds(0, 0, 1, 1), both, Bounds(92, 123, 113, 40)},
      {"client, still near edges snap to the margins, moved far edges grow it", alClient,
       {akLeft, akTop, akRight, akBottom}, false, kMargins, Bounds(101, 101, 10, 10), grown, Bounds(102, 103, 30, 30)},
      {"client, still far edges keep the margins", alClient, {akLeft, akTop, akRight, akBottom}, false, kMargins,
       Bounds(101, 101, 10, 10), Bounds(100, 100, 80, 40), Bounds(102, 103, 180 - 5 - 102, 140 - 7 - 103)},
      {"client, moved source moves the follower", alClient, {akLeft, akTop, akRight, akBottom}, false, kMargins,
       Bounds(102, 103, 73, 30), moved, Bounds(112, 93, 73, 30)},
      {"client, right only: still right edge keeps the margin", alClient, {akRight}, false, kMargins,
       Bounds(120, 110, 20, 10), Bounds(100, 100, 80, 40), Bounds(155, 110, 20, 10)},
      {"client, right only: moved right edge moves it", alClient, {akRight}, false, kMargins, Bounds(120, 110, 20, 10),
       grown, Bounds(140, 110, 20, 10)},
      // Custom: moves and resizes by the change, never copies.
      {"custom, all anchors", alCustom, {akLeft, akTop, akRight, akBottom}, true, kMargins, Bounds(10, 10, 30, 20),
       both, Bounds(0, 30, 70, 30)},
      {"custom, right and bottom only", alCustom, {akRight, akBottom}, false, kNoMargins, Bounds(10, 10, 30, 20),
       both, Bounds(40, 40, 30, 20)},
      // None: stays.
      {"none", alNone, {akLeft, akTop}, true, kMargins, kFollower, both, kFollower},
  };
  // Each row is one call, and the row's name is printed when its rectangle differs.
  for (const TCase& c : cases) {
    // Both the old and the new source are passed, so each edge's change can be applied and not
    // only the new place. For example, "custom, all anchors" shifts (10, 10, 40, 30) by left −10,
    // top +20, right +30 and bottom +30, giving (0, 30, 70, 60).
    const TRect got = AutoAlignBounds({c.Align, c.Anchors, c.Track}, c.Own, kOldSource, c.Source, c.Margins);
    EXPECT_EQ(Text(got), Text(c.Expected)) << c.Name;
  }
}

// By default the edge that faces the source is anchored along with left or top on the other axis:
// alTop gets akBottom, alLeft gets akRight, and alBottom and alRight get akTop and akLeft. alNone
// and alCustom get left and top.
TEST(AutoAlignGeometry, DefaultAnchorsAndTheFollowersOwnAnchors) {
  EXPECT_EQ(DefaultAutoAlignAnchors(alTop), (TAnchors{akLeft, akBottom}));
  EXPECT_EQ(DefaultAutoAlignAnchors(alBottom), (TAnchors{akLeft, akTop}));
  EXPECT_EQ(DefaultAutoAlignAnchors(alLeft), (TAnchors{akTop, akRight}));
  EXPECT_EQ(DefaultAutoAlignAnchors(alRight), (TAnchors{akLeft, akTop}));
  EXPECT_EQ(DefaultAutoAlignAnchors(alClient), (TAnchors{akLeft, akTop, akRight, akBottom}));
  EXPECT_EQ(DefaultAutoAlignAnchors(alNone), (TAnchors{akLeft, akTop}));
  EXPECT_EQ(DefaultAutoAlignAnchors(alCustom), (TAnchors{akLeft, akTop}));

  // In these rows an end-side anchor becomes its start side on the way's axis (akBottom to akTop
  // under alBottom, akRight to akLeft under alLeft, both under alClient), and the other anchors
  // stay as given.
  EXPECT_EQ(FollowerControlAnchors(alBottom, {akLeft, akRight, akBottom}), (TAnchors{akLeft, akTop, akRight}));
  EXPECT_EQ(FollowerControlAnchors(alLeft, {akTop, akRight, akBottom}), (TAnchors{akLeft, akTop, akBottom}));
  EXPECT_EQ(FollowerControlAnchors(alClient, {akRight, akBottom}), (TAnchors{akLeft, akTop}));
}

}  // namespace
