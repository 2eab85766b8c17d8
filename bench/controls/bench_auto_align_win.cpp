// One move of a source that 100 controls follow (each re-placed by its
// auto-align, through the engine's bounds operations) against 100 direct
// SetBounds calls that move the same controls to the same places, in one
// run, under Wine. The controls are windowless children of a panel without
// a window, so that the figures are the framework's and the engine's own
// work, not the window system's.

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/controls/bench_controls_win.h"
#include "bench/harness.h"
#include "engine/style/controls/auto_align_win.h"
#include "vcl/custom_controls.h"
#include "vcl/panels.h"

namespace {

constexpr int kFollowers = 100;
constexpr int kMovesPerRun = 200;

class TBox : public TGraphicControl {
 public:
  TBox(TWinControl* parent, int32_t left, int32_t top) : TGraphicControl(parent) {
    SetParent(parent);
    SetBounds(left, top, 60, 20);
  }
};

}  // namespace

int main() {
  return bench::RunInsideEngine([] {
    std::unique_ptr<TPanel, TFreeObject> host(CreateObject<TPanel>(nullptr));
    host->SetBounds(0, 0, 2000, 2000);
    auto* source = new TBox(host.get(), 100, 100);
    std::vector<TBox*> followers;
    for (int i = 0; i < kFollowers; ++i) {
      auto* box = new TBox(host.get(), 100, 0);
      auto* align = new TRdAutoAlign(box);
      align->SetSource(source);
      followers.push_back(box);
    }
    // Plain controls moved directly, the same number, the same moves.
    std::vector<TBox*> direct;
    for (int i = 0; i < kFollowers; ++i) direct.push_back(new TBox(host.get(), 100, 120));

    int step = 0;
    const auto seconds = bench::BestSecondsInTurns(
        7,
        [&] {
          for (int m = 0; m < kMovesPerRun; ++m) source->SetLeft(100 + (++step & 1));
        },
        [&] {
          for (int m = 0; m < kMovesPerRun; ++m) {
            const int32_t left = 100 + (++step & 1);
            for (TBox* box : direct) box->SetBounds(left, 120, 60, 20);
          }
        });
    if (followers.back()->Top() != 120 || followers.back()->Left() != source->Left()) {
      std::fprintf(stderr, "the followers did not follow\n");
      return 1;
    }
    std::printf("%d followers, %d moves per run; per move:\n", kFollowers, kMovesPerRun);
    bench::PrintHeader("One source move against direct SetBounds calls (ms per move)");
    bench::PrintRow("100 direct SetBounds (reference)", seconds[1] / kMovesPerRun, seconds[1] / kMovesPerRun);
    bench::PrintRow("1 source move, 100 followers re-placed", seconds[0] / kMovesPerRun, seconds[1] / kMovesPerRun);
  });
}
