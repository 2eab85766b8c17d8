// The image button under Wine: its defaults and stored properties, the
// background and font colour a paint chooses, the icon (and its grey copy),
// the fade frames, the hit mask, the caption measured with the platform's
// DrawTextW, and auto size.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/button/image_button_win.h"
#include "engine/engine_startup.h"
#include "engine/image/design/design_rect.h"
#include "engine/image/picture/png_image_win.h"
#include "rtl/streams.h"
#include "rtl/writer.h"
#include "support/dib_surface.h"
#include "support/engine_form_test_win.h"
#include "test_pictures_win.h"
#include "vcl/forms.h"
#include "vcl/handle_owners.h"

namespace {

constexpr uint32_t kRed = 0xFF0000;  // DIB pixels: 0xRRGGBB
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kYellow = 0xFFFF00;
constexpr uint32_t kPurple = 0xFF00FF;
constexpr uint32_t kCyan = 0x00FFFF;
constexpr uint32_t kWhite = 0xFFFFFF;

// Paints the control into a given device context by sending WM_PAINT with the DC as wParam. The
// clip is first cut to the control's width and height, so nothing is drawn outside its own area of
// the surface.
void PaintInto(TControl& control, HDC dc) {
  TSavedDC saved(dc);
  IntersectClipRect(dc, 0, 0, control.Width(), control.Height());
  control.Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
}

// Streams the component with TWriter into memory and returns the raw bytes. A test can then look
// for a property's name in them to learn whether that property was stored.
std::string Written(TComponent& component) {
  TMemoryStream stream;
  TWriter writer(stream);
  writer.WriteComponent(component);
  const auto* bytes = static_cast<const char*>(stream.Memory());
  return std::string(bytes, bytes + stream.Size());
}

class ImageButton : public EngineFormTest {
 protected:
  // Each button is owned and parented by the test form and placed at the origin. Tests that make
  // one button per case delete it at the end of each pass, so cases never share a button.
  TRdImageButton* Button(int32_t width = 30, int32_t height = 30) {
    auto* b = new TRdImageButton(form_.get());
    b->SetParent(form_.get());
    b->SetBounds(0, 0, width, height);
    return b;
  }
};

TEST_F(ImageButton, AFreshButtonHasItsDefaultsAndWritesOnlyWhatDiffers) {
  TRdImageButton* b = Button();
  EXPECT_EQ(b->ButtonState(), ibsNormal);
  EXPECT_EQ(b->IconState(), iisNormal);
  EXPECT_EQ(b->CheckState(), cbUnchecked);
  EXPECT_EQ(b->CaptionSettings().text_offset, 20);
  EXPECT_EQ(b->IconLayout().offset, 10);
  EXPECT_EQ(b->CheckBoxLayout().offset, 10);
  EXPECT_EQ(b->FontColors().disabled, static_cast<TColor>(0xFF000015));
  EXPECT_EQ(b->FontColors().hover, kColorNotSet);
  EXPECT_FALSE(b->ControlStyle().Contains(csSetCaption));
  EXPECT_TRUE(b->ControlStyle().Contains(csCaptureMouse));

  // The text is captured before the font is made antialiased, so every name in the list must be
  // absent from a fresh button's stream.
  std::string text = Written(*b);
  b->SkinFont().SetAntialiased(true);
  for (const char* never : {"CheckState", "Checked", "SubCaptionFont", "SubCaptionDataFont", "OnMouseExit",
                            "FoundText", "TextOffset", "FontDisabledColor", "FontAntialiased"}) {
    EXPECT_EQ(text.find(never), std::string::npos) << never;
  }
  // A plain checked state writes Checked alone. CheckState appears only once the state is grayed,
  // which Checked cannot express.
  b->SetChecked(true);
  text = Written(*b);
  EXPECT_NE(text.find("Checked"), std::string::npos);
  EXPECT_EQ(text.find("CheckState"), std::string::npos);
  b->SetCheckState(cbGrayed);
  EXPECT_NE(Written(*b).find("CheckState"), std::string::npos);
}

TEST_F(ImageButton, SettingCheckedFiresOnCheckedChangedAndACaptionFollowsItsName) {
  TRdImageButton* b = Button();
  struct TCounter : TObject {
    int n = 0;
    void Count(TObject*) { ++n; }
  } counter;
  b->OnCheckedChanged = TNotifyEvent::Bind<&TCounter::Count>(&counter);
  // SetChecked(true) counts once. cbChecked is already the state and does not count. cbGrayed
  // counts again, giving two notifications, and a grayed button reads as not checked.
  b->SetChecked(true);
  b->SetCheckState(cbChecked);
  b->SetCheckState(cbGrayed);
  EXPECT_EQ(counter.n, 2);
  EXPECT_FALSE(b->Checked());

  // The caption tracks the name while it still equals the name. Once the caption is set to
  // something else (Other), renaming to Step3 leaves it alone.
  b->SetName(u"Step");
  EXPECT_EQ(b->Caption(), u"Step");
  b->SetName(u"Step2");
  EXPECT_EQ(b->Caption(), u"Step2");
  b->SetCaption(u"Other");
  b->SetName(u"Step3");
  EXPECT_EQ(b->Caption(), u"Other");
}

TEST_F(ImageButton, TheFontOverrideMessageReachesTheSubCaptionFonts) {
  TRdImageButton* b = Button();
  TFontOverride record;
  record.Flags = kFontOverrideName;
  record.Name = u"Courier New";
  // The record goes in lParam. Only the name flag is set, so only the font name is expected to
  // change.
  b->Perform(TRdImageButton::kFontOverrideMessage, 0, reinterpret_cast<LPARAM>(&record));
  for (const char16_t* name : {u"SubCaptionFont", u"SubCaptionDataFont"}) {
    // The sub-caption fonts are reached through their published-property info and read as object
    // properties.
    auto* font = static_cast<TFont*>(GetObjectProp(*b, *GetPropInfo(*b, name)));
    EXPECT_EQ(font->Name(), u"Courier New");
  }
  EXPECT_EQ(b->Font().Name(), u"Tahoma") << "the caption's own font is left alone";
}

TEST_F(ImageButton, ConstraintsKeepTheEdgeARightOrBottomCaptionHangsFrom) {
  struct {
    const char16_t* property;
    int64_t value;
    TRect expected;
  } const cases[] = {
      {u"ButtonCaptionAlignment", taRightJustify, Bounds(90, 10, 60, 50)},
      {u"TextAlignY", taAlignBottom, Bounds(50, 20, 60, 50)},
      {u"TextOffset", 20, Bounds(50, 10, 60, 50)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.expected.Left << "," << c.expected.Top);
    TRdImageButton* b = Button();
    // Each case starts from 100 x 60 at (50, 10) and is cut to 60 x 50. Right-justified keeps the
    // right edge at 150, so left becomes 90. Bottom-aligned keeps the bottom at 70, so top becomes
    // 20. A plain text offset keeps the top-left corner at (50, 10).
    b->SetBounds(50, 10, 100, 60);
    // TextTopOffset is zeroed first, so only the property under test decides which edge is kept.
    SetOrdProp(*b, *GetPropInfo(*b, u"TextTopOffset"), 0);
    SetOrdProp(*b, *GetPropInfo(*b, c.property), c.value);
    b->Constraints()->SetMaxWidth(60);
    b->Constraints()->SetMaxHeight(50);
    EXPECT_EQ(b->BoundsRect(), c.expected);
    delete b;
  }
}

TEST_F(ImageButton, PaintsTheBackgroundOfItsState) {
  struct {
    const char* name;
    TButtonState state;
    bool hover, enabled, expand;
    uint32_t expected;
  } const cases[] = {
      {"normal", ibsNormal, false, true, false, kRed},
      {"hovered", ibsNormal, true, true, false, kBlue},
      {"pressed under the mouse", ibsDown, true, true, false, kGreen},
      {"pressed, mouse gone", ibsDown, false, true, false, kRed},
      {"selected, hovered", ibsSelected, true, true, false, kYellow},
      {"disabled, hovered", ibsNormal, true, false, false, kPurple},
      {"expanded", ibsNormal, false, true, true, kCyan},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A 4 x 4 button gets 4 x 4 pictures, one colour per state, so the centre pixel (2, 2) shows
    // which picture was drawn.
    TRdImageButton* b = Button(4, 4);
    b->SetPicture(TRdImageButton::kImageNormal, SolidPicture(kRed).get());
    b->SetPicture(TRdImageButton::kImageOver, SolidPicture(kBlue).get());
    b->SetPicture(TRdImageButton::kImageDown, SolidPicture(kGreen).get());
    b->SetPicture(TRdImageButton::kImageSelected, SolidPicture(kYellow).get());
    b->SetPicture(TRdImageButton::kImageDisabled, SolidPicture(kPurple).get());
    b->SetPicture(TRdImageButton::kExpandImage, SolidPicture(kCyan).get());
    b->SetEnabled(c.enabled);
    // A disabled button gets no explicit state. Disabling alone must select the disabled picture,
    // even with hover on.
    if (c.enabled) b->SetButtonState(c.state);
    b->SetHover(c.hover);
    b->SetExpand(c.expand);
    DibSurface dib(4, 4);
    PaintInto(*b, dib.dc());
    EXPECT_EQ(dib.Rgb(2, 2), c.expected);
    delete b;
  }
}

TEST_F(ImageButton, TheCaptionTakesTheFontColourOfTheState) {
  struct {
    const char* name;
    TButtonState state;
    bool hover, checked;
    TColor expected;
  } const cases[] = {
      {"normal keeps the font's colour", ibsNormal, false, false, clWhite},
      {"hovered", ibsNormal, true, false, clRed},
      {"checked", ibsNormal, false, true, clLime},
      {"down", ibsDown, true, false, clBlue},
      {"disabled", ibsDisabled, false, false, clGray},
      {"selected", ibsSelected, false, true, clYellow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TRdImageButton* b = Button();
    b->Font().SetColor(clWhite);
    b->SetCaption(u"1");
    // Every state colour differs from the font's white, so the colour read back after the paint
    // shows the branch taken. Checked with selected gives yellow, and down with hover gives blue.
    for (const auto& [name, value] : {std::pair{u"FontHoverColor", clRed}, std::pair{u"FontCheckedColor", clLime},
                                      std::pair{u"FontDownColor", clBlue}, std::pair{u"FontDisabledColor", clGray},
                                      std::pair{u"FontSelectedColor", clYellow}}) {
      SetOrdProp(*b, *GetPropInfo(*b, name), value);
    }
    b->SetChecked(c.checked);
    if (c.state == ibsDisabled) {
      b->SetEnabled(false);
    } else {
      b->SetButtonState(c.state);
    }
    b->SetHover(c.hover);
    DibSurface dib(30, 30);
    PaintInto(*b, dib.dc());
    // The colour is read from the canvas font after painting, which is the one the caption was
    // drawn with.
    EXPECT_EQ(b->Canvas().Font().Color(), c.expected);
    delete b;
  }
}

TEST_F(ImageButton, DrawsItsIconAndADisabledButtonAGreyCopyOfIt) {
  TRdImageButton* b = Button(40, 20);
  b->SetPicture(TRdImageButton::kDnNormalIcon, SolidPicture(kRed).get());
  DibSurface dib(40, 20);
  PaintInto(*b, dib.dc());
  // Right-aligned with offset 10, centred vertically: (26, 8) to (30, 12).
  EXPECT_EQ(dib.Rgb(27, 9), kRed);
  // Column 25 is one pixel left of the icon, so the surface keeps its white there.
  EXPECT_EQ(dib.Rgb(25, 9), kWhite);

  b->SetEnabled(false);
  // The surface is refilled white so the second paint is judged on its own.
  dib.Fill(0xFFFFFFFF);
  PaintInto(*b, dib.dc());
  // The red icon's grey copy has (77 * 255) >> 8 = 76 in each channel, so the expected pixel is
  // 0x4C4C4C.
  const uint32_t grey = (77 * 255) >> 8;
  EXPECT_EQ(dib.Rgb(27, 9), grey << 16 | grey << 8 | grey);
}

TEST_F(ImageButton, FadeFramesBlendTheTwoPicturesByStep) {
  TRdImageButton* b = Button(4, 4);
  b->SetPicture(TRdImageButton::kImageNormal, SolidPicture(kRed).get());
  b->SetPicture(TRdImageButton::kImageOver, SolidPicture(kBlue).get());
  // HoverEffect ibeDouble allows fades. The mouse entering then starts a fade towards the over
  // picture, with direction 1.
  SetOrdProp(*b, *GetPropInfo(*b, u"HoverEffect"), ibeDouble);
  ASSERT_TRUE(b->FadeAllowed());
  b->Perform(CM_MOUSEENTER, 0, 0);
  ASSERT_EQ(b->FadeDirection(), 1);

  DibSurface dib(4, 4);
  PaintInto(*b, dib.dc());
  EXPECT_EQ(dib.Rgb(1, 1), kRed) << "step 0: the over picture at 0, the normal one at 255";

  // One tick moves the step from 0 to 90.
  b->FadeTick(nullptr);
  ASSERT_EQ(b->FadeStep(), 90);
  dib.Fill(0xFFFFFFFF);
  PaintInto(*b, dib.dc());
  // Blue at 90 over white, then red at 165 over that.
  const int after_blue_rg = 255 - 90;
  // Worked through, red is 165 + 165 * 90 / 255 = 165 + 58 = 223, green is 58 and blue is 90. The
  // tolerance of 2 allows for rounding in the blend.
  const int red = 165 + after_blue_rg * 90 / 255;
  const int green = after_blue_rg * 90 / 255;
  const uint32_t p = dib.Rgb(1, 1);
  EXPECT_NEAR(static_cast<int>(p >> 16), red, 2);
  EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), green, 2);
  EXPECT_NEAR(static_cast<int>(p & 0xFF), 90, 2);

  // Ticks until the fade ends, at most 20 times, so a fade that never stops fails instead of
  // hanging. When it ends, the step is back at 0.
  for (int i = 0; i < 20 && b->FadeDirection() != 0; ++i) b->FadeTick(nullptr);
  EXPECT_EQ(b->FadeDirection(), 0);
  EXPECT_EQ(b->FadeStep(), 0);
}

TEST_F(ImageButton, TheHitMaskIsMadeOnlyAfterAResizeAndBlackFallsThrough) {
  TRdImageButton* b = Button(8, 8);
  // The range picture has a black left column. Stretched with sdmFill from 4 to 8 pixels wide,
  // columns 0 and 1 are black and miss, while column 6 hits.
  b->SetPicture(TRdImageButton::kImageRange, SolidPicture(kWhite, true).get());
  b->ImageOption()->SetStretchMode(sdmFill);
  DibSurface dib(8, 8);
  // The mask is built during a paint, which is why one is drawn before the hit tests.
  PaintInto(*b, dib.dc());
  TPngImage* mask = b->RangeMask();
  ASSERT_EQ(mask->Width(), 8);
  EXPECT_FALSE(b->MaskHitTest(0, 4)) << "black left columns";
  EXPECT_TRUE(b->MaskHitTest(6, 4));
  // Through CM_HITTEST, with the point packed into lParam, a hit answers HTCLIENT and a miss
  // answers 0.
  EXPECT_EQ(b->Perform(CM_HITTEST, 0, MAKELPARAM(6, 4)), HTCLIENT);
  EXPECT_EQ(b->Perform(CM_HITTEST, 0, MAKELPARAM(0, 4)), 0);

  // Swapping in an all-white picture at the same size does not rebuild the mask, so (0, 4) still
  // misses.
  b->SetPicture(TRdImageButton::kImageRange, SolidPicture(kWhite).get());
  PaintInto(*b, dib.dc());
  EXPECT_EQ(b->RangeMask(), mask) << "same size: the old mask stays";
  EXPECT_FALSE(b->MaskHitTest(0, 4));

  // Widening to 12 forces a new mask from the current all-white picture, so (0, 4) now hits.
  b->SetBounds(0, 0, 12, 8);
  DibSurface wider(12, 8);
  PaintInto(*b, wider.dc());
  EXPECT_EQ(b->RangeMask()->Width(), 12);
  EXPECT_TRUE(b->MaskHitTest(0, 4));
}

TEST_F(ImageButton, AButtonTooLargeForAMaskPaintsAndHitsEverywhere) {
  TRdImageButton* b = Button();
  b->SetPicture(TRdImageButton::kImageRange, SolidPicture(kWhite, true).get());
  b->ImageOption()->SetStretchMode(sdmFill);
  // At 30000 x 30000 no mask is built. The paint must not throw, the mask stays empty, and every
  // point counts as a hit.
  b->SetBounds(0, 0, 30000, 30000);
  DibSurface dib(30, 30);
  EXPECT_NO_THROW(PaintInto(*b, dib.dc()));
  EXPECT_TRUE(b->RangeMask()->Empty());
  EXPECT_TRUE(b->MaskHitTest(0, 4));
}

TEST_F(ImageButton, CaptionsMeasuredByThePlatform) {
  struct {
    const char* name;
    String caption;
    int32_t width, height;
    bool word_wrap;
    bool ellipsis;
    int32_t lines;
  } const cases[] = {
      {"a step badge's digit", u"1", 30, 30, false, false, 1},
      {"too wide for one line", u"Systavo Skin Tool pictures", 50, 30, false, true, 1},
      {"five lines into two", u"alpha bravo charlie delta echo", 44, 2 * 13 + 4, true, true, 2},
      {"wrapped, fitting", u"alpha bravo", 44, 60, true, false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TRdImageButton* b = Button(c.width, c.height);
    b->Font().SetName(u"Tahoma");
    // A negative height sets the character height in pixels, fixing the text metrics the cases
    // depend on.
    b->Font().SetHeight(-11);
    SetOrdProp(*b, *GetPropInfo(*b, u"WordWrap"), c.word_wrap);
    // Setting the caption measures it with DrawTextW, and the ellipsis flag and line count come
    // from that measurement.
    b->SetCaption(c.caption);
    EXPECT_EQ(b->FoundTextEllipsis(), c.ellipsis);
    EXPECT_EQ(b->FoundTextDrawLine(), c.lines);
    const TRect t = b->TextRect();
    // In every case the text rectangle must stay inside the button's width.
    EXPECT_GE(t.Left, 0);
    EXPECT_LE(t.Right, c.width);
    delete b;
  }
}

TEST_F(ImageButton, AStepBadgesDigitIsCentred) {
  TRdImageButton* b = Button();
  b->Font().SetName(u"Tahoma");
  b->Font().SetHeight(14);
  b->SetCaption(u"1");
  const TRect t = b->TextRect();
  // The centre of the text rectangle must be within one pixel of 15, the middle of the 30 x 30
  // button, on both axes.
  EXPECT_NEAR(t.Left + t.Width() / 2, 15, 1);
  EXPECT_NEAR(t.Top + t.Height() / 2, 15, 1);
}

TEST_F(ImageButton, AutoSizeTakesThePicturesSizeOrTheWrappedTextsWithinMaxWidth) {
  TRdImageButton* b = Button(30, 30);
  b->SetAutoSize(true);
  b->SetPicture(TRdImageButton::kImageNormal, SolidPicture(kRed).get());
  // With AutoSize on, loading the 4 x 4 normal picture shrinks the 30 x 30 button to the picture's
  // size.
  EXPECT_EQ(b->Width(), 4);
  EXPECT_EQ(b->Height(), 4);

  TRdImageButton* t = Button(30, 30);
  t->Constraints()->SetMaxWidth(200);
  SetOrdProp(*t, *GetPropInfo(*t, u"WordWrap"), true);
  SetOrdProp(*t, *GetPropInfo(*t, u"AutoSizeByText"), true);
  // The caption is wider than 200 pixels on one line. With AutoSizeByText and word wrap, the width
  // stops at the maximum and the text wraps onto at least two lines without an ellipsis.
  t->SetCaption(u"a long caption that needs more than two hundred pixels, so that it has to wrap onto lines");
  EXPECT_LE(t->Width(), 200);
  EXPECT_GT(t->Width(), 100);
  EXPECT_GE(t->Height(), 2 * 13);
  EXPECT_EQ(t->FoundTextEllipsis(), false);
}

}  // namespace
