// A window holding each standard control, for looking at them (not part of
// the product): a group box with link labels, a wrapped label, an edit box,
// a default button, a check box, an image with a drawn preview card, a
// panel with bevels and a paint box. Closes after the seconds given as its
// argument (none: when the user closes it).
//
//   controls_gallery.exe [seconds]

#include "vcl/win_api.h"

#include <cmath>
#include <cwchar>

#include "control_fixtures.h"
#include "vcl/bitmap.h"
#include "vcl/image.h"
#include "vcl/label.h"
#include "vcl/panels.h"
#include "vcl/std_controls.h"

namespace {

class GalleryWindow : public TCustomControl {
 public:
  GalleryWindow() : TCustomControl(nullptr) {
    SetColor(clBtnFace);
    SetDoubleBuffered(true);
    RECT frame{0, 0, 523, 354};
    AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
    SetBounds(120, 80, frame.right - frame.left, frame.bottom - frame.top);
    SetCaption(u"Controls gallery");
  }

 protected:
  static constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME;

  void CreateParams(TCreateParams& params) override {
    TCustomControl::CreateParams(params);
    params.Style = kStyle | WS_CLIPCHILDREN;
    params.WndParent = nullptr;
  }

  void Dispatch(TMessage& message) override {
    if (message.Msg == WM_TIMER) DestroyWindow(Handle());
    if (message.Msg == WM_DESTROY) PostQuitMessage(0);
    TCustomControl::Dispatch(message);
  }
};

// The paint box's drawing: four overlapping discs.
struct PaintBoxPainter : TObject {
  void PaintBoxPaint(TObject* sender) {
    TCanvas& canvas = static_cast<TPaintBox*>(sender)->Canvas();
    const TColor colors[] = {clRed, clLime, clBlue, clYellow};
    for (int i = 0; i < 4; ++i) {
      canvas.Brush().SetColor(colors[i]);
      canvas.Ellipse(4 + i * 14, 4 + (i % 2) * 10, 30 + i * 14, 30 + (i % 2) * 10);
    }
  }
};

// A dark blue card with rounded corners, a gear and the word CUSTOM.
void DrawPreviewCard(TBitmap& bitmap) {
  TCanvas& canvas = bitmap.Canvas();
  canvas.Brush().SetColor(clBtnFace);
  canvas.FillRect(Rect(0, 0, 130, 90));
  canvas.Brush().SetColor(static_cast<TColor>(0x6B3A1E));
  canvas.Pen().SetColor(static_cast<TColor>(0x4A2810));
  canvas.RoundRect(0, 0, 130, 90, 16, 16);
  canvas.Brush().SetColor(static_cast<TColor>(0xE0C8A0));
  canvas.Pen().SetColor(static_cast<TColor>(0xE0C8A0));
  for (int i = 0; i < 8; ++i) {
    const double angle = i * 3.14159265 / 4;
    const int x = 65 + static_cast<int>(17 * std::cos(angle));
    const int y = 32 + static_cast<int>(17 * std::sin(angle));
    canvas.Ellipse(x - 5, y - 5, x + 5, y + 5);
  }
  canvas.Ellipse(50, 17, 80, 47);
  canvas.Brush().SetColor(static_cast<TColor>(0x6B3A1E));
  canvas.Ellipse(59, 26, 71, 38);
  canvas.Font().SetColor(clWhite);
  canvas.Font().SetStyle({fsBold});
  canvas.Font().SetHeight(-14);
  canvas.Brush().SetStyle(bsClear);
  TRect text = Rect(0, 56, 130, 82);
  canvas.TextRect(text, u"CUSTOM", DT_CENTER | DT_SINGLELINE | DT_VCENTER);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  GalleryWindow window;
  LinkHover hover;
  PaintBoxPainter painter;
  auto* group = AddControl<TGroupBox>(window, Rect(24, 8, 505, 297));
  group->SetCaption(u"make skin");

  auto* intro = AddLabel(*group, u"Click the link below to open the images directory. Then replace them with "
                                 u"your pictures. Note: Please make sure your new pictures have the same name, "
                                 u"size and format as the original pictures.",
                         Rect(51, 32, 478, 79));
  intro->SetAutoSize(false);
  intro->SetBoundsRect(Rect(51, 32, 478, 79));
  intro->SetWordWrap(true);

  auto* link = AddLabel(*group, u"Click to open the skin directory. Modify skins in the images folder",
                        Rect(51, 77, 360, 90));
  link->Font().SetColor(clBlue);
  link->SetCursor(crHandPoint);
  link->SetTransparent(true);
  link->OnMouseEnter = MakeEvent<&LinkHover::Enter>(&hover);
  link->OnMouseLeave = MakeEvent<&LinkHover::Leave>(&hover);
  // Shown as hovered, so that a still picture shows the underline too.
  hover.Enter(link);

  AddLabel(*group, u"Name your new skin to distinguish it from the others.", Rect(48, 107, 456, 120));
  AddLabel(*group, u"Skin Name:", Rect(51, 132, 104, 145));
  auto* edit = AddControl<TEdit>(*group, Rect(114, 129, 465, 150));
  edit->SetMaxLength(40);
  edit->SetText(u"MySkin");
  auto* check = AddControl<TCheckBox>(*group, Rect(384, 85, 481, 102));
  check->SetCaption(u"rgb => bgr");
  check->SetChecked(true);

  auto* image = AddControl<TImage>(*group, Rect(60, 190, 190, 280));
  TBitmap card(130, 90, pf24bit);
  DrawPreviewCard(card);
  image->Picture().Assign(&card);
  image->SetAutoSize(true);

  auto* button = AddControl<TButton>(*group, Rect(315, 237, 469, 286));
  button->SetCaption(u"Make");
  button->SetDefault(true);

  auto* panel = AddControl<TPanel>(*group, Rect(205, 180, 300, 230));
  panel->SetCaption(u"panel");
  panel->SetBevelInner(bvLowered);
  panel->SetBevelWidth(2);
  auto* box = AddControl<TPaintBox>(*group, Rect(205, 240, 300, 285));
  box->OnPaint = MakeEvent<&PaintBoxPainter::PaintBoxPaint>(&painter);

  auto* open = AddLabel(window, u"Click here to open the created new skin", Rect(303, 319, 494, 332));
  open->Font().SetColor(clBlue);

  window.UpdateControlState();
  if (argc > 1) SetTimer(window.Handle(), 1, static_cast<UINT>(_wtoi(argv[1]) * 1000), nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
