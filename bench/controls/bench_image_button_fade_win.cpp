// The image button's hover fade under Wine, in one run: the cost of one
// fade frame (a tick's step and the parent window's repaint of a 200 x 60
// button) as a share of the fade's 10 ms tick, against a repaint of the
// same button showing its state picture; and the intervals the fade's
// timer really ticks at (median and 90th percentile), with the length of
// whole 14-tick fades.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "bench/controls/bench_controls_win.h"
#include "bench/harness.h"
#include "engine/button/image_button_win.h"
#include "engine/image/picture/png_image_win.h"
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

}  // namespace

int main() {
  return bench::RunInsideEngine([] {
    // A plain parent: a form of the button's size, shown, painting itself.
    std::unique_ptr<TForm, TFreeObject> form(new TForm(nullptr, TCreateNew{}));
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 200, 60);
    auto* button = new TRdImageButton(form.get());
    button->SetParent(form.get());
    button->SetBounds(0, 0, 200, 60);
    button->SetPicture(TRdImageButton::kImageNormal, Gradient(false).get());
    button->SetPicture(TRdImageButton::kImageOver, Gradient(true).get());
    SetOrdProp(*button, *GetPropInfo(*button, u"HoverEffect"), ibeSingle);
    button->SetCaption(u"Make");
    form->Show();
    Application()->ProcessMessages();
    const HWND window = form->Handle();

    const auto frames = bench::BestSecondsInTurns(
        7,
        [&] {
          for (int i = 0; i < kFramesPerRun; ++i) {
            if (button->FadeDirection() == 0) {
              button->Perform(CM_MOUSELEAVE, 0, 0);
              button->Perform(CM_MOUSEENTER, 0, 0);
            }
            button->FadeTick(nullptr);
            UpdateWindow(window);
          }
        },
        [&] {
          while (button->FadeDirection() != 0) button->FadeTick(nullptr);
          for (int i = 0; i < kFramesPerRun; ++i) {
            button->Invalidate();
            UpdateWindow(window);
          }
        });
    // Leave the button at rest: the fades above left timers running.
    button->Perform(CM_MOUSELEAVE, 0, 0);
    PumpUntil([&] { return button->FadeDirection() == 0; });

    const double frame = frames[0] / kFramesPerRun;
    const double plain = frames[1] / kFramesPerRun;
    bench::PrintHeader("One frame of a 200 x 60 button on a plain parent (per frame)");
    bench::PrintRow("state picture repaint (reference)", plain, plain);
    bench::PrintRow("fade frame: tick + repaint", frame, plain);
    std::printf("fade frame as a share of the 10 ms tick: %.1f %% (aim: at most 10 %%)\n",
                100.0 * frame / kTickSeconds);
    std::printf("(a translucent panel and a layered form are not built yet: not measured)\n");

    MeasureTicks(*button);
  });
}
