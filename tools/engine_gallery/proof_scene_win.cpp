#include "proof_scene_win.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/button/image_button_win.h"
#include "engine/image/picture/png_image_win.h"
#include "engine/style/controls/rd_panel_win.h"
#include "engine/style/fonts/rd_font_win.h"
#include "engine/style/forms/rd_layer_form_win.h"
#include "engine/style/skin/skin_class_win.h"
#include "rtl/filenames.h"
#include "rtl/numbers.h"
#include "rtl/wide_string.h"
#include "vcl/application.h"
#include "vcl/application_identity.h"
#include "vcl/composition.h"
#include "vcl/forms.h"
#include "vcl/image.h"
#include "vcl/std_controls.h"

namespace {

String Hex(uint32_t value) {
  wchar_t text[16];
  swprintf(text, 16, L"%08X", value);
  return FromWide(text);
}

// One line appended to a text file of the folder (opened per line, so that
// a reader sees every line as soon as it is written).
void AppendLine(const String& file, const String& line) {
  if (FILE* out = _wfopen(WideCStr(file), L"ab")) {
    const std::string utf8 = StringToUtf8(line + u"\n");
    fwrite(utf8.data(), 1, utf8.size(), out);
    fclose(out);
  }
}

// The platform's layered-window updates, each image also saved: the exact
// pixels the system was given, before its own blend.
class TLayerSaver : public TComposition {
 public:
  explicit TLayerSaver(const String& folder) : folder_(folder) {}

  bool UpdateLayeredWindow(HWND window, HDC screen_dc, const POINT* position, const SIZE* size, HDC source,
                           const POINT* source_origin, COLORREF key, const BLENDFUNCTION* blend,
                           DWORD flags) override {
    if (source && size && size->cx > 0 && size->cy > 0) Save(*size, source, source_origin);
    return TComposition::UpdateLayeredWindow(window, screen_dc, position, size, source, source_origin, key, blend,
                                             flags);
  }

 private:
  void Save(const SIZE& size, HDC source, const POINT* source_origin) {
    TPngImage image;
    image.CreateBlank(6, 8, true, true, size.cy, size.cx);
    const POINT origin = source_origin ? *source_origin : POINT{0, 0};
    BitBlt(image.DeviceContext(), 0, 0, size.cx, size.cy, source, origin.x, origin.y, SRCCOPY);
    GdiFlush();
    // The layer is premultiplied; a PNG holds straight alpha.
    for (int32_t y = 0; y < size.cy; ++y) {
      uint8_t* row = image.GetPixelLine(y);
      for (int32_t x = 0; x < size.cx; ++x) {
        uint8_t* pixel = row + x * 4;
        const int alpha = pixel[3];
        for (int c = 0; c < 3; ++c) pixel[c] = alpha ? uint8_t((pixel[c] * 255 + alpha / 2) / alpha) : 0;
      }
    }
    image.SetAlphaMode(TPngAlphaMode::Straight);
    // Written beside, then put in place: a reader never sees half a file.
    const String file = folder_ + u"\\layer.png";
    image.SaveToFile(file + u".new");
    MoveFileExW(WideCStr(file + u".new"), WideCStr(file), MOVEFILE_REPLACE_EXISTING);
    AppendLine(folder_ + u"\\proof.log", u"push " + IntToStr(int32_t(size.cx)) + u" " + IntToStr(int32_t(size.cy)));
  }

  String folder_;
};

// The layer form's shape: a translucent rounded rectangle of the form's
// size whose edge fades out over a few pixels (clear corners, soft rim).
class TRoundBackdrop : public TRdGraphicControl {
  RD_CLASS(TRoundBackdrop, TRdGraphicControl)
  static constexpr int32_t kRadius = 24;
  static constexpr double kFeather = 3.0;
  explicit TRoundBackdrop(TComponent* owner) : TRdGraphicControl(owner) {}

 protected:
  void Paint() override {
    if (!image_ || image_->Width() != Width() || image_->Height() != Height()) Shape();
    Canvas().Draw(0, 0, image_.get());
  }

 private:
  // Premultiplied pixels of Color at its alpha, scaled by the part of each
  // pixel inside the rounded rectangle.
  void Shape() {
    image_ = std::make_unique<TPngImage>();
    image_->CreateBlank(6, 8, true, true, Height(), Width());
    const uint32_t color = uint32_t(Color());
    const double alpha = (color >> 24) / 255.0;
    const uint8_t rgb[3] = {uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color)};  // B, G, R
    for (int32_t y = 0; y < Height(); ++y) {
      uint8_t* row = image_->GetPixelLine(y);
      for (int32_t x = 0; x < Width(); ++x) {
        // Distance of the pixel's centre outside the rectangle shrunk by
        // the radius, less the radius: negative inside the shape.
        const double dx = std::max({kRadius - (x + 0.5), x + 0.5 - (Width() - kRadius), 0.0});
        const double dy = std::max({kRadius - (y + 0.5), y + 0.5 - (Height() - kRadius), 0.0});
        const double inside = std::clamp((kRadius - std::hypot(dx, dy)) / kFeather, 0.0, 1.0);
        const double a = alpha * inside;
        uint8_t* pixel = row + x * 4;
        for (int c = 0; c < 3; ++c) pixel[c] = uint8_t(std::lround(rgb[c] * a));
        pixel[3] = uint8_t(std::lround(255 * a));
      }
    }
    image_->SetAlphaMode(TPngAlphaMode::Premultiplied);
  }

  std::unique_ptr<TPngImage> image_;
};

RD_DEFINE_CLASS(TRoundBackdrop)

// The scene's forms, its log and the handlers that write to it.
class TProofScene : public TComponent {
  RD_CLASS(TProofScene, TComponent)
  explicit TProofScene(const String& folder) : TComponent(nullptr), folder_(folder) {}

  void Build() {
    background_ = new TForm(this, TCreateNew{});
    background_->SetCaption(u"Proof background");
    background_->SetBounds(0, 0, 640, 480);
    auto* stripes = new TPaintBox(background_);
    stripes->SetParent(background_);
    stripes->SetAlign(alClient);
    stripes->SetName(u"Stripes");
    stripes->OnPaint = MakeEvent<&TProofScene::PaintStripes>(this);
    stripes->OnClick = MakeEvent<&TProofScene::Clicked>(this);
    // Below the layer: clicks and keys reach it beside the layer.
    auto* edit = new TEdit(background_);
    edit->SetName(u"Typed");
    edit->SetParent(background_);
    edit->SetBounds(150, 416, 120, 24);
    edit->SetText(u"");
    edit->OnClick = MakeEvent<&TProofScene::Clicked>(this);
    edit->OnChange = MakeEvent<&TProofScene::Typed>(this);
    background_->Show();

    layer_ = new TRdLayerForm(this, TCreateNew{});
    layer_->SetCaption(u"Proof layer");
    layer_->SetPosition(poDesigned);
    layer_->SetBounds(100, 40, 440, 400);
    // Beneath everything else: the shape, then the windowless buttons.
    auto* backdrop = new TRoundBackdrop(layer_);
    backdrop->SetName(u"Backdrop");
    backdrop->SetParent(layer_);
    backdrop->SetBounds(0, 0, layer_->Width(), layer_->Height());
    backdrop->SetColor(kBackdropColor);
    backdrop->OnClick = MakeEvent<&TProofScene::Clicked>(this);
    AppendLine(folder_ + u"\\scene.txt", u"round " + Corners(backdrop->BoundsRect()) + u" " +
                                               IntToStr(TRoundBackdrop::kRadius) + u" " + Hex(uint32_t(kBackdropColor)));
    // Panels of plain colour, in painting order: the layer is their blend.
    Solid(u"Red", Bounds(20, 20, 200, 120), TColor(0x800000FF));
    Solid(u"Blue", Bounds(120, 70, 200, 120), TColor(0xC0FF0000));
    Solid(u"Green", Bounds(20, 230, 120, 70), TColor(0x4000C000));

    auto* blurred = Panel(u"Blurred", Bounds(260, 20, 160, 100), clNone);
    blurred->AllSkin()->SetDrawValue(2, 4);
    Other(blurred);
    auto* gradient = Panel(u"Gradient", Bounds(160, 230, 120, 70), TColor(0x60FFFFFF));
    gradient->SetColorTo(TColor(0xE0202080));
    gradient->OnMouseEnter = MakeEvent<&TProofScene::Hovered>(this);
    Other(gradient);
    // A caption at alpha 128 with the skin font's shadow.
    auto* caption = Panel(u"Caption", Bounds(20, 196, 270, 30), clNone);
    caption->SetCaption(u"Shadowed caption, alpha 128");
    if (auto* font = ObjectAs<TRdFont>(&caption->Font())) {
      font->SetName(u"Tahoma");
      font->SetHeight(-18);
      font->SetColor(clWhite);
      font->SetAntialiased(true);
      font->SetAlpha(128);
      font->ShadowGlow()->SetEnabled(true);
    }
    Other(caption);
    auto* scaled = Panel(u"Scaled", Bounds(300, 150, 80, 60), TColor(0x405060));
    scaled->AllSkin()->SetDrawValue(1, 150);
    Other(scaled);

    // Image buttons in each state, drawn from pictures of their own size (the
    // disabled picture goes with the disabled state, not with Enabled alone).
    struct TButtonInState {
      const char16_t* name;
      TRect bounds;
      bool hover, enabled;
      TButtonState state;
      const char16_t* picture;
    } const buttons[] = {
        {u"Button_Normal", Bounds(12, 320, 96, 32), false, true, ibsNormal, u"btn_normal.png"},
        {u"Button_Hover", Bounds(110, 320, 96, 32), true, true, ibsNormal, u"btn_over.png"},
        {u"Button_Down", Bounds(208, 320, 96, 32), true, true, ibsDown, u"btn_down.png"},
        {u"Button_Disabled", Bounds(12, 358, 96, 32), false, false, ibsDisabled, u"btn_disabled.png"},
        {u"Button_Selected", Bounds(110, 358, 96, 32), true, true, ibsSelected, u"btn_selected.png"},
    };
    for (const TButtonInState& b : buttons) Button(b.name, b.bounds, b.hover, b.enabled, b.state, b.picture);
    // A windowless container scrolled by 30 pixels, holding two buttons:
    // they are painted and hit where the scroll puts them.
    auto* nested = new TRdGraphicControl(layer_);
    nested->SetName(u"Nested");
    nested->SetParent(layer_);
    nested->SetBounds(316, 250, 112, 140);
    nested->SetChildOffset(0, 30);
    nested->OnClick = MakeEvent<&TProofScene::Clicked>(this);
    Button(u"Nested_Upper", Bounds(8, 40, 96, 32), false, true, ibsNormal, u"btn_normal.png", nested);
    Button(u"Nested_Lower", Bounds(8, 84, 96, 32), false, true, ibsSelected, u"btn_selected.png", nested);

    Log(u"scene");
    layer_->Show();
    RECT at{};
    GetWindowRect(layer_->Handle(), &at);
    Log(u"layer at " + IntToStr(int32_t(at.left)) + u" " + IntToStr(int32_t(at.top)));
    const TPoint typed = edit->ClientToScreen(TPoint{edit->Width() / 2, edit->Height() / 2});
    Log(u"edit at " + IntToStr(typed.X) + u" " + IntToStr(typed.Y));
    Log(u"ready");
  }

  bool QuitAsked() const { return GetFileAttributesW(WideCStr(folder_ + u"\\quit")) != INVALID_FILE_ATTRIBUTES; }

  // A file "repaint" asks a repaint of the layer form alone.
  void Poll() {
    const String asked = folder_ + u"\\repaint";
    if (GetFileAttributesW(WideCStr(asked)) == INVALID_FILE_ATTRIBUTES) return;
    DeleteFileW(WideCStr(asked));
    Log(u"repaint");
    layer_->Invalidate();
  }

  // The hover look: the gradient ends lighter.
  void Hovered(TObject* sender) {
    Log(u"hover " + static_cast<TComponent*>(sender)->Name());
    static_cast<TRdPanel*>(sender)->SetColorTo(TColor(0xE08080F0));
  }
  void Painted(TObject* sender) { Log(u"paint " + static_cast<TComponent*>(sender)->Name()); }
  void Clicked(TObject* sender) { Log(u"click " + static_cast<TComponent*>(sender)->Name()); }
  void Typed(TObject* sender) { Log(u"text " + static_cast<TControl*>(sender)->GetText()); }

  void PaintStripes(TObject* sender) {
    auto* box = static_cast<TPaintBox*>(sender);
    TCanvas& canvas = box->Canvas();
    for (int32_t x = -box->Height(); x < box->Width(); x += 12) {
      canvas.Pen().SetColor(x % 24 == 0 ? TColor(0x2080F0) : TColor(0x903010));
      canvas.Pen().SetWidth(6);
      canvas.MoveTo(x, 0);
      canvas.LineTo(x + box->Height(), box->Height());
    }
  }

 private:
  void Log(const String& line) { AppendLine(folder_ + u"\\proof.log", line); }

  TRdPanel* Panel(const String& name, const TRect& bounds, TColor color) {
    auto* panel = new TRdPanel(layer_);
    panel->SetName(name);
    panel->SetCaption(u"");
    panel->SetParent(layer_);
    panel->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    panel->SetColor(color);
    panel->OnClick = MakeEvent<&TProofScene::Clicked>(this);
    panel->OnPaint = MakeEvent<&TProofScene::Painted>(this);
    return panel;
  }

  // The button shows `shown` (a picture of the gallery folder) in the
  // state it is put in; the scene lists it, where it lies on the layer, for
  // the probes. Inside `container` the bounds are the container's client
  // coordinates.
  void Button(const String& name, const TRect& bounds, bool hover, bool enabled, TButtonState state,
              const String& shown, TRdGraphicControl* container = nullptr) {
    static constexpr std::pair<TRdImageButton::TPictureRole, const char16_t*> kPictures[] = {
        {TRdImageButton::kImageNormal, u"btn_normal.png"},     {TRdImageButton::kImageOver, u"btn_over.png"},
        {TRdImageButton::kImageDown, u"btn_down.png"},         {TRdImageButton::kImageDisabled, u"btn_disabled.png"},
        {TRdImageButton::kImageSelected, u"btn_selected.png"},
    };
    const String folder = ExtractFilePath(ExecutableFileName()) + u"gallery\\";
    auto* button = new TRdImageButton(layer_);
    button->SetName(name);
    button->SetParent(layer_);
    if (container) button->SetParentControl(container);
    button->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    for (const auto& [role, file] : kPictures) button->Picture(role)->LoadFromFile(folder + file);
    button->SetCaption(name.substr(name.find(u'_') + 1));
    button->SetEnabled(enabled);
    button->SetHover(hover);
    button->SetButtonState(state);
    button->OnClick = MakeEvent<&TProofScene::Clicked>(this);
    TRect on_layer = bounds;
    if (container) {
      on_layer = Bounds(bounds.Left + container->Left() - container->ChildOffset().X,
                        bounds.Top + container->Top() - container->ChildOffset().Y, bounds.Width(), bounds.Height());
    }
    AppendLine(folder_ + u"\\scene.txt", u"picture " + Corners(on_layer) + u" " + shown);
  }

  void Solid(const String& name, const TRect& bounds, TColor color) {
    Panel(name, bounds, color);
    AppendLine(folder_ + u"\\scene.txt", u"solid " + Corners(bounds) + u" " + Hex(uint32_t(color)));
  }

  void Other(TControl* control) {
    AppendLine(folder_ + u"\\scene.txt", u"other " + Corners(control->BoundsRect()));
  }

  static String Corners(const TRect& r) {
    return IntToStr(r.Left) + u" " + IntToStr(r.Top) + u" " + IntToStr(r.Right) + u" " + IntToStr(r.Bottom);
  }

  static constexpr TColor kBackdropColor = TColor(0xA0503010);

  String folder_;
  TForm* background_ = nullptr;
  TRdLayerForm* layer_ = nullptr;
};

RD_DEFINE_CLASS(TProofScene)

}  // namespace

int RunProof(const String& folder) {
  DeleteFileW(WideCStr(folder + u"\\scene.txt"));
  DeleteFileW(WideCStr(folder + u"\\proof.log"));
  TLayerSaver saver(folder);
  ScopedComposition in_force(saver);
  Application()->Initialize();
  std::unique_ptr<TProofScene, TFreeObject> scene(new TProofScene(folder));
  scene->Build();
  // The script asks the end with a file; two minutes bound a forgotten run.
  const DWORD start = GetTickCount();
  while (!scene->QuitAsked() && GetTickCount() - start < 120000) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    Application()->ProcessMessages();
    scene->Poll();
  }
  return 0;
}
