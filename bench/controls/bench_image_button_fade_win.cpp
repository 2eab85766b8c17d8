// The image button's hover fade under Wine, in one run: the cost of one
// fade frame (a tick's step and the window's repaint of a 200 x 60 button)
// as a share of the fade's 10 ms tick, against a repaint of the same button
// showing its state picture, on a plain form, on a translucent skinned
// panel, and in an 800 x 600 layered form that composes and pushes its
// whole layer on every frame; and the intervals the fade's timer really
// ticks at (median and 90th percentile), with the length of whole 14-tick
// fades.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/controls/bench_controls_win.h"
#include "bench/harness.h"
#include "engine/button/image_button_win.h"
#include "engine/image/picture/png_image_win.h"
#include "engine/style/controls/rd_panel_win.h"
#include "engine/style/forms/rd_layer_form_win.h"
#include "engine/support/rd_timer.h"
#include "vcl/application.h"
#include "vcl/forms.h"

namespace {

constexpr int kFramesPerRun = 140;
constexpr double kTickSeconds = 0.010;
constexpr int kTicksMeasured = 300;
constexpr int kFadesMeasured = 10;

// A 200 x 60 opaque gradient in one of two hues, so that the fade blends
// two different pictures.
std::unique_ptr<TPicture> Gradient(bool warm) {
  TPngImagePtr png(new TPngImage());
  png->CreateBlank(6, 8, true, false, 60, 200);
  for (int y = 0; y < 60; ++y) {
    uint8_t* bgra = png->GetPixelLine(y);
    for (int x = 0; x < 200; ++x, bgra += 4) {
      const auto shade = static_cast<uint8_t>(80 + x * 175 / 200);
      bgra[0] = warm ? 40 : shade;
      bgra[1] = static_cast<uint8_t>(60 + y * 2);
      bgra[2] = warm ? shade : 40;
      bgra[3] = 255;
    }
  }
  auto picture = std::make_unique<TPicture>();
  picture->Assign(png.get());
  return picture;
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  return static_cast<double>(to.QuadPart - from.QuadPart) / frequency;
}

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const size_t at = std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())));
  return values[at];
}

// Records the moment of every tick of a 10 ms engine timer.
struct TTickRecorder : TObject {
  std::vector<LARGE_INTEGER> ticks;
  void Tick(TObject*) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    ticks.push_back(now);
  }
};

void PumpUntil(const std::function<bool()>& done) {
  while (!done()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    Application()->ProcessMessages();
  }
}

void MeasureTicks(TRdImageButton& button) {
  TTickRecorder recorder;
  auto* timer = new TRdTimer(nullptr);
  timer->SetInterval(10);
  timer->SetOnTimer(TNotifyEvent::Bind<&TTickRecorder::Tick>(&recorder));
  PumpUntil([&] { return recorder.ticks.size() > kTicksMeasured; });
  delete timer;
  std::vector<double> intervals;
  for (size_t i = 1; i < recorder.ticks.size(); ++i) {
    intervals.push_back(Seconds(recorder.ticks[i - 1], recorder.ticks[i]) * 1000);
  }
  std::printf("\nA 10 ms engine timer's real intervals, %d ticks\n", kTicksMeasured);
  std::printf("  median %.2f ms, 90th percentile %.2f ms, longest %.2f ms\n", Percentile(intervals, 0.5),
              Percentile(intervals, 0.9), Percentile(intervals, 1.0));

  std::vector<double> fades;
  for (int i = 0; i < kFadesMeasured; ++i) {
    button.Perform(CM_MOUSELEAVE, 0, 0);
    PumpUntil([&] { return button.FadeDirection() == 0; });
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    button.Perform(CM_MOUSEENTER, 0, 0);
    PumpUntil([&] { return button.FadeDirection() == 0; });
    QueryPerformanceCounter(&end);
    fades.push_back(Seconds(start, end) * 1000);
  }
  std::printf("Whole fades (14 ticks, 140 ms at the nominal rate), %d fades, the form painting each tick\n",
              kFadesMeasured);
  std::printf("  median %.1f ms, 90th percentile %.1f ms\n", Percentile(fades, 0.5), Percentile(fades, 0.9));
}

// A 200 x 60 button at (left, top) of `parent` that fades between two
// gradients.
TRdImageButton* FadingButton(TWinControl* parent, int32_t left, int32_t top) {
  auto* button = new TRdImageButton(parent);
  button->SetParent(parent);
  button->SetBounds(left, top, 200, 60);
  button->SetPicture(TRdImageButton::kImageNormal, Gradient(false).get());
  button->SetPicture(TRdImageButton::kImageOver, Gradient(true).get());
  SetOrdProp(*button, *GetPropInfo(*button, u"HoverEffect"), ibeSingle);
  button->SetCaption(u"Make");
  return button;
}

// Seconds per frame: a fade frame (the tick's step, then the window's
// repaint) and, as the reference, a repaint of the button showing its
// state picture; printed as a share of the tick.
void MeasureFrames(const char* parent, TRdImageButton& button, HWND window) {
  Application()->ProcessMessages();
  const auto frames = bench::BestSecondsInTurns(
      7,
      [&] {
        for (int i = 0; i < kFramesPerRun; ++i) {
          if (button.FadeDirection() == 0) {
            button.Perform(CM_MOUSELEAVE, 0, 0);
            button.Perform(CM_MOUSEENTER, 0, 0);
          }
          button.FadeTick(nullptr);
          UpdateWindow(window);
        }
      },
      [&] {
        while (button.FadeDirection() != 0) button.FadeTick(nullptr);
        for (int i = 0; i < kFramesPerRun; ++i) {
          button.Invalidate();
          UpdateWindow(window);
        }
      });
  // Leave the button at rest: the fades above left timers running.
  button.Perform(CM_MOUSELEAVE, 0, 0);
  PumpUntil([&] { return button.FadeDirection() == 0; });

  const double frame = frames[0] / kFramesPerRun;
  const double plain = frames[1] / kFramesPerRun;
  std::printf("\n");
  bench::PrintHeader((std::string("One frame of a 200 x 60 button ") + parent + " (per frame)").c_str());
  bench::PrintRow("state picture repaint (reference)", plain, plain);
  bench::PrintRow("fade frame: tick + repaint", frame, plain);
  std::printf("fade frame as a share of the 10 ms tick: %.1f %% (aim on a plain parent: at most 10 %%)\n",
              100.0 * frame / kTickSeconds);
}

}  // namespace

int main() {
  return bench::RunInsideEngine([] {
    // A plain parent: a form of the button's size, shown, painting itself.
    std::unique_ptr<TForm, TFreeObject> form(new TForm(nullptr, TCreateNew{}));
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 200, 60);
    TRdImageButton* button = FadingButton(form.get(), 0, 0);
    form->Show();
    MeasureFrames("on a plain parent", *button, form->Handle());

    // A translucent skinned panel over the form: its background is captured
    // and the button composed over it.
    std::unique_ptr<TForm, TFreeObject> panel_form(new TForm(nullptr, TCreateNew{}));
    panel_form->SetBorderStyle(bsNone);
    panel_form->SetBounds(0, 100, 240, 100);
    auto* panel = new TRdPanel(panel_form.get());
    panel->SetParent(panel_form.get());
    panel->SetBounds(0, 0, 240, 100);
    panel->SetColor(TColor(0x80C0E0F0));
    TRdImageButton* panel_button = FadingButton(panel, 20, 20);
    panel_form->Show();
    MeasureFrames("on a translucent panel", *panel_button, panel_form->Handle());

    // An 800 x 600 layered form: each frame composes and pushes its layer.
    std::unique_ptr<TRdLayerForm, TFreeObject> layered(new TRdLayerForm(nullptr, TCreateNew{}));
    layered->SetBounds(0, 0, 800, 600);
    layered->SetColor(TColor(0xC0F0F0F0));
    TRdImageButton* layered_button = FadingButton(layered.get(), 300, 270);
    layered->Show();
    MeasureFrames("in an 800 x 600 layered form", *layered_button, layered->Handle());

    MeasureTicks(*button);
  });
}
