// A form holding each standard control, for looking at them (not part of
// the product), read from controls_gallery.txt beside this file: a group
// box with link labels, a wrapped label, an edit box, a default button, a
// check box, an image with a stored preview card, a panel with bevels and a
// paint box. Closes after the seconds given as its argument (none: when the
// user closes it).
//
//   controls_gallery.exe [seconds]

#include "vcl/win_api.h"

#include <cwchar>

#include "vcl/application.h"
#include "vcl/image.h"
#include "vcl/label.h"
#include "vcl/message_boxes.h"
#include "vcl/standard_classes.h"

namespace {

class TGalleryForm : public TForm {
  RD_CLASS(TGalleryForm, TForm)
  explicit TGalleryForm(TComponent* owner) : TForm(owner) {}

  TLabel* lbl_Atten = nullptr;

  void FormCreate(TObject*) {
    // Shown as hovered, so that a still picture shows the underline too.
    LinkMouseEnter(lbl_Atten);
  }
  void LinkMouseEnter(TObject* sender) {
    TFont& font = static_cast<TControl*>(sender)->Font();
    font.SetStyle(font.Style() + TFontStyles{fsUnderline});
  }
  void LinkMouseLeave(TObject* sender) {
    TFont& font = static_cast<TControl*>(sender)->Font();
    font.SetStyle(font.Style() - TFontStyles{fsUnderline});
  }
  // Four overlapping discs.
  void PaintBox1Paint(TObject* sender) {
    TCanvas& canvas = static_cast<TPaintBox*>(sender)->Canvas();
    const TColor colors[] = {clRed, clLime, clBlue, clYellow};
    for (int i = 0; i < 4; ++i) {
      canvas.Brush().SetColor(colors[i]);
      canvas.Ellipse(4 + i * 14, 4 + (i % 2) * 10, 30 + i * 14, 30 + (i % 2) * 10);
    }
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
};

RD_DEFINE_CLASS(TGalleryForm,
                Field<&TGalleryForm::lbl_Atten>(u"lbl_Atten"),
                Method<&TGalleryForm::FormCreate>(u"FormCreate"),
                Method<&TGalleryForm::LinkMouseEnter>(u"LinkMouseEnter"),
                Method<&TGalleryForm::LinkMouseLeave>(u"LinkMouseLeave"),
                Method<&TGalleryForm::PaintBox1Paint>(u"PaintBox1Paint"))

}  // namespace

int wmain(int argc, wchar_t** argv) {
  RegisterStandardControlClasses();
  Application()->Initialize();
  Application()->SetTitle(u"Controls gallery");
  Application()->SetMainFormOnTaskBar(true);
  TGalleryForm* form = nullptr;
  try {
    Application()->CreateForm(form);
  } catch (const Exception& error) {
    ShowExceptionMessage(error);
    return 1;
  }
  if (argc > 1) SetTimer(form->Handle(), 1, static_cast<UINT>(_wtoi(argv[1]) * 1000), nullptr);
  Application()->Run();
  DoneApplication();
  return 0;
}
