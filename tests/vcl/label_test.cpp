/*
 * Checks TLabel's auto size, text placement, wrapping, transparency, disabled look and link hover
 * by measuring text with the system and reading painted pixels back. TextSize gives the width and
 * line height the label should take; InkBounds and LongestInkRow find where non-background pixels
 * landed. Each test builds a label on a TestHost with AddLabel, changes its properties and either
 * reads its bounds or paints the host into a DibSurface.
 */
#include "vcl/label.h"

#include <gtest/gtest.h>

#include <string>

#include "control_fixtures.h"
#include "support/dib_surface.h"
#include "rtl/wide_string.h"
#include "vcl/handle_owners.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kYellow = 0xFFFF00;

// The size of `text` in `font` as the system measures one line.
TSize TextSize(const TFont& font, const std::u16string& text) {
  // The text is measured on a screen DC with the font selected and the old object put back
  // afterwards; the height is the font's tmHeight, not the extent's.
  TWindowDC screen(nullptr);
  HGDIOBJ old = SelectObject(screen.Handle(), font.Handle());
  SIZE size{};
  GetTextExtentPoint32W(screen.Handle(), reinterpret_cast<const wchar_t*>(text.c_str()),
                        static_cast<int>(text.size()), &size);
  TEXTMETRICW metrics{};
  GetTextMetricsW(screen.Handle(), &metrics);
  SelectObject(screen.Handle(), old);
  return {size.cx, metrics.tmHeight};
}

// The smallest rectangle holding every pixel that is not `background`.
TRect InkBounds(const DibSurface& surface, uint32_t background, TRect area) {
  // Starts inside out, with Left and Top at the far edges, so an area with no ink gives a
  // rectangle with Left >= Right that reports empty, e.g. (130, 70, 10, 10) for area (10, 10, 130,
  // 70).
  TRect ink{area.Right, area.Bottom, area.Left, area.Top};
  for (int y = area.Top; y < area.Bottom; ++y) {
    for (int x = area.Left; x < area.Right; ++x) {
      if (surface.Rgb(x, y) == background) continue;
      ink.Left = std::min(ink.Left, x);
      ink.Top = std::min(ink.Top, y);
      ink.Right = std::max(ink.Right, x + 1);
      ink.Bottom = std::max(ink.Bottom, y + 1);
    }
  }
  return ink;
}

TEST(LabelAutoSize, TakesTheSizeOfItsTextAsCaptionFontAndWrappingChange) {
  TestHost host(nullptr, 300, 200);
  auto* label = AddLabel(host, u"Hello", Rect(10, 10, 20, 20));
  const TSize hello = TextSize(label->Font(), u"Hello");
  EXPECT_EQ(label->BoundsRect(), Bounds(10, 10, hello.cx, hello.cy));

  // Accelerator marks are not measured while they are shown as underlines.
  label->SetCaption(u"&Save");
  // While accelerators show, the ampersand becomes an underline and is not measured; with them off
  // it is drawn and counted.
  EXPECT_EQ(label->Width(), TextSize(label->Font(), u"Save").cx);
  label->SetShowAccelChar(false);
  EXPECT_EQ(label->Width(), TextSize(label->Font(), u"&Save").cx);

  // An empty caption still takes one line.
  label->SetCaption(u"");
  EXPECT_EQ(label->Height(), hello.cy);

  // A right-aligned label grows to the left.
  label->SetCaption(u"Hello");
  label->SetAlignment(taRightJustify);
  // The right edge before the longer caption; auto size must move Left so this edge stays.
  const int32_t right = label->Left() + label->Width();
  label->SetCaption(u"Hello, world");
  EXPECT_EQ(label->Left() + label->Width(), right);
  EXPECT_EQ(label->Width(), TextSize(label->Font(), u"Hello, world").cx);

  // A bigger font makes a taller label.
  label->Font().SetHeight(-20);
  EXPECT_EQ(label->Height(), TextSize(label->Font(), u"Hello, world").cy);
  EXPECT_GT(label->Height(), hello.cy);

  // Wrapped, the width stays and the lines stack up.
  label->Font().SetHeight(-11);
  label->SetAlignment(taLeftJustify);
  label->SetAutoSize(false);
  label->SetWidth(60);
  label->SetWordWrap(true);
  label->SetCaption(u"one two three four five");
  // Auto size is off, so the new caption and wrapping leave the height as it was.
  EXPECT_EQ(label->Height(), hello.cy) << "no auto size: the size stays";
  label->SetAutoSize(true);
  EXPECT_EQ(label->Width(), 60);
  EXPECT_GE(label->Height(), 3 * hello.cy);
  // A whole number of lines: wrapped text grows in steps of one line height.
  EXPECT_EQ(label->Height() % hello.cy, 0);
}

struct PlacementCase {
  const char* name;
  TAlignment alignment;
  TTextLayout layout;
  // Where the ink must lie within the 120 x 60 label: left third, middle or
  // right third; top third, middle or bottom third.
  int column;
  int row;
};

TEST(LabelPaint, AlignmentAndLayoutPlaceTheText) {
  const PlacementCase cases[] = {
      {"left top", taLeftJustify, tlTop, 0, 0},      {"right top", taRightJustify, tlTop, 2, 0},
      {"center center", taCenter, tlCenter, 1, 1},   {"left bottom", taLeftJustify, tlBottom, 0, 2},
      {"right center", taRightJustify, tlCenter, 2, 1},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost host(nullptr, 140, 80);
    auto* label = AddLabel(host, u"Ab", Rect(10, 10, 130, 70));
    label->SetAutoSize(false);
    label->SetBoundsRect(Rect(10, 10, 130, 70));
    label->SetAlignment(c.alignment);
    label->SetLayout(c.layout);
    host.Open();
    DibSurface surface(140, 80);
    host.PaintTo(surface.dc(), 0, 0);
    const TRect ink = InkBounds(surface, kWhite, Rect(10, 10, 130, 70));
    ASSERT_FALSE(ink.IsEmpty()) << surface.Picture(kWhite);
    // Ink centre relative to the label's left and top; with a 120-wide label, cx * 3 / 120 is 0
    // below 40, 1 from 40 to 79 and 2 from 80, e.g. cx 65 gives column 1.
    const int32_t cx = (ink.Left + ink.Right) / 2 - 10;
    const int32_t cy = (ink.Top + ink.Bottom) / 2 - 10;
    EXPECT_EQ(cx * 3 / 120, c.column) << "ink centre x " << cx;
    EXPECT_EQ(cy * 3 / 60, c.row) << "ink centre y " << cy;
  }
}

TEST(LabelPaint, WordWrapBreaksBetweenWords) {
  TestHost host(nullptr, 100, 80);
  auto* label = AddLabel(host, u"alpha beta", Rect(0, 0, 100, 80));
  label->SetAutoSize(false);
  // Narrow enough that "alpha beta" cannot fit on one line, so only wrapping moves "beta" down.
  label->SetBoundsRect(Rect(0, 0, TextSize(label->Font(), u"alpha b").cx, 80));
  host.Open();
  DibSurface surface(100, 80);
  host.PaintTo(surface.dc(), 0, 0);
  const int32_t line = TextSize(label->Font(), u"alpha").cy;
  // Without wrapping the text stays on one line and is cut, so the second line's band is empty.
  EXPECT_TRUE(InkBounds(surface, kWhite, Rect(0, line, 100, 2 * line)).IsEmpty())
      << "one line without wrapping" << surface.Picture(kWhite);
  label->SetWordWrap(true);
  host.PaintTo(surface.dc(), 0, 0);
  EXPECT_FALSE(InkBounds(surface, kWhite, Rect(0, line, 100, 2 * line)).IsEmpty())
      << "beta on the second line" << surface.Picture(kWhite);
}

TEST(LabelPaint, TransparentShowsTheParentAndOpaqueFillsItsColour) {
  TestHost host(nullptr, 100, 40);
  host.SetColor(clRed);
  auto* label = AddLabel(host, u"x", Rect(10, 10, 90, 30));
  label->SetAutoSize(false);
  label->SetBoundsRect(Rect(10, 10, 90, 30));
  label->SetColor(clYellow);
  host.Open();
  DibSurface surface(100, 40);

  host.PaintTo(surface.dc(), 0, 0);
  // (80, 25) lies inside the label but beyond the single "x", so it shows only the background the
  // label fills.
  EXPECT_EQ(surface.Rgb(80, 25), kYellow);
  EXPECT_TRUE(label->ControlStyle().Contains(csOpaque));

  label->SetTransparent(true);
  EXPECT_FALSE(label->ControlStyle().Contains(csOpaque));
  host.PaintTo(surface.dc(), 0, 0);
  EXPECT_EQ(surface.Rgb(80, 25), kRed);
  EXPECT_GT(surface.CountOther(10, 10, 90, 30, kRed), 0) << "the text is still drawn";

  // Disabled: engraved, in the shadow colour over a light copy.
  label->SetEnabled(false);
  host.PaintTo(surface.dc(), 0, 0);
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  // GetSysColor gives 0x00BBGGRR; reordered into 0xRRGGBB to match surface.Rgb.
  const uint32_t shadow_rgb = (GetRValue(shadow) << 16) | (GetGValue(shadow) << 8) | GetBValue(shadow);
  const int32_t other = surface.CountOther(10, 10, 90, 30, kRed);
  const int32_t not_shadow = [&] {
    int32_t count = 0;
    for (int y = 10; y < 30; ++y) {
      for (int x = 10; x < 90; ++x) count += surface.Rgb(x, y) != kRed && surface.Rgb(x, y) != shadow_rgb;
    }
    return count;
  }();
  // Every text pixel counts in `other`; those in the shadow colour count only there, so `other`
  // exceeds `not_shadow` exactly when some are in the shadow colour.
  EXPECT_GT(other, not_shadow) << "some text pixels in the shadow colour";
  EXPECT_GT(not_shadow, 0) << "and the light copy beside them";
}

// The longest run of ink on one row of `area`.
int LongestInkRow(const DibSurface& surface, uint32_t background, TRect area) {
  int longest = 0;
  for (int y = area.Top; y < area.Bottom; ++y) {
    int run = 0;
    for (int x = area.Left; x < area.Right; ++x) {
      // A background pixel ends the run; any other pixel extends it, so an underline shows as one
      // long run and separate letters as short ones.
      run = surface.Rgb(x, y) == background ? 0 : run + 1;
      longest = std::max(longest, run);
    }
  }
  return longest;
}

TEST(LabelPaint, AHoveredLinkIsUnderlinedAndLosesOnlyTheUnderlineOnLeaving) {
  TestHost host(nullptr, 200, 60);
  // Narrow letters with spaces, so before hovering no row has a run near the label's width.
  auto* label = AddLabel(host, u"ii ii ii ii", Rect(20, 20, 20, 20));
  label->Font().SetColor(clBlue);
  label->Font().SetStyle({fsBold});
  LinkHover hover;
  label->OnMouseEnter = MakeEvent<&LinkHover::Enter>(&hover);
  label->OnMouseLeave = MakeEvent<&LinkHover::Leave>(&hover);
  host.Open();
  const TRect area = label->BoundsRect();
  DibSurface surface(200, 60);
  host.PaintTo(surface.dc(), 0, 0);
  const int before = LongestInkRow(surface, kWhite, area);

  // Client point (25, 25) falls inside the label, which auto size placed at (20, 20), so the label
  // hears a mouse enter.
  SendMessageW(host.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(25, 25));
  EXPECT_EQ(label->Font().Style(), (TFontStyles{fsBold, fsUnderline}));
  host.PaintTo(surface.dc(), 0, 0);
  EXPECT_GE(LongestInkRow(surface, kWhite, area), area.Width() * 9 / 10)
      << "an underline across the text" << surface.Picture(kWhite);
  EXPECT_LT(before, area.Width() / 2) << "letters with gaps before";

  // Point (5, 5) is outside the label, so this move makes it hear the leave and drop only the
  // underline.
  SendMessageW(host.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(label->Font().Style(), (TFontStyles{fsBold}));
  host.PaintTo(surface.dc(), 0, 0);
  EXPECT_EQ(LongestInkRow(surface, kWhite, area), before);
}

}  // namespace
