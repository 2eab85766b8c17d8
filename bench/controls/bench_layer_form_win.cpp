// The layered form under Wine, in one run: an 800 x 600 TRdLayerForm
// holding 50 children (25 translucent skinned panels, 25 labels) composed
// and pushed by UpdateLayer, against a double-buffered framework TForm
// painting the same scene with framework panels (its window and every
// child window repainted); and a change of AlphaBlendValue (the blend
// alone) against a full update. The budget named is half a 60 Hz frame.

#include <cstdio>
#include <memory>

#include "bench/controls/bench_controls_win.h"
#include "bench/harness.h"
#include "engine/style/controls/rd_panel_win.h"
#include "engine/style/forms/rd_layer_form_win.h"
#include "engine/style/paint/invalidate_window_win.h"
#include "support/real_windows_win.h"
#include "vcl/forms.h"
#include "vcl/label.h"
#include "vcl/panels.h"

namespace {

// 25 panels and 25 labels on a grid; `skinned` makes the panels
// translucent TRdPanels, else framework TPanels.
void FillScene(TForm& form, bool skinned) {
  for (int i = 0; i < 25; ++i) {
    const int32_t x = 20 + (i % 5) * 155, y = 20 + (i / 5) * 115;
    TPanel* panel = skinned ? new TRdPanel(&form) : new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(x, y, 140, 70);
    if (skinned) {
      panel->SetColor(TColor(0xA0C06020));
      static_cast<TRdPanel*>(panel)->SetColorTo(TColor(0x40FFFFFF));
    }
    auto* label = new TLabel(&form);
    label->SetParent(&form);
    label->SetBounds(x, y + 76, 140, 20);
    label->SetCaption(u"A label under the panel");
  }
}

}  // namespace

int main() {
  return bench::RunInsideEngine([] {
    std::unique_ptr<TRdLayerForm, TFreeObject> layered(new TRdLayerForm(nullptr, TCreateNew{}));
    layered->SetBounds(0, 0, 800, 600);
    layered->SetColor(TColor(0xC0F0F0F0));
    FillScene(*layered, true);
    std::unique_ptr<TForm, TFreeObject> plain(new TForm(nullptr, TCreateNew{}));
    plain->SetBorderStyle(bsNone);
    plain->SetBounds(0, 0, 800, 600);
    plain->SetDoubleBuffered(true);
    FillScene(*plain, false);
    layered->Show();
    plain->Show();
    PumpMessages();

    uint8_t alpha = 200;
    const auto seconds = bench::BestSecondsInTurns(
        15, [&] { layered->UpdateLayer(); },
        [&] {
          PlatformInvalidateRect(plain->Handle(), nullptr, false);
          RedrawWindow(plain->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        },
        [&] {
          alpha = alpha == 200 ? 201 : 200;
          layered->SetAlphaBlendValue(alpha);
        });
    std::printf("\nAn 800 x 600 form with 50 children (25 panels, 25 labels)\n");
    bench::PrintHeader("One update of the whole window (ratio to the layered form's)");
    bench::PrintRow("(a) TRdLayerForm.UpdateLayer (composed, pushed)", seconds[0], seconds[0]);
    bench::PrintRow("(b) double-buffered TForm repainted", seconds[1], seconds[0]);
    bench::PrintRow("(c) AlphaBlendValue changed (blend only)", seconds[2], seconds[0]);
    std::printf("a/b %.3f  c/a %.4f  a against the 8 ms budget %.2f\n", seconds[0] / seconds[1],
                seconds[2] / seconds[0], seconds[0] * 1000.0 / 8.0);
  });
}
