// Painting 100 windowless children through their windowless container
// against the framework painting 100 graphic controls of its window, into
// the same 32-bit DIB section, in one run under Wine. Each control fills
// itself with one colour, so that the figures are the containers' own work
// (clipping, origins, the children's walk) around the same drawing.
// In the same run, a mouse move sent to a window and passed down through
// three levels of windowless containers to the child under the mouse,
// against the same move reaching a framework graphic control (and one
// windowless control) that sits in the window itself.

#include <cstdio>
#include <memory>
#include <type_traits>
#include <vector>

#include "bench/controls/bench_controls_win.h"
#include "bench/harness.h"
#include "engine/style/controls/graphic_control_win.h"
#include "vcl/custom_controls.h"
#include "vcl/forms.h"
#include "vcl/handle_owners.h"
#include "vcl/panels.h"

namespace {

constexpr int kControls = 100;
constexpr int kPaintsPerRun = 50;
constexpr int kSide = 20;

void Fill(TCanvas& canvas, int32_t width, int32_t height) {
  canvas.Brush().SetColor(0x3060C0);
  canvas.FillRect(Rect(0, 0, width, height));
}

class TPlainBox : public TGraphicControl {
 public:
  explicit TPlainBox(TComponent* owner) : TGraphicControl(owner) {}

 protected:
  void Paint() override { Fill(Canvas(), Width(), Height()); }
};

class TSkinnedBox : public TRdGraphicControl {
 public:
  explicit TSkinnedBox(TComponent* owner) : TRdGraphicControl(owner) {}

 protected:
  void Paint() override {
    if (!Children().empty()) return;  // the container itself shows nothing
    Fill(Canvas(), Width(), Height());
  }
};

// A 32-bit DIB section selected into a memory DC.
class TDib {
 public:
  TDib(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc_ = CreateCompatibleDC(nullptr);
    old_ = SelectObject(dc_, bitmap_);
  }
  ~TDib() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
  }
  HDC dc() const { return dc_; }

 private:
  HBITMAP bitmap_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

constexpr int kMovesPerRun = 2000;

// A window with nothing but `levels` nested controls over the same area;
// the innermost is the one under the mouse.
template <class Box>
TForm* MouseHost(int levels) {
  auto* host = new TForm(nullptr, TCreateNew{});
  host->SetBounds(0, 0, 200, 200);
  host->HandleNeeded();  // a real window, whose capture is asked of the platform
  TRdGraphicControl* container = nullptr;
  for (int level = 0; level < levels; ++level) {
    auto* box = new Box(host);
    box->SetParent(host);
    if constexpr (std::is_base_of_v<TRdGraphicControl, Box>) {
      if (container) box->SetParentControl(container);
      container = box;
    }
    box->SetBounds(5, 5, 190 - 20 * level, 190 - 20 * level);
  }
  return host;
}

// Moves to and fro inside the innermost control, through the window's own
// window procedure (the engine's, which routes the mouse).
void Moves(TWinControl& host) {
  for (int m = 0; m < kMovesPerRun; ++m) {
    const int32_t x = 60 + (m & 1);
    host.Perform(WM_MOUSEMOVE, 0, MAKELPARAM(x, x));
  }
}

void BenchMouseMoves() {
  std::unique_ptr<TForm, TFreeObject> flat(MouseHost<TPlainBox>(1));
  std::unique_ptr<TForm, TFreeObject> one(MouseHost<TSkinnedBox>(1));
  std::unique_ptr<TForm, TFreeObject> three(MouseHost<TSkinnedBox>(3));
  const auto seconds = bench::BestSecondsInTurns(
      7, [&] { Moves(*flat); }, [&] { Moves(*one); }, [&] { Moves(*three); });
  const double per = 1000.0 / kMovesPerRun;  // figures per 1000 moves
  bench::PrintHeader("A mouse move from the window to the control under the mouse (ms per 1000 moves)");
  bench::PrintRow("framework: a graphic control of the window (reference)", seconds[0] * per, seconds[0] * per);
  bench::PrintRow("engine: a windowless control of the window", seconds[1] * per, seconds[0] * per);
  bench::PrintRow("engine: through three windowless levels", seconds[2] * per, seconds[0] * per);
}

// 100 windowless children painted by their container against the framework
// painting 100 graphic controls.
void BenchPainting() {
  constexpr int32_t kArea = 10 * kSide;
  std::unique_ptr<TPanel, TFreeObject> host(CreateObject<TPanel>(nullptr));
  host->SetBounds(0, 0, kArea, kArea);
  auto* container = new TSkinnedBox(host.get());
  container->SetParent(host.get());
  container->SetBounds(0, 0, kArea, kArea);
  std::unique_ptr<TPanel, TFreeObject> framework_host(CreateObject<TPanel>(nullptr));
  framework_host->SetBounds(0, 0, kArea, kArea);
  for (int i = 0; i < kControls; ++i) {
    const int32_t left = (i % 10) * kSide, top = (i / 10) * kSide;
    auto* child = new TSkinnedBox(host.get());
    child->SetParent(host.get());
    child->SetParentControl(container);
    child->SetBounds(left, top, kSide, kSide);
    auto* plain = new TPlainBox(framework_host.get());
    plain->SetParent(framework_host.get());
    plain->SetBounds(left, top, kSide, kSide);
  }
  TDib dib(kArea, kArea);
  const auto seconds = bench::BestSecondsInTurns(
      7,
      [&] {
        for (int p = 0; p < kPaintsPerRun; ++p) {
          TSavedDC saved(dib.dc());
          IntersectClipRect(dib.dc(), 0, 0, kArea, kArea);
          container->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dib.dc()), 0);
        }
      },
      [&] {
        for (int p = 0; p < kPaintsPerRun; ++p) framework_host->PaintControls(dib.dc(), nullptr);
      });
  std::printf("%d controls of %d x %d pixels, %d paints per run; per paint:\n", kControls, kSide, kSide,
              kPaintsPerRun);
  bench::PrintHeader("100 windowless children against 100 framework graphic controls (ms per paint)");
  bench::PrintRow("framework: 100 graphic controls (reference)", seconds[1] / kPaintsPerRun,
                  seconds[1] / kPaintsPerRun);
  bench::PrintRow("engine: 100 windowless children of a container", seconds[0] / kPaintsPerRun,
                  seconds[1] / kPaintsPerRun);
}

}  // namespace

int main() {
  return bench::RunInsideEngine([] {
    BenchPainting();
    BenchMouseMoves();
  });
}
