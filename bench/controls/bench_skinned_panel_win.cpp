// The skinned windowed panel and the framework hooks of the paint
// interception, under Wine, in one run. A 300 x 200 panel over a form
// holding twenty labels, each repaint a real paint of its window:
//   (a) a translucent TRdPanel whose background is captured anew,
//   (b) the same re-using the captured background (only its own image
//       painted again),
//   (c) the same whose paint buffer is still current (only composed),
//   (d) a framework TPanel (opaque, double-buffered) of the same size;
// then a TEdit moved by SetWindowPos back and forth, under a translucent
// panel, with the engine's window-position hook and without it.

#include <cstdio>
#include <memory>
#include <string>

#include "bench/controls/bench_controls_win.h"
#include "bench/harness.h"
#include "engine/style/controls/rd_panel_win.h"
#include "engine/style/controls/window_pos_hook_win.h"
#include "engine/style/paint/invalidate_window_win.h"
#include "support/real_windows_win.h"
#include "vcl/forms.h"
#include "vcl/label.h"
#include "vcl/panels.h"
#include "vcl/std_controls.h"

namespace {

// A real paint of the whole window, asked of the platform directly so that
// no engine cache is touched by the asking.
void RepaintWindow(TWinControl& control) {
  PlatformInvalidateRect(control.Handle(), nullptr, false);
  UpdateWindow(control.Handle());
}

}  // namespace

int main() {
  return bench::RunInsideEngine([] {
    std::unique_ptr<TForm, TFreeObject> form(new TForm(nullptr, TCreateNew{}));
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 640, 480);
    form->SetColor(clWhite);
    for (int i = 0; i < 20; ++i) {
      auto* label = new TLabel(form.get());
      label->SetParent(form.get());
      label->SetBounds(10 + (i % 4) * 70, 10 + (i / 4) * 40, 66, 30);
      label->SetCaption(u"Label " + String(std::u16string(1, char16_t(u'A' + i))));
    }
    auto* skinned = new TRdPanel(form.get());
    skinned->SetParent(form.get());
    skinned->SetBounds(10, 10, 300, 200);
    skinned->SetColor(TColor(0x80FF0000));
    skinned->SetColorTo(TColor(0x40FFFFFF));
    skinned->SetCaption(u"Translucent");
    auto* plain = new TPanel(form.get());
    plain->SetParent(form.get());
    plain->SetBounds(320, 10, 300, 200);
    plain->SetParentBackground(false);
    plain->SetDoubleBuffered(true);
    plain->SetCaption(u"Plain");
    form->Show();
    PumpMessages();
    RepaintWindow(*skinned);
    TRdSkinClass& skin = *skinned->AllSkin();

    const auto paints = bench::BestSecondsInTurns(
        15,
        [&] {
          for (int i = 0; i < 20; ++i) {
            skin.BackgroundStamp = 0;
            skin.PaintStamp = 0;
            RepaintWindow(*skinned);
          }
        },
        [&] {
          for (int i = 0; i < 20; ++i) {
            skin.PaintStamp = 0;
            RepaintWindow(*skinned);
          }
        },
        [&] {
          for (int i = 0; i < 20; ++i) RepaintWindow(*skinned);
        },
        [&] {
          for (int i = 0; i < 20; ++i) RepaintWindow(*plain);
        });
    std::printf("\nTwenty real paints of a 300 x 200 panel over twenty labels\n");
    bench::PrintHeader("Painting a panel (ratio to the first capture)");
    bench::PrintRow("(a) translucent TRdPanel, background captured", paints[0], paints[0]);
    bench::PrintRow("(b) translucent TRdPanel, background re-used", paints[1], paints[0]);
    bench::PrintRow("(c) translucent TRdPanel, buffer current", paints[2], paints[0]);
    bench::PrintRow("(d) framework TPanel, opaque", paints[3], paints[0]);
    std::printf("b/a %.3f  c/a %.3f  a/d %.3f  b/d %.3f\n", paints[1] / paints[0], paints[2] / paints[0],
                paints[0] / paints[3], paints[1] / paints[3]);

    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(20, 60, 120, 21);
    skinned->BringToFront();
    PumpMessages();
    auto move_edit = [&] {
      for (int i = 0; i < 50; ++i) {
        SetWindowPos(edit->Handle(), nullptr, 20 + (i & 1), 60, 120, 21, SWP_NOZORDER | SWP_NOACTIVATE);
      }
    };
    // In turns: the hook goes in and out between them (a slot's exchange).
    const auto moves = bench::BestSecondsInTurns(
        15,
        [&] {
          InstallWindowPosHook();
          move_edit();
        },
        [&] {
          RemoveWindowPosHook();
          move_edit();
        });
    InstallWindowPosHook();
    bench::PrintHeader("50 SetWindowPos of a TEdit under a translucent panel (ratio to without the hook)");
    bench::PrintRow("with the engine's window-position hook", moves[0], moves[1]);
    bench::PrintRow("without it", moves[1], moves[1]);
    std::printf("with/without %.3f\n", moves[0] / moves[1]);
  });
}
