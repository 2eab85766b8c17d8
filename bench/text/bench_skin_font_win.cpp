// The skin font under Wine, in one run:
// - FontHeight from its cache against its first measurement after a change
//   (the change's own cost, timed alone in the same turns, taken off);
// - a line of text drawn with a TRdFont at alpha 128 against the same line
//   drawn opaque with a framework TFont, both through the engine's text
//   redirection onto a transparent 32-bit alpha-preserving DIB section.
// Prints ns or microseconds per call and the ratio to the reference.

#include <cstdio>

#include "bench/harness.h"
#include "engine/engine_startup.h"
#include "engine/image/picture/image_dc_registry_win.h"
#include "engine/style/fonts/rd_font_win.h"
#include "support/dib_surface.h"
#include "support/skin_font_canvas.h"
#include "vcl/canvas.h"

namespace {

constexpr int kCalls = 2000;
constexpr int kTextCalls = 100;
constexpr int kRounds = 15;

void FontHeightBlock() {
  TRdFont font;
  font.SetName(u"Tahoma");
  volatile int32_t sink = 0;
  const auto cached = [&] {
    for (int i = 0; i < kCalls; ++i) sink = sink + font.FontHeight();
  };
  const auto change_only = [&] {
    for (int i = 0; i < kCalls; ++i) font.SetHeight(i % 2 ? -13 : -14);
  };
  const auto change_and_measure = [&] {
    for (int i = 0; i < kCalls; ++i) {
      font.SetHeight(i % 2 ? -13 : -14);
      sink = sink + font.FontHeight();
    }
  };
  const auto best = bench::BestSecondsInTurns(kRounds, cached, change_only, change_and_measure);
  const double cached_ns = best[0] / kCalls * 1e9;
  const double first_ns = (best[2] - best[1]) / kCalls * 1e9;
  std::printf("\nFontHeight (ns per call)\n%-44s %12s %10s\n", "case", "ns", "ratio");
  std::printf("%-44s %12.1f %10.3f\n", "first measurement after a change", first_ns, 1.0);
  std::printf("%-44s %12.1f %10.4f\n", "from the cache", cached_ns, cached_ns / first_ns);
}

void TextBlock() {
  DibSurface surface(240, 30, 0);
  AddAlphaPreservingDc(surface.dc());
  {
    TCanvas framework;
    framework.Font().SetName(u"Tahoma");
    framework.Font().SetHeight(-13);
    framework.Font().SetColor(TColor(0x202020));
    TSkinFontCanvas skin;
    skin.SkinFont().SetName(u"Tahoma");
    skin.SkinFont().SetHeight(-13);
    skin.SkinFont().SetColor(TColor(0x202020));
    skin.SkinFont().SetAlpha(128);
    for (TCanvas* canvas : {static_cast<TCanvas*>(&framework), static_cast<TCanvas*>(&skin)}) {
      canvas->SetHandle(surface.dc());
      canvas->Brush().SetStyle(bsClear);
    }
    const auto draw = [&](TCanvas& canvas) {
      return [&] {
        for (int i = 0; i < kTextCalls; ++i) canvas.TextOut(4, 6, u"Skinned caption text");
        GdiFlush();
      };
    };
    draw(skin)();  // warms the scratch pool
    const auto best = bench::BestSecondsInTurns(kRounds, draw(framework), draw(skin));
    std::printf("\nText on a transparent 32-bit surface (microseconds per TextOut)\n%-44s %12s %10s\n", "case", "us",
                "ratio");
    std::printf("%-44s %12.2f %10.3f\n", "framework font, opaque", best[0] / kTextCalls * 1e6, 1.0);
    std::printf("%-44s %12.2f %10.3f\n", "skin font, alpha 128", best[1] / kTextCalls * 1e6, best[1] / best[0]);
    framework.SetHandle(nullptr);
    skin.SetHandle(nullptr);
  }
  RemoveAlphaPreservingDc(surface.dc());
}

}  // namespace

int main() {
  if (!StartEngine()) {
    std::fprintf(stderr, "the engine did not start\n");
    return 1;
  }
  FontHeightBlock();
  TextBlock();
  StopEngine();
  return 0;
}
