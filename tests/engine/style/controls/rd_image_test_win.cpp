// The skinned image control (placement, paint events, when it is opaque,
// drawing through its picture option) and the engine's versions of the
// framework image's paint and of the glass marking.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_startup.h"
#include "engine/image/picture/png_image_win.h"
#include "engine/style/controls/image_hooks_win.h"
#include "engine/style/controls/rd_image_win.h"
#include "rtl/reader.h"
#include "rtl/streams.h"
#include "rtl/writer.h"
#include "support/dib_surface.h"
#include "support/engine_form_test_win.h"
#include "vcl/bitmap.h"
#include "vcl/forms.h"
#include "vcl/handle_owners.h"
#include "vcl/image.h"
#include "vcl/panels.h"
#include "vcl/replaceable.h"
#include "vcl/standard_classes.h"

namespace {

constexpr uint32_t kBlueRgb = 0x0000FF;
constexpr uint32_t kRedRgb = 0xFF0000;
constexpr uint32_t kGreenRgb = 0x00FF00;

// Paints `control` into `dc` as its parent would: origin at the control,
// clipped to it.
void PaintInto(TControl& control, HDC dc) {
  // The clip goes on inside the saved state, so it lasts only for this paint; it limits drawing to
  // the control's own width and height, as a parent's paint would.
  TSavedDC saved(dc);
  IntersectClipRect(dc, 0, 0, control.Width(), control.Height());
  // The DC travels in wParam, so the control paints into this surface rather than into its own
  // window.
  control.Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
}

// A 24-bit picture of one colour with a red border of `border` pixels.
std::unique_ptr<TBitmap> SolidBitmap(int32_t width, int32_t height, TColor color, int32_t border = 0) {
  // The whole picture is filled red first and the inner rectangle in `color` after, so with the
  // default border of 0 no red is left; with 20 x 10 and a border of 2 the colour covers (2, 2) to
  // (18, 8).
  auto bitmap = std::make_unique<TBitmap>(width, height, pf24bit);
  bitmap->Canvas().Brush().SetColor(clRed);
  bitmap->Canvas().FillRect(Rect(0, 0, width, height));
  bitmap->Canvas().Brush().SetColor(color);
  bitmap->Canvas().FillRect(Rect(border, border, width - border, height - border));
  return bitmap;
}

// An engine PNG of one colour; with alpha below 255 it has an alpha plane.
TPngImagePtr SolidPng(int32_t width, int32_t height, TColor color, uint8_t alpha = 255) {
  TPngImagePtr png(CreateObject<TPngImage>());
  // The height comes before the width here; the colour type with an alpha plane is chosen only
  // when `alpha` is below 255.
  png->CreateBlank(alpha < 255 ? kPngTrueColorAlpha : kPngTrueColor, 8, false, false, height, width);
  // A high byte of 0xFF would name a system or skin colour: opaque is 0.
  const TColor pixel = TColor((uint32_t(color) & 0xFFFFFF) | (alpha < 255 ? uint32_t(alpha) << 24 : 0));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) png->SetPixel(x, y, pixel);
    // Only a picture with an alpha plane hands back an alpha line, so the alpha bytes are filled
    // just for the translucent case.
    if (uint8_t* alpha_line = png->GetAlphaLine(y)) std::fill_n(alpha_line, width, alpha);
  }
  return png;
}

// The top byte of a surface pixel is its alpha; the glass tests read it here.
uint8_t AlphaAt(const DibSurface& surface, int x, int y) { return uint8_t(surface.Pixel(x, y) >> 24); }

class RdImageTest : public EngineFormTest {
 protected:
  // The new control is owned by the form and parented to it, so it goes with the form; the looping
  // tests delete their own controls so that no case sees an earlier one.
  template <class T>
  T* Place(TRect bounds) {
    auto* control = new T(form_.get());
    control->SetParent(form_.get());
    control->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    return control;
  }
};

// Worked through the first rows in the 100 x 100 control: 400 x 200 kept in proportion scales by
// 100/400 to 100 x 50; centred it drops by (100 - 50) / 2 = 25; 300 x 299 gives 299 * 100 / 300 =
// 99.67, kept as 99; a centred 3 x 3 starts at (100 - 3) / 2 = 48.5, kept as 48.
TEST_F(RdImageTest, DestRectPlacesThePictureLikeTheFrameworksImage) {
  struct Case {
    int32_t picture_w, picture_h;
    bool stretch, proportional, center;
    TRect expected;  // in a 100 x 100 control
  };
  const Case cases[] = {
      {400, 200, false, true, false, Rect(0, 0, 100, 50)},
      {400, 200, false, true, true, Rect(0, 25, 100, 75)},
      {200, 400, false, true, true, Rect(25, 0, 75, 100)},
      {300, 299, false, true, false, Rect(0, 0, 100, 99)},   // truncated, not rounded
      {40, 20, false, true, false, Rect(0, 0, 40, 20)},      // proportional alone never enlarges
      {40, 20, true, true, false, Rect(0, 0, 100, 50)},      // stretched keeping the ratio
      {40, 20, true, false, false, Rect(0, 0, 100, 100)},    // stretched to the client
      {40, 20, false, false, true, Rect(30, 40, 70, 60)},    // small and centred
      {150, 150, false, false, true, Rect(-25, -25, 125, 125)},  // large and centred: cut on every side
      {3, 3, false, false, true, Rect(48, 48, 51, 51)},      // odd remainder rounds towards zero
  };
  // One control serves every case; each case sets the picture and all three flags again, so
  // nothing carries over from the case before.
  auto* image = Place<TRdImage>(Bounds(0, 0, 100, 100));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.picture_w) + "x" + std::to_string(c.picture_h) + (c.stretch ? " stretch" : "") +
                 (c.proportional ? " proportional" : "") + (c.center ? " center" : ""));
    image->Picture()->Assign(SolidBitmap(c.picture_w, c.picture_h, clBlue).get());
    image->SetStretch(c.stretch);
    image->SetProportional(c.proportional);
    image->SetCenter(c.center);
    EXPECT_EQ(image->DestRect(), c.expected);
  }
}

// Records what the canvas shows inside the picture's place at each event.
struct PaintEvents : TObject {
  std::vector<std::string> seen;
  void Record(const char* name, TObject* sender) {
    auto* image = static_cast<TRdImage*>(sender);
    // The point (10, 10) lies inside the 20 x 20 picture drawn at the origin; RGB(0, 0, 255) is
    // the blue that the picture is filled with.
    const COLORREF at = GetPixel(image->Canvas().Handle(), 10, 10);
    seen.push_back(std::string(name) + (at == RGB(0, 0, 255) ? " picture" : " no picture"));
  }
  void Paint(TObject* sender) {
    Record("OnPaint", sender);
    // What OnPaint draws lies under the picture.
    auto* image = static_cast<TRdImage*>(sender);
    // The whole control is filled lime, so whatever the picture later leaves uncovered stays lime.
    image->Canvas().Brush().SetColor(clLime);
    image->Canvas().FillRect(Rect(0, 0, image->Width(), image->Height()));
  }
  void PaintEnd(TObject* sender) { Record("OnPaintEnd", sender); }
};

TEST_F(RdImageTest, OnPaintComesBeforeThePictureAndOnPaintEndAfter) {
  auto* image = Place<TRdImage>(Bounds(0, 0, 40, 40));
  image->Picture()->Assign(SolidBitmap(20, 20, clBlue).get());
  PaintEvents events;
  image->OnPaint = MakeEvent<&PaintEvents::Paint>(&events);
  image->OnPaintEnd = MakeEvent<&PaintEvents::PaintEnd>(&events);
  DibSurface surface(40, 40);
  PaintInto(*image, surface.dc());
  // OnPaint must see no picture yet and OnPaintEnd must see it, which pins the picture between the
  // two events.
  EXPECT_EQ(events.seen, (std::vector<std::string>{"OnPaint no picture", "OnPaintEnd picture"}));
  // (30, 30) lies outside the 20 x 20 picture, so it keeps OnPaint's lime, which the surface reads
  // as 0x00FF00.
  EXPECT_EQ(surface.Rgb(30, 30), kGreenRgb) << "OnPaint's drawing stays where the picture is not";
  EXPECT_EQ(surface.Rgb(10, 10), kBlueRgb);
  // Once the paint has returned, the control no longer reports that it is drawing.
  EXPECT_FALSE(image->Drawing());
}

TEST_F(RdImageTest, OpaqueOnlyWhenNothingCanShowThrough) {
  enum Picture { kNone, kBitmap, kOpaquePng, kAlphaPng };
  struct Case {
    const char* name;
    Picture picture;
    bool stretch, transparent;
    TColor color;
    int32_t draw_alpha, draw_scale;
    bool opaque;
  };
  // The high byte 0x80 marks a colour carrying alpha; an alpha colour, clNone and a transparent
  // control all make a control without a picture not opaque.
  const TColor half_white = TColor(0x80FFFFFF);
  const Case cases[] = {
      {"no picture, filled", kNone, false, false, clWhite, 255, 100, true},
      {"no picture, transparent", kNone, false, true, clWhite, 255, 100, false},
      {"no picture, colour with alpha", kNone, false, false, half_white, 255, 100, false},
      {"no picture, clNone", kNone, false, false, clNone, 255, 100, false},
      {"bitmap covering", kBitmap, true, false, clWhite, 255, 100, true},
      {"bitmap not covering", kBitmap, false, false, clWhite, 255, 100, false},
      {"bitmap covering, transparent control", kBitmap, true, true, clWhite, 255, 100, false},
      {"opaque png covering", kOpaquePng, true, false, clWhite, 255, 100, true},
      {"png with alpha covering", kAlphaPng, true, false, clWhite, 255, 100, false},
      {"covering, skin translucent", kBitmap, true, false, clWhite, 128, 100, false},
      {"covering, skin scaled down", kBitmap, true, false, clWhite, 255, 50, false},
      {"covering, skin scaled up", kBitmap, true, false, clWhite, 255, 150, true},
  };
  // Each case builds a fresh 40 x 40 control and deletes it at the end. A 20 x 20 picture covers
  // the control only when it is stretched, and covering alone is not enough: a translucent PNG, a
  // transparent control, a draw value 0 below 255 or a draw value 1 below 100 each lose
  // opaqueness.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* image = Place<TRdImage>(Bounds(0, 0, 40, 40));
    image->AllSkin()->SetDrawValue(0, c.draw_alpha);
    image->AllSkin()->SetDrawValue(1, c.draw_scale);
    image->SetColor(c.color);
    image->SetStretch(c.stretch);
    image->SetTransparent(c.transparent);
    if (c.picture == kBitmap) image->Picture()->Assign(SolidBitmap(20, 20, clBlue).get());
    if (c.picture == kOpaquePng) image->Picture()->Assign(SolidPng(20, 20, clBlue).get());
    if (c.picture == kAlphaPng) image->Picture()->Assign(SolidPng(20, 20, clBlue, 128).get());
    EXPECT_EQ(image->ControlStyle().Contains(csOpaque), c.opaque);
    delete image;
  }
}

TEST_F(RdImageTest, DrawsThroughItsPictureOptionAndAnEmptyOptionTakesAThirdOfThePicture) {
  // A 30 x 30 picture: a red 10-pixel frame around blue.
  auto* image = Place<TRdImage>(Bounds(0, 0, 90, 60));
  // The pixels are changed through the control's own graphic after the assignment, so the frame is
  // what the control paints.
  image->Picture()->Assign(SolidPng(30, 30, clBlue).get());
  auto* png = static_cast<TPngImage*>(image->Picture()->Graphic());
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 30; ++x)
      if (x < 10 || x >= 20 || y < 10 || y >= 20) png->SetPixel(x, y, clRed);
  image->SetStretch(true);
  // Turning the option on with no sizes set gives each side a third of the 30-pixel picture, which
  // is 10.
  image->PictureOption()->SetEmpty(false);
  EXPECT_EQ(image->PictureOption()->Left(), 10);
  EXPECT_EQ(image->PictureOption()->Bottom(), 10);
  DibSurface surface(90, 60);
  PaintInto(*image, surface.dc());
  // Corners 1:1 and the frame 10 pixels wide at any size; stretched whole,
  // the frame would be 30 x 20 pixels.
  EXPECT_EQ(surface.CountOther(10, 10, 80, 50, kBlueRgb), 0) << surface.Picture(kRedRgb);
  EXPECT_EQ(surface.CountOther(0, 0, 90, 10, kRedRgb), 0) << surface.Picture(kRedRgb);
  EXPECT_EQ(surface.CountOther(80, 0, 90, 60, kRedRgb), 0) << surface.Picture(kRedRgb);
}

TEST_F(RdImageTest, TheFrameworksImageThroughTheEngineGivesTheSamePixels) {
  struct Case {
    const char* name;
    bool stretch, center, transparent, glass, png;
  };
  const Case cases[] = {
      {"plain", false, false, false, false, false},
      {"stretched", true, false, false, false, false},
      {"centred, transparent", false, true, true, false, false},
      {"on glass", true, false, false, true, false},
      {"png with alpha", true, false, false, false, true},
  };
  // The engine's paint must be in the slot at the start; each case paints once with it, restores
  // the framework's paint for a second run, then puts the engine's paint back.
  ASSERT_EQ(ImagePaintSlot.Current(), &EngineImagePaint);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* image = Place<TImage>(Bounds(0, 0, 60, 40));
    if (c.png) {
      image->Picture().Assign(SolidPng(20, 10, clBlue, 160).get());
    } else {
      image->Picture().Assign(SolidBitmap(20, 10, clBlue, 2).get());
    }
    image->SetStretch(c.stretch);
    image->SetCenter(c.center);
    image->SetTransparent(c.transparent);
    // Glass is marked by adding csGlassPaint to the control state directly, with no glass frame on
    // the form.
    if (c.glass) image->SetControlState(image->ControlState() + TControlState{csGlassPaint});
    // Both surfaces start as opaque grey 0x808080, so any difference that blending or alpha
    // writing makes shows up when the pixels are compared.
    DibSurface engine(60, 40, 0xFF808080), framework(60, 40, 0xFF808080);
    PaintInto(*image, engine.dc());
    ImagePaintSlot.Restore();
    PaintInto(*image, framework.dc());
    // The engine's paint has to be back in place before the next case, or that case would compare
    // the framework's paint with itself.
    ASSERT_TRUE(ImagePaintSlot.Replace(&EngineImagePaint));
    EXPECT_EQ(engine.Pixels(), framework.Pixels()) << engine.Picture(0x808080) << framework.Picture(0x808080);
    const TRect dest = image->DestRect();
    // The middle of the picture's place must differ from the grey background, so two empty paints
    // cannot pass as equal.
    EXPECT_NE(engine.Rgb((dest.Left + dest.Right) / 2, (dest.Top + dest.Bottom) / 2), 0x808080u) << "nothing drawn";
    delete image;
  }
}

TEST_F(RdImageTest, APictureWithoutItsOwnAlphaGetsAlpha255OnGlassOnly) {
  struct Case {
    const char* name;
    bool engine_control, glass;
    uint8_t inside_alpha;
  };
  const Case cases[] = {
      {"framework image, glass", false, true, 255},
      {"framework image, no glass", false, false, 0},
      {"skinned image, glass", true, true, 255},
      {"skinned image, no glass", true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TRect bounds = Bounds(0, 0, 60, 40);
    TControl* control = nullptr;
    if (c.engine_control) {
      auto* image = Place<TRdImage>(bounds);
      image->Picture()->Assign(SolidBitmap(20, 10, clBlue).get());
      control = image;
    } else {
      auto* image = Place<TImage>(bounds);
      image->Picture().Assign(SolidBitmap(20, 10, clBlue).get());
      control = image;
    }
    if (c.glass) control->SetControlState(control->ControlState() + TControlState{csGlassPaint});
    // The surface starts as black with alpha 0, so any alpha read inside the picture was written
    // by the paint.
    DibSurface surface(60, 40, 0x00000000);  // glass: black, alpha 0
    PaintInto(*control, surface.dc());
    EXPECT_EQ(surface.Rgb(5, 5), kBlueRgb);
    // (0, 0) and (19, 9) are the first and last pixels of the 20 x 10 picture at the origin; (20,
    // 10) is the first pixel past it.
    EXPECT_EQ(AlphaAt(surface, 0, 0), c.inside_alpha);
    EXPECT_EQ(AlphaAt(surface, 19, 9), c.inside_alpha);
    EXPECT_EQ(AlphaAt(surface, 20, 10), 0) << "outside the picture the glass stays";
    EXPECT_EQ(AlphaAt(surface, 59, 39), 0);
    delete control;
  }
}

TEST_F(RdImageTest, ControlsOutsideTheGlassFreeAreaPaintOnGlassWithoutTheDesktopsComposition) {
  struct Case {
    const char* name;
    bool enabled, sheet;
    bool top_glass, middle_glass, nested_glass;
  };
  const Case cases[] = {
      {"top margin", true, false, true, false, true},
      {"sheet of glass", true, true, true, true, true},
      {"frame disabled", false, false, false, false, false},
  };
  // With a top margin of 20, `top` (rows 5 to 35) reaches into the margin and `middle` (rows 60 to
  // 90) does not; `nested` is placed inside a panel, so its position in the form comes through
  // that panel.
  auto* top = Place<TRdImage>(Bounds(10, 5, 50, 30));     // reaches into the 20-pixel top margin
  auto* middle = Place<TRdImage>(Bounds(10, 60, 50, 30));  // inside the free area
  auto* panel = Place<TPanel>(Bounds(100, 0, 80, 80));
  auto* nested = new TRdImage(panel);
  nested->SetParent(panel);
  nested->SetBounds(5, 5, 20, 20);  // at (105, 5) in the form: in the margin
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three frame settings are set again in every case, and the marks are read after each
    // case's settings.
    form_->GlassFrame()->SetTop(20);
    form_->GlassFrame()->SetSheetOfGlass(c.sheet);
    form_->GlassFrame()->SetEnabled(c.enabled);
    EXPECT_EQ(top->ControlState().Contains(csGlassPaint), c.top_glass);
    EXPECT_EQ(middle->ControlState().Contains(csGlassPaint), c.middle_glass);
    EXPECT_EQ(nested->ControlState().Contains(csGlassPaint), c.nested_glass);
  }
  // The free area follows the form's size.
  form_->GlassFrame()->SetSheetOfGlass(false);
  form_->GlassFrame()->SetEnabled(true);
  // A bottom margin of 100 reaches up into `middle`'s rows; growing the client height by 100 moves
  // that margin below 90.
  form_->GlassFrame()->SetBottom(100);
  EXPECT_TRUE(middle->ControlState().Contains(csGlassPaint)) << "the bottom margin reaches it";
  form_->SetClientHeight(form_->ClientHeight() + 100);
  EXPECT_FALSE(middle->ControlState().Contains(csGlassPaint)) << "the taller form leaves it free";

  // A form read from a stream has its frame's settings before its controls.
  top->SetName(u"Top");
  TMemoryStream stream;
  {
    TWriter writer(stream);
    writer.WriteRootComponent(*form_);
  }
  stream.SetPosition(0);
  // Both registrations let the reader create the standard controls and the skinned image from
  // their class names.
  RegisterStandardControlClasses();
  RegisterRdImageClass();
  std::unique_ptr<TForm, TFreeObject> copy(new TForm(nullptr, TCreateNew{}));
  // Of the same size already: reading it resizes nothing.
  copy->SetBounds(form_->Left(), form_->Top(), form_->Width(), form_->Height());
  TReader reader(stream);
  reader.ReadRootComponent(*copy);
  auto* read_top = ObjectAs<TRdImage>(copy->FindComponent(u"Top"));
  ASSERT_NE(read_top, nullptr);
  // The mark on the read control comes from frame settings that were read before it, with no
  // resize afterwards to set it again.
  EXPECT_TRUE(read_top->ControlState().Contains(csGlassPaint));
}

}  // namespace
