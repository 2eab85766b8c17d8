// The skin font inside the engine's start-up (skin style table, scratch
// images, the redirected text functions), under Wine.

#include "engine/style/fonts/rd_font_win.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine_startup.h"
#include "engine/image/picture/image_dc_registry_win.h"
#include "engine/style/fonts/font_size_offset_win.h"
#include "engine/style/redirection/text_replacements_win.h"
#include "engine/style/skin/skin_style_table.h"
#include "rtl/stringlist.h"
#include "rtl/sysutils.h"
#include "vcl/canvas.h"
#include "vcl/custom_controls.h"

#include "support/dib_surface.h"
#include "support/skin_font_canvas.h"

namespace {

class RdFontTest : public testing::Test {
 protected:
  // Every test needs the engine's skin table, scratch images and redirected text functions, so the
  // engine is started once for the whole suite and stopped after it; engine-wide settings such as
  // the skin size offset are put back by the tests that change them.
  static void SetUpTestSuite() { ASSERT_TRUE(StartEngine()); }
  static void TearDownTestSuite() { StopEngine(); }
};

// Counts OnChange notifications. Tests bind it through TNotifyEvent::Bind and set count back to
// zero between phases, so each check counts only the calls made since the reset.
struct TChangeCount : TObject {
  void Changed(TObject*) { ++count; }
  int count = 0;
};

// Registers the lines under the "font" section for the given skin class. The ASSERT only returns
// from this helper, so a rejected table fails the test but the caller still runs on.
void Skin(const char16_t* skin_class, std::initializer_list<const char16_t*> lines) {
  TStringList list;
  for (const char16_t* line : lines) list.Add(line);
  ASSERT_TRUE(SetSkinValues(u"font", skin_class, list));
}

// GetObjectW returns the number of bytes it wrote, so a full-size answer shows the handle really
// holds a font; lfQuality is where the antialiasing setting shows up.
BYTE HandleQuality(const TFont& font) {
  LOGFONTW logical{};
  EXPECT_EQ(GetObjectW(font.Handle(), sizeof logical, &logical), int(sizeof logical));
  return logical.lfQuality;
}

// The order is charset, colour, height, name, style, antialiasing, skin, shadow; the first five
// are the framework properties, and every expected vector below follows this order.
std::vector<bool> StoredDecisions(const TRdFont& font) {
  return {font.IsCharsetStored(),     font.IsColorStored(),      font.IsHeightStored(),
          font.IsNameStored(),        font.IsStyleStored(),      font.IsAntialiasedStored(),
          font.IsAllSkinStored(),     font.IsShadowGlowStored()};
}

// Gives each of the eight properties a value of the font's own.
void MakeEverythingOwn(TRdFont& font) {
  font.SetCharset(SYMBOL_CHARSET);
  font.SetColor(clRed);
  font.SetHeight(-21);
  font.SetName(u"Courier New");
  font.SetStyle({fsBold});
  font.SetAntialiased(true);
  // The skin class and the shadow live in sub-objects, yet changing them still makes those two
  // parts the font's own.
  font.AllSkin()->SetSkinClass(u"OwnCaption");
  font.ShadowGlow()->SetEnabled(true);
}

TEST_F(RdFontTest, StoredDecisionsByParentAndOwnFlags) {
  TFont framework_parent;
  TRdFont rd_parent;
  rd_parent.SetAntialiased(true);
  struct TCase {
    const char* Name;
    TFont* Parent;
    std::vector<bool> Followed;  // linked, nothing changed since
    bool SkinClassStored;
  } const cases[] = {
      // Without a parent the five framework properties are always stored,
      // the others when they say something.
      {"no parent", nullptr, {true, true, true, true, true, false, false, false}, true},
      // A framework font passes on no antialiasing, skin class or shadow.
      {"framework parent", &framework_parent, {false, false, false, false, false, false, false, false}, true},
      {"skin font parent", &rd_parent, {false, false, false, false, false, false, false, false}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRdFont font;
    // For each parent kind the test checks what is stored right after linking, then after every
    // part is made own, and finally that OnIsStored overrules it.
    font.LinkParentFont(c.Parent, true);
    EXPECT_EQ(StoredDecisions(font), c.Followed);
    EXPECT_EQ(font.AllSkin()->IsSkinClassStored(), c.SkinClassStored);
    // After linking, only a skin font parent makes ParentFont() true; once MakeEverythingOwn runs
    // it is false for every case.
    EXPECT_EQ(font.ParentFont(), c.Parent == &rd_parent);
    MakeEverythingOwn(font);
    // kRdFontPartCount matches the eight entries that StoredDecisions returns.
    EXPECT_EQ(StoredDecisions(font), std::vector<bool>(kRdFontPartCount, true));
    EXPECT_TRUE(font.AllSkin()->IsSkinClassStored());
    EXPECT_FALSE(font.ParentFont());

    // The owner may overrule each decision; it is told which one.
    struct TOverrule : TObject {
      // The handler receives the decision already made in stored, forces it to false and records
      // the rf index of the property that asked.
      void Decide(TObject*, int32_t index, bool& stored) {
        stored = false;
        last = index;
      }
      int32_t last = -1;
    } overrule;
    // All parts are own at this point and would be stored, so the two false answers can only come
    // from the handler.
    font.OnIsStored = TRdFontStoredEvent::Bind<&TOverrule::Decide>(&overrule);
    EXPECT_FALSE(font.IsStyleStored());
    EXPECT_EQ(overrule.last, rfStyle);
    EXPECT_FALSE(font.IsShadowGlowStored());
    EXPECT_EQ(overrule.last, rfShadowGlow);
  }
}

TEST_F(RdFontTest, FollowedPropertiesComeFromTheParentAndOwnOnesStay) {
  TRdFont parent;
  TRdFont font;
  font.LinkParentFont(&parent, true);
  // A setter called after linking makes that part own, so the parent's later Arial does not reach
  // it.
  font.SetName(u"Courier New");  // its own from now on
  parent.SetName(u"Arial");
  parent.SetHeight(-30);
  parent.SetAntialiased(true);
  parent.ShadowGlow()->SetEnabled(true);
  // Copies the parent's current values into the parts that are still followed: height -30,
  // antialiasing and shadow come across, and the own name stays.
  font.InheritParentFont();
  EXPECT_EQ(font.Name(), u"Courier New");
  EXPECT_EQ(font.Height(), -30);
  EXPECT_TRUE(font.Antialiased());
  EXPECT_TRUE(font.ShadowGlow()->Enabled());
  EXPECT_FALSE(font.IsOwn(rfHeight));
  EXPECT_FALSE(font.IsOwn(rfShadowGlow));
  EXPECT_TRUE(font.IsOwn(rfName));
}

TEST_F(RdFontTest, DefaultColourTakesTheParentsWithoutBecomingOwn) {
  TRdFont parent;
  parent.SetColor(clBlue);
  TRdFont font;
  font.LinkParentFont(&parent, true);
  font.SetColor(clRed);
  ASSERT_TRUE(font.IsColorStored());
  // On a linked font, clDefault takes the parent's blue and hands the colour back to the parent,
  // so it is no longer own or stored.
  font.SetColor(clDefault);
  EXPECT_EQ(font.Color(), clBlue);
  EXPECT_FALSE(font.IsOwn(rfColor));
  EXPECT_FALSE(font.IsColorStored());
}

TEST_F(RdFontTest, OneNotificationPerUpdateAndTheHandleIsAntialiased) {
  TRdFont font;
  TFont twin;  // the same attributes: the same shared handle
  // Equal attributes give an equal shared handle. After SetAntialiased the font gets a new handle,
  // while the twin keeps the old one at default quality.
  twin.Assign(&font);
  ASSERT_EQ(twin.Handle(), font.Handle());
  TChangeCount changes;
  font.OnChange = TNotifyEvent::Bind<&TChangeCount::Changed>(&changes);
  font.SetAntialiased(true);
  EXPECT_EQ(changes.count, 1);
  EXPECT_EQ(HandleQuality(font), ANTIALIASED_QUALITY);
  EXPECT_EQ(HandleQuality(twin), DEFAULT_QUALITY) << "a shared handle stays as it was";

  changes.count = 0;
  // Three changes inside the update bracket produce one notification at EndUpdate, and the handle
  // rebuilt afterwards is still antialiased.
  font.BeginUpdate();
  font.SetName(u"Arial");
  font.SetSize(14);
  font.SetStyle({fsItalic});
  EXPECT_EQ(changes.count, 0);
  font.EndUpdate();
  EXPECT_EQ(changes.count, 1);
  EXPECT_EQ(HandleQuality(font), ANTIALIASED_QUALITY);

  // A framework font's attributes (default quality) keep the antialiasing.
  changes.count = 0;
  // Assign takes the twin's attributes, including the Tahoma name, but not its default quality, so
  // the antialiasing set earlier is kept.
  font.Assign(&twin);
  EXPECT_EQ(changes.count, 1);
  EXPECT_EQ(font.Name(), u"Tahoma");
  EXPECT_EQ(HandleQuality(font), ANTIALIASED_QUALITY);

  font.SetAntialiased(false);
  EXPECT_EQ(HandleQuality(font), DEFAULT_QUALITY);
}

// Worked example: clRed (0x000000FF) with alpha 128 becomes 0x800000FF. Setting 255 gives plain
// clRed back. Setting 0 clears the byte, which reads back as 255. clNone reads as alpha 0, and
// clBtnFace is turned into RGB before the byte goes in.
TEST_F(RdFontTest, AlphaLivesInTheColoursHighByte) {
  struct TCase {
    TColor Color;
    std::optional<uint8_t> SetTo;
    TColor ExpectedColor;
    uint8_t ExpectedAlpha;
  } const cases[] = {
      {clRed, 128, TColor(0x800000FF), 128},
      {TColor(0x800000FF), 255, clRed, 255},
      {clRed, 0, clRed, 255},  // high byte 0 reads as opaque
      {TColor(0x400000FF), 0, clRed, 255},
      {clNone, std::nullopt, clNone, 0},
      {clDefault, std::nullopt, clDefault, 255},
      {clBtnFace, 128, TColor(0x80000000 | (ColorToRGB(clBtnFace) & 0xFFFFFF)), 128},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.Color);
    TRdFont font;
    font.SetColor(c.Color);
    if (c.SetTo) font.SetAlpha(*c.SetTo);
    EXPECT_EQ(font.Color(), c.ExpectedColor);
    EXPECT_EQ(font.Alpha(), c.ExpectedAlpha);
  }
}

TEST_F(RdFontTest, SizeAndMetrics) {
  TRdFont font;
  font.SetPixelsPerInch(96);
  // 12 points at 96 pixels per inch gives 12 × 96 / 72 = 16 pixels, which is stored as height -16.
  font.SetSize(12);
  EXPECT_EQ(font.Height(), -16);

  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  for (int32_t height : {-16, -40}) {
    SCOPED_TRACE(height);
    font.SetHeight(height);
    const HGDIOBJ old = SelectObject(dc, font.Handle());
    TEXTMETRICW metrics{};
    ASSERT_TRUE(GetTextMetricsW(dc, &metrics));
    SIZE extent{};
    // The sample mixes tall glyphs and glyphs that descend, so its extent height is the full line
    // height that FontHeight must match.
    ASSERT_TRUE(GetTextExtentPoint32W(dc, L"`ghj_", 5, &extent));
    // Puts the previous object back so the font's handle is not left selected when SetHeight
    // replaces it or when the DC is deleted.
    SelectObject(dc, old);
    EXPECT_EQ(font.FontHeight(), extent.cy);
    EXPECT_EQ(font.FontBaseLine(), metrics.tmDescent);
    EXPECT_EQ(font.FontTopLine(), metrics.tmInternalLeading);
  }
  DeleteDC(dc);
}

// The skin's -12 is 9 points at 96 pixels per inch. An offset of 2 makes it 11 points: 11 × 96 /
// 72 ≈ 14.7, which rounds to -15. When nothing was recorded beforehand, the height stays as the
// skin gives it and no default is kept.
TEST_F(RdFontTest, SkinHeightBecomesTheDefaultPlusTheSizeOffset) {
  struct TCase {
    const char16_t* SkinClass;
    int32_t Offset;
    int32_t RecordedBefore;
    int32_t ExpectedHeight;
    int32_t ExpectedDefault;
  } const cases[] = {
      {u"Offset0", 0, -11, -12, -12},
      {u"Offset2", 2, -11, -15, -12},  // size 11 at 96 pixels per inch
      {u"Unrecorded", 2, 0, -12, 0},   // nothing recorded: the value as set, nothing recorded
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.Offset << ", recorded " << c.RecordedBefore);
    SetSkinFontSizeOffset(c.Offset);
    TRdFont font;
    font.SetPixelsPerInch(96);
    font.SetDefaultHeight(c.RecordedBefore);
    // The table has no lines for this class yet, so nothing applies until ApplySkinValues. That
    // call then brings in the height, colour and name with one notification.
    font.AllSkin()->SetSkinClass(c.SkinClass);  // nothing in the table yet
    Skin(c.SkinClass, {u"Height=-12", u"Color=clRed", u"Name=Arial"});
    TChangeCount changes;
    font.OnChange = TNotifyEvent::Bind<&TChangeCount::Changed>(&changes);
    font.AllSkin()->ApplySkinValues(false);
    EXPECT_EQ(font.Height(), c.ExpectedHeight);
    EXPECT_EQ(font.DefaultHeight(), c.ExpectedDefault);
    EXPECT_EQ(font.Color(), clRed);
    EXPECT_EQ(changes.count, 1) << "the skin's lines announced once";
  }
  // The offset is engine-wide, so it is reset for the tests that follow.
  SetSkinFontSizeOffset(0);
}

// Default heights are looked up by font. Freeing a font must drop its record, or the new font at
// the same address would get offset 2 and end at -15 instead of -12.
TEST_F(RdFontTest, AFreedFontsDefaultHeightIsNotANewOnes) {
  Skin(u"Twelve", {u"Height=-12"});
  SetSkinFontSizeOffset(2);
  // Two fonts in turn at one address.
  std::optional<TRdFont> font;
  font.emplace();
  font->SetHeight(-11);
  ASSERT_EQ(GetDefaultHeight(*font), -11);  // recorded
  const void* address = &*font;
  font.reset();
  font.emplace();
  // std::optional builds its value in place, so the second font is expected to land at the same
  // address as the first.
  ASSERT_EQ(&*font, address);
  font->SetPixelsPerInch(96);
  font->AllSkin()->SetSkinClass(u"Twelve");
  EXPECT_EQ(font->Height(), -12);
  EXPECT_FALSE(HasDefaultHeight(*font));
  SetSkinFontSizeOffset(0);
}

TEST_F(RdFontTest, OverrideRecordAppliesWhatItCarries) {
  const uint8_t mask = 1u << fsBold;
  struct TCase {
    const char* Name;
    TFontOverride Record;
    String ExpectedName;
    TFontStyles ExpectedStyle;
    TFontCharset ExpectedCharset;
  } const cases[] = {
      {"all parts", {.Flags = 0x0F, .Name = u"Arial", .Charset = SYMBOL_CHARSET, .Style = 1u << fsBold},
       u"Arial", {fsBold}, SYMBOL_CHARSET},
      // A null name is no name: the other parts still apply.
      {"null name", {.Flags = 0x0E, .Name = nullptr, .Charset = SYMBOL_CHARSET, .Style = 1u << fsBold},
       u"Tahoma", {fsBold}, SYMBOL_CHARSET},
      // Within a mask only the masked styles change: italic stays.
      {"style mask", {.Flags = 0x08, .Style = 1u << fsBold, .StyleMask = &mask},
       u"Tahoma", {fsBold, fsItalic}, DEFAULT_CHARSET},
      {"no mask", {.Flags = 0x08, .Style = 1u << fsBold}, u"Tahoma", {fsBold}, DEFAULT_CHARSET},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRdFont font;
    // Starting from italic lets the mask case show that unmasked styles survive, while "no mask"
    // replaces the whole set.
    font.SetStyle({fsItalic});
    // A copy is used because ApplyFontOverride writes back into the record, as Result shows below.
    TFontOverride record = c.Record;
    font.ApplyFontOverride(record);
    EXPECT_EQ(font.Name(), c.ExpectedName);
    EXPECT_EQ(font.Style(), c.ExpectedStyle);
    EXPECT_EQ(font.Charset(), c.ExpectedCharset);
  }

  // The size part: two points above the default size, the growth written back.
  TRdFont font;
  font.SetPixelsPerInch(96);
  // At 96 pixels per inch, -12 is 9 points; SizeOffset 2 gives 11 points, and Result reports the
  // growth of 2.
  font.SetHeight(-12);  // 9 points
  TFontOverride grow{.SizeOffset = 2, .Flags = kFontOverrideSize};
  font.ApplyFontOverride(grow);
  EXPECT_EQ(font.Size(), 11);
  EXPECT_EQ(grow.Result, 2);

  // A followed property is not the override's to change.
  TRdFont parent;
  TRdFont child;
  child.LinkParentFont(&parent, true);
  TFontOverride rename{.Flags = kFontOverrideName, .Name = u"Arial"};
  // The name is still followed from the parent, so the override leaves it at the default Tahoma.
  child.ApplyFontOverride(rename);
  EXPECT_EQ(child.Name(), u"Tahoma");
}

TEST_F(RdFontTest, HeightDefaultIsStreamedOutsideTheDesigner) {
  TGraphicControl control(nullptr);
  control.SetName(u"Caption");
  // Built with the control as its owner, so the control's designing state decides whether
  // Height_Default is written.
  TRdFont font(&control, nullptr);
  font.SetDefaultHeight(-13);
  const auto written = [&] { return StringToUtf8(font.AllSkin()->CurrentValues().Text()); };
  EXPECT_NE(written().find("Height_Default=-13\r\n"), std::string::npos) << written();
  control.SetDesigning(true);
  EXPECT_EQ(written().find("Height_Default"), std::string::npos) << written();
  control.SetDesigning(false);

  // Height_Default in the skin table becomes the font's DefaultHeight as soon as the class is set.
  Skin(u"Defaulted", {u"Height_Default=-17"});
  font.AllSkin()->SetSkinClass(u"Defaulted");
  EXPECT_EQ(font.DefaultHeight(), -17);
}

TEST_F(RdFontTest, TextAtAlpha128HasGlyphAlpha128) {
  // The surface starts with every pixel zero, so any alpha found afterwards comes from the drawn
  // text.
  DibSurface surface(120, 30, 0);
  // Registering the DC keeps the glyphs' alpha. The canvas is detached and destroyed in the inner
  // scope before the registration is removed.
  AddAlphaPreservingDc(surface.dc());
  {
    TSkinFontCanvas canvas;
    canvas.SetHandle(surface.dc());
    canvas.SkinFont().SetName(u"Tahoma");
    canvas.SkinFont().SetHeight(-16);
    canvas.SkinFont().SetColor(clBlack);
    canvas.SkinFont().SetAlpha(128);
    canvas.Brush().SetStyle(bsClear);
    canvas.TextOut(4, 4, u"Alpha text");
    canvas.SetHandle(nullptr);
  }
  RemoveAlphaPreservingDc(surface.dc());
  int32_t highest = 0;
  int32_t glyph_pixels = 0;
  for (uint32_t pixel : surface.Pixels()) {
    // The alpha sits in the top byte of each 32-bit pixel. A tolerance of 1 allows for rounding,
    // and pixels at 127 or above count as full glyph pixels.
    const int32_t alpha = int32_t(pixel >> 24);
    highest = std::max(highest, alpha);
    if (alpha >= 127) ++glyph_pixels;
  }
  EXPECT_NEAR(highest, 128, 1) << surface.Picture(0);
  EXPECT_GT(glyph_pixels, 40) << "the glyphs' full pixels carry the font's alpha";
}

TEST_F(RdFontTest, ShadowFlagOnlyForAnEnabledShadow) {
  TFont framework;
  TRdFont plain;
  TRdFont shadowed;
  shadowed.ShadowGlow()->SetEnabled(true);
  // The shadow flag is added to the DrawText format only for a skin font whose shadow is enabled;
  // the framework font and the plain skin font get DT_LEFT back unchanged.
  EXPECT_EQ(WithFontShadow(framework, DT_LEFT), uint32_t(DT_LEFT));
  EXPECT_EQ(WithFontShadow(plain, DT_LEFT), uint32_t(DT_LEFT));
  EXPECT_EQ(WithFontShadow(shadowed, DT_LEFT), DT_LEFT | kTextShadowFlag);
}

}  // namespace
