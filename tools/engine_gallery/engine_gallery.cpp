// The engine gallery (not the product): a form that shows what the engine
// draws, one section per group of pictures or controls. Its form text is
// form_head.txt followed by every file of sections/ in name order (the build
// joins them), so that a new control comes with one section file. The
// pictures it names lie in gallery\ beside the executable (the demo's and
// those of pictures/); the gallery, as a host of the engine, lets the name
// resolver read them from there. Closes after the seconds given as its
// argument (none: when the user closes it). The windowless skinned controls
// take their look from two skin files in gallery\, loaded in turn every 3
// seconds, or from the one named as the second argument (for screenshots).
//
//   engine_gallery.exe [seconds [skin file name]]
//   engine_gallery.exe --proof FOLDER      (see proof_scene_win.h)

#include "vcl/win_api.h"

#include <algorithm>
#include <cwchar>
#include <iterator>

#include "engine/button/image_button_win.h"
#include "engine/engine_startup.h"
#include "engine/image/picture/png_image_win.h"
#include "engine/image/resources/picture_resolver_win.h"
#include "engine/style/controls/auto_align_win.h"
#include "engine/style/controls/drawing_helpers_win.h"
#include "engine/style/controls/graphic_control_win.h"
#include "engine/style/controls/rd_image_win.h"
#include "engine/style/controls/rd_panel_win.h"
#include "engine/style/fonts/rd_font_win.h"
#include "engine/style/skin/skin_class_win.h"
#include "engine/style/skin/skin_file.h"
#include "engine/support/rd_timer.h"
#include "proof_scene_win.h"
#include "engine/style/redirection/text_replacements_win.h"
#include "rtl/filenames.h"
#include "rtl/numbers.h"
#include "rtl/wide_string.h"
#include "vcl/application_identity.h"
#include "vcl/application.h"
#include "vcl/cursors.h"
#include "vcl/image.h"
#include "vcl/label.h"
#include "vcl/message_boxes.h"
#include "vcl/panels.h"
#include "vcl/published_props.h"
#include "vcl/standard_classes.h"

namespace {

// The grey and white squares that show what a picture leaves transparent.
void DrawCheckerboard(TCanvas& canvas, const TRect& area) {
  constexpr int32_t kSquare = 8;
  for (int32_t y = area.Top; y < area.Bottom; y += kSquare) {
    for (int32_t x = area.Left; x < area.Right; x += kSquare) {
      const bool dark = ((x - area.Left) / kSquare + (y - area.Top) / kSquare) % 2 != 0;
      canvas.Brush().SetColor(dark ? TColor(0xCCCCCC) : clWhite);
      canvas.FillRect(Rect(x, y, std::min(x + kSquare, area.Right), std::min(y + kSquare, area.Bottom)));
    }
  }
}

// The skin file the command line names (none: both in turn).
String g_fixed_skin;

// A windowless skinned control: a rounded card in its colour with its
// caption and a few stripes, so that alpha, scale, grey and blur show.
// Under the mouse it has a yellow edge; once clicked, the count of its
// clicks stands in place of the stripes.
class TGallerySwatch : public TRdGraphicControl {
  RD_CLASS(TGallerySwatch, TRdGraphicControl)
  explicit TGallerySwatch(TComponent* owner) : TRdGraphicControl(owner) {}

 protected:
  void MouseEnter() override {
    TRdGraphicControl::MouseEnter();
    hover_ = true;
    Invalidate();
  }
  void MouseLeave() override {
    TRdGraphicControl::MouseLeave();
    hover_ = false;
    Invalidate();
  }
  void Click() override {
    TRdGraphicControl::Click();
    ++clicks_;
    Invalidate();
  }

  void Paint() override {
    TCanvas& canvas = Canvas();
    canvas.Brush().SetColor(Color());
    canvas.Pen().SetColor(hover_ ? 0x0000E0FF : clBlack);
    canvas.Pen().SetWidth(hover_ ? 3 : 1);
    canvas.RoundRect(0, 0, Width(), Height(), 18, 18);
    canvas.Brush().SetColor(clWhite);
    if (clicks_ == 0) {
      for (int32_t x = 12; x < Width() - 12; x += 16) canvas.FillRect(Rect(x, Height() - 26, x + 6, Height() - 12));
    }
    canvas.Brush().SetStyle(bsClear);
    canvas.Font().SetColor(clWhite);
    canvas.Font().SetStyle({fsBold});
    TRect text = Rect(4, 8, Width() - 4, Height() - 30);
    canvas.TextRect(text, Caption(), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (clicks_ > 0) {
      TRect count = Rect(4, Height() - 30, Width() - 4, Height() - 8);
      canvas.TextRect(count, IntToStr(clicks_) + (clicks_ == 1 ? u" click" : u" clicks"),
                      DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
  }

 private:
  bool hover_ = false;
  int32_t clicks_ = 0;
};

RD_DEFINE_CLASS(TGallerySwatch, RD_ENABLED_VISIBLE_PROPS(TGallerySwatch), RD_COLOR_PROPS(TGallerySwatch, false),
                Prop(u"Caption", &TGallerySwatch::Caption, &TGallerySwatch::SetCaption),
                Prop(u"AllSkin", &TGallerySwatch::AllSkin, &TGallerySwatch::SetAllSkin))

class TEngineGalleryForm : public TForm {
  RD_CLASS(TEngineGalleryForm, TForm)
  explicit TEngineGalleryForm(TComponent* owner) : TForm(owner) {}

  TImage* Image_Logo = nullptr;
  TImage* Image_LogoLarge = nullptr;
  TPanel* Align_Source = nullptr;
  TPanel* Align_Above = nullptr;
  TPanel* Align_Below = nullptr;
  TPanel* Align_Left = nullptr;
  TPanel* Align_Right = nullptr;
  TLabel* Windowless_SkinName = nullptr;
  TGallerySwatch* Nested_Outer = nullptr;
  TRdImageButton* Button_Hover = nullptr;
  TRdImageButton* Button_Down = nullptr;
  TRdImageButton* Button_Selected = nullptr;
  TRdImage* Images_CardNatural = nullptr;
  TRdImage* Images_CardWide = nullptr;
  TRdImage* Images_CardFill = nullptr;

  void FormCreate(TObject*) {
    // PNG pictures loaded from files, beside the RDG pictures of the form.
    const String logo = ExtractFilePath(ExecutableFileName()) + u"gallery\\logo.png";
    Image_Logo->Picture().LoadFromFile(logo);
    Image_LogoLarge->Picture().LoadFromFile(logo);
    const String card = ExtractFilePath(ExecutableFileName()) + u"gallery\\card.png";
    for (TRdImage* image : {Images_CardNatural, Images_CardWide, Images_CardFill}) image->Picture()->LoadFromFile(card);
    FollowSource();
    NestChildren();
    // Image buttons held in the states the mouse and the program give them.
    Button_Hover->SetHover(true);
    Button_Down->SetHover(true);
    Button_Down->SetButtonState(ibsDown);
    Button_Selected->SetHover(true);
    Button_Selected->SetButtonState(ibsSelected);
    SwitchSkin(nullptr);
    if (!g_fixed_skin.empty()) return;
    auto* skin_timer = new TRdTimer(this);
    skin_timer->SetInterval(3000);
    skin_timer->SetOnTimer(MakeEvent<&TEngineGalleryForm::SwitchSkin>(this));
  }

  // The next skin file through the skin loader; every skinned control then
  // applies its skin class again.
  void SwitchSkin(TObject*) {
    static constexpr const char16_t* kSkins[] = {u"cool.skin", u"warm.skin"};
    const String name = g_fixed_skin.empty() ? String(kSkins[skin_ % std::size(kSkins)]) : g_fixed_skin;
    ++skin_;
    try {
      LoadSkinFile(ExtractFilePath(ExecutableFileName()) + u"gallery\\" + name);
      ReapplySkinClasses();
      Windowless_SkinName->SetCaption(u"Skin file: " + name);
    } catch (const Exception& error) {
      Windowless_SkinName->SetCaption(u"Skin file " + name + u" refused: " + error.Message());
    }
  }

  // Four framework panels follow the source panel, one on each side; the
  // one below also takes its width, the one at the left its height. A
  // timer moves and resizes the source.
  void FollowSource() {
    struct TFollow {
      TPanel* Panel;
      TAlign Align;
      TAnchors Anchors;
    } const follows[] = {
        {Align_Above, alTop, {akLeft, akBottom}},
        {Align_Below, alBottom, {akLeft, akTop, akRight}},
        {Align_Left, alLeft, {akTop, akBottom, akRight}},
        {Align_Right, alRight, {akLeft, akTop}},
    };
    for (const TFollow& follow : follows) {
      auto* align = new TRdAutoAlign(follow.Panel);
      align->SetAlign(follow.Align);
      align->SetAnchors(follow.Anchors);
      align->SetSource(Align_Source);
    }
    auto* timer = new TRdTimer(this);
    timer->SetInterval(700);
    timer->SetOnTimer(MakeEvent<&TEngineGalleryForm::MoveSource>(this));
  }

  // Windowless children of the outer card, which scrolls them up by 30
  // pixels (the wheel scrolls it further): one cut by its top edge, a
  // middle card holding two of its own (scrolled 10 pixels to the left,
  // with the hand cursor), and a glass card over a blurred copy of what
  // lies behind it.
  void NestChildren() {
    auto child = [this](TRdGraphicControl* container, const char16_t* caption, TColor color, TRect bounds) {
      auto* swatch = new TGallerySwatch(this);
      swatch->SetParent(this);
      swatch->SetParentControl(container);
      swatch->SetCaption(caption);
      swatch->SetColor(color);
      swatch->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
      return swatch;
    };
    Nested_Outer->SetChildOffset(0, 30);
    child(Nested_Outer, u"Scrolled off", 0x00206090, Bounds(10, 0, 110, 70));
    TGallerySwatch* middle = child(Nested_Outer, u"", 0x00604020, Bounds(128, 40, 150, 108));
    middle->SetChildOffset(-10, 0);
    child(middle, u"Inner A", 0x002080C0, Bounds(0, 8, 64, 56))->SetCursor(crHandPoint);
    child(middle, u"Inner B", 0x004080F0, Bounds(62, 40, 64, 56))->SetCursor(crHandPoint);
    Nested_Outer->OnMouseWheel = MakeEvent<&TEngineGalleryForm::ScrollNested>(this);
    TGallerySwatch* glass = child(Nested_Outer, u"Glass", 0x00FFFFFF, Bounds(236, 50, 96, 90));
    glass->AllSkin()->SetDrawValue(2, 6);
    glass->AllSkin()->SetDrawValue(0, 150);
  }

  // 10 pixels a notch, between the top and 60 pixels down.
  void ScrollNested(TObject*, TShiftState, int32_t delta, TPoint, bool& handled) {
    const TPoint offset = Nested_Outer->ChildOffset();
    const int32_t y = std::clamp(offset.Y - delta / WHEEL_DELTA * 10, 0, 60);
    Nested_Outer->SetChildOffset(offset.X, y);
    handled = true;
  }

  void MoveSource(TObject*) {
    static constexpr TRect kPlaces[] = {
        {300, 70, 440, 130}, {340, 56, 520, 126}, {420, 80, 540, 130}, {260, 60, 460, 140}, {200, 74, 320, 124},
    };
    place_ = (place_ + 1) % std::size(kPlaces);
    const TRect& to = kPlaces[place_];
    Align_Source->SetBounds(to.Left, to.Top, to.Width(), to.Height());
  }

  void PaintChecker(TObject* sender) {
    auto* box = static_cast<TPaintBox*>(sender);
    DrawCheckerboard(box->Canvas(), box->ClientRect());
  }

  // The logo and the card drawn into a 24-bit bitmap over a checkerboard,
  // at full opacity and at 128 (the engine composes in the bitmap's own
  // pixels), then the bitmap onto the box.
  void PaintPictures24(TObject* sender) {
    auto* box = static_cast<TPaintBox*>(sender);
    const TRect area = box->ClientRect();
    TGraphicPtr bitmap_holder(new TBitmap);
    auto* bitmap = static_cast<TBitmap*>(bitmap_holder.get());
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(area.Width(), area.Height());
    DrawCheckerboard(bitmap->Canvas(), Rect(0, 0, area.Width(), area.Height()));
    const String folder = ExtractFilePath(ExecutableFileName()) + u"gallery\\";
    int32_t left = 6;
    for (const char16_t* name : {u"logo.png", u"card.png"}) {
      TGraphicPtr picture(new TPngImage);
      auto* image = static_cast<TPngImage*>(picture.get());
      image->LoadFromFile(folder + name);
      for (uint8_t opacity : {255, 128}) {
        const int32_t width = std::min(image->Width(), 56), height = std::min(image->Height(), 36);
        image->DrawEx(bitmap->Canvas().Handle(), left, 0, psfDefault, false, opacity, image->Height(), image->Width(),
                      0, 0, height, width, 4);
        left += width + 8;
      }
    }
    box->Canvas().Draw(area.Left, area.Top, bitmap);
  }

  // Lines of text drawn into a transparent 32-bit picture (where the engine
  // keeps the alpha of text, and draws shadows), then the picture over a
  // checkerboard: plain, with shadow, translucent, and on a coloured band.
  void PaintTexts(TObject* sender) {
    auto* box = static_cast<TPaintBox*>(sender);
    const TRect area = box->ClientRect();
    DrawCheckerboard(box->Canvas(), area);
    TGraphicPtr picture(new TPngImage);
    auto* image = static_cast<TPngImage*>(picture.get());
    image->CreateBlank(6, 8, true, true, area.Height(), area.Width());
    image->SetAlphaMode(TPngAlphaMode::Premultiplied);
    TCanvas& canvas = image->Canvas();
    canvas.Font().Assign(&Font());
    canvas.Font().SetHeight(-20);
    canvas.Brush().SetStyle(bsClear);
    struct Line {
      const char16_t* text;
      TColor color;
      uint32_t flags;
    };
    const Line lines[] = {
        {u"Plain text on a transparent picture", clNavy, 0},
        {u"The same text with the engine's shadow", clWhite, kTextShadowFlag},
        {u"Translucent text: alpha 128 in the colour", TColor(0x80000080), 0},
    };
    int32_t top = 8;
    for (const Line& line : lines) {
      canvas.Font().SetColor(line.color);
      TRect rect = Rect(12, top, area.Width() - 12, top + 30);
      canvas.TextRect(rect, line.text, DT_LEFT | DT_SINGLELINE | DT_VCENTER | line.flags);
      top += 32;
    }
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(TColor(0x6040A0));
    canvas.FillRect(Rect(12, top + 2, area.Width() - 12, top + 34));
    canvas.Brush().SetStyle(bsClear);
    canvas.Font().SetColor(clWhite);
    TRect band = Rect(24, top + 2, area.Width() - 24, top + 34);
    canvas.TextRect(band, u"White text with shadow on a coloured band", DT_LEFT | DT_SINGLELINE | DT_VCENTER |
                                                                              kTextShadowFlag);
    box->Canvas().Draw(area.Left, area.Top, image);
  }

  // Tahoma as a skin font gives it, in white over a gradient: plain,
  // antialiased, at alpha 128 and with its shadow. Each line is drawn with
  // the font's attributes and format into a transparent picture, which is
  // then laid over the gradient.
  void PaintFonts(TObject* sender) {
    auto* box = static_cast<TPaintBox*>(sender);
    const TRect area = box->ClientRect();
    GradientFillAlpha(box->Canvas(), area, TColor(0x7A3A10), true, TColor(0x2090E0));
    TGraphicPtr picture(new TPngImage);
    auto* image = static_cast<TPngImage*>(picture.get());
    image->CreateBlank(6, 8, true, true, area.Height(), area.Width());
    image->SetAlphaMode(TPngAlphaMode::Premultiplied);
    TCanvas& canvas = image->Canvas();
    canvas.Brush().SetStyle(bsClear);
    struct TSample {
      const char16_t* Text;
      bool Antialiased;
      uint8_t Alpha;
      bool Shadow;
    };
    const TSample samples[] = {
        {u"Tahoma, plain", false, 255, false},
        {u"Tahoma, antialiased", true, 255, false},
        {u"Tahoma, antialiased, alpha 128", true, 128, false},
        {u"Tahoma, antialiased, with shadow", true, 255, true},
    };
    TRdFont font;
    font.SetName(u"Tahoma");
    font.SetHeight(-20);
    font.SetColor(clWhite);
    const int32_t column = area.Width() / 2;
    for (size_t i = 0; i < std::size(samples); ++i) {
      const TSample& sample = samples[i];
      font.SetAntialiased(sample.Antialiased);
      font.SetAlpha(sample.Alpha);
      font.ShadowGlow()->SetEnabled(sample.Shadow);
      canvas.Font().Assign(&font);
      const int32_t left = 12 + int32_t(i % 2) * column;
      const int32_t top = 4 + int32_t(i / 2) * 38;
      TRect rect = Rect(left, top, left + column - 24, top + 34);
      canvas.TextRect(rect, sample.Text, WithFontShadow(font, DT_LEFT | DT_SINGLELINE | DT_VCENTER));
    }
    box->Canvas().Draw(area.Left, area.Top, image);
  }

 protected:
  // The timer the command line asks for closes the form (and so the program).
  void Dispatch(TMessage& message) override {
    if (message.Msg == WM_TIMER) {
      Close();
      return;
    }
    TForm::Dispatch(message);
  }

 private:
  size_t place_ = 0;
  size_t skin_ = 0;
};

RD_DEFINE_CLASS(TEngineGalleryForm,
                Field<&TEngineGalleryForm::Image_Logo>(u"Image_Logo"),
                Field<&TEngineGalleryForm::Image_LogoLarge>(u"Image_LogoLarge"),
                Field<&TEngineGalleryForm::Align_Source>(u"Align_Source"),
                Field<&TEngineGalleryForm::Align_Above>(u"Align_Above"),
                Field<&TEngineGalleryForm::Align_Below>(u"Align_Below"),
                Field<&TEngineGalleryForm::Align_Left>(u"Align_Left"),
                Field<&TEngineGalleryForm::Align_Right>(u"Align_Right"),
                Field<&TEngineGalleryForm::Windowless_SkinName>(u"Windowless_SkinName"),
                Field<&TEngineGalleryForm::Nested_Outer>(u"Nested_Outer"),
                Field<&TEngineGalleryForm::Button_Hover>(u"Button_Hover"),
                Field<&TEngineGalleryForm::Button_Down>(u"Button_Down"),
                Field<&TEngineGalleryForm::Button_Selected>(u"Button_Selected"),
                Field<&TEngineGalleryForm::Images_CardNatural>(u"Images_CardNatural"),
                Field<&TEngineGalleryForm::Images_CardWide>(u"Images_CardWide"),
                Field<&TEngineGalleryForm::Images_CardFill>(u"Images_CardFill"),
                Method<&TEngineGalleryForm::FormCreate>(u"FormCreate"),
                Method<&TEngineGalleryForm::PaintChecker>(u"PaintChecker"),
                Method<&TEngineGalleryForm::PaintPictures24>(u"PaintPictures24"),
                Method<&TEngineGalleryForm::PaintTexts>(u"PaintTexts"),
                Method<&TEngineGalleryForm::PaintFonts>(u"PaintFonts"))

int RunGallery(int argc, wchar_t** argv) {
  RegisterStandardControlClasses();
  RegisterClasses({&TGallerySwatch::StaticClass(), &TRdPanel::StaticClass()});
  RegisterImageButtonClass();
  RegisterRdImageClass();
  Application()->Initialize();
  Application()->SetTitle(u"Engine gallery");
  Application()->SetMainFormOnTaskBar(true);
  TEngineGalleryForm* form = nullptr;
  if (argc > 2) g_fixed_skin = FromWide(argv[2]);
  try {
    Application()->CreateForm(form);
  } catch (const Exception& error) {
    ShowExceptionMessage(error);
    return 1;
  }
  if (argc > 1) SetTimer(form->Handle(), 1, static_cast<UINT>(_wtoi(argv[1]) * 1000), nullptr);
  Application()->Run();
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (!StartEngine()) return 1;
  SetLocalPictureFilesAllowed(true);
  const bool proof = argc == 3 && std::wcscmp(argv[1], L"--proof") == 0;
  const int result = proof ? RunProof(FromWide(argv[2])) : RunGallery(argc, argv);
  DoneApplication();
  StopEngine();
  return result;
}
