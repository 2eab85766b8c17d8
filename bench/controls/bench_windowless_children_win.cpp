// Painting 100 windowless children through their windowless container
// against the framework painting 100 graphic controls of its window, into
// the same 32-bit DIB section, in one run under Wine. Each control fills
// itself with one colour, so that the figures are the containers' own work
// (clipping, origins, the children's walk) around the same drawing.

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/harness.h"
#include "engine/engine_startup.h"
#include "engine/style/controls/graphic_control_win.h"
#include "vcl/custom_controls.h"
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

}  // namespace

int main() {
  if (!StartEngine()) {
    std::fprintf(stderr, "the engine did not start\n");
    return 1;
  }
  {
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
  StopEngine();
  return 0;
}
