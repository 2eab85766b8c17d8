// The engine's DrawTextW (reached through the program's redirected import)
// against the platform's DrawTextW of the same text on the same surface, in
// the same run, under Wine.
//
// Three texts as the skinned controls draw them: a label, a button caption
// and a window title, each with and without the shadow flag and with and
// without an antialiased font, onto a 32-bit alpha-preserving DIB section
// whose pixels are transparent (what a control's paint buffer holds before
// its text). For each: microseconds per call of both, their ratio (above
// 1.0: slower than the platform), heap allocations per redirected call, and
// the share of the call taken by the engine's own pixel work (saving the
// area, taking the drawn text, the shadow's blur and composition, the
// text's composition; in all and each), measured by running that work alone
// on the area the engine works on, as the platform draws it. For scale, the
// area's size and the share of one plain copy of its pixels: saving,
// whitening and putting it back take at least three such passes.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/harness.h"
#include "engine/engine_startup.h"
#include "engine/image/picture/image_dc_registry_win.h"
#include "engine/image/picture/device_surface_win.h"
#include "engine/image/pixels/text_on_pixels.h"
#include "engine/style/redirection/redirection_table_win.h"
#include "engine/style/redirection/text_area.h"
#include "engine/style/redirection/text_replacements_win.h"
#include "support/dib_surface.h"

namespace {

constexpr int kCalls = 100;

// A transparent 32-bit surface the engine preserves alpha on.
struct TSurface : DibSurface {
  TSurface(int32_t width, int32_t height) : DibSurface(width, height, 0) {
    SetBkMode(dc(), TRANSPARENT);
    AddAlphaPreservingDc(dc());
  }
  ~TSurface() { RemoveAlphaPreservingDc(dc()); }
  void Clear() { Fill(0); }
};

struct TCase {
  const char* Name;
  const wchar_t* Text;
  int32_t FontHeight;
  int Weight;
  RECT Rect;
  UINT Format;
};

HFONT MakeFont(const TCase& c, bool antialiased) {
  LOGFONTW font{};
  font.lfHeight = -c.FontHeight;
  font.lfWeight = c.Weight;
  font.lfQuality = antialiased ? ANTIALIASED_QUALITY : NONANTIALIASED_QUALITY;
  std::wcscpy(font.lfFaceName, L"Tahoma");
  return CreateFontIndirectW(&font);
}

// The engine's pixel work for one call, alone, as it does it on the
// surface's reached pixels: saving and whitening the area, taking what the
// platform drew there (without a shadow the text is composed over the saved
// pixels as it is taken, all of which counts as taking; with one, taking is
// the shape's, then the shadow is blurred and composed, then the text).
struct TPixelWork {
  double Take = 0, Shadow = 0, Compose = 0;  // seconds per call
  double Copy = 0;  // one plain copy of the area's pixels, for scale
  int32_t Width = 0, Height = 0;  // the area's
  double Total() const { return Take + Shadow + Compose; }
};

TPixelWork PixelWork(HDC dc, const TCase& c, bool shadow, bool antialiased) {
  const auto platform_draw_text =
      reinterpret_cast<decltype(&::DrawTextW)>(PlatformAddress(TRedirectedFunction::DrawTextW));
  RECT measured = c.Rect;
  platform_draw_text(dc, c.Text, -1, &measured, (c.Format & ~UINT(DT_VCENTER | DT_BOTTOM)) | DT_CALCRECT);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  // Placed as DrawText places it, widened and clipped to the rectangle as the engine does.
  const TTextHorizontal across = (c.Format & DT_CENTER) ? TTextHorizontal::Center : TTextHorizontal::Left;
  const TTextVertical down = (c.Format & DT_VCENTER) ? TTextVertical::Center : TTextVertical::Top;
  const TTextRect rect{c.Rect.left, c.Rect.top, c.Rect.right, c.Rect.bottom};
  const TTextRect box =
      PlaceFormattedText(rect, measured.right - measured.left, measured.bottom - measured.top, across, down);
  const TTextRect area =
      Intersect(WidenTextArea(box, metrics.tmAveCharWidth, metrics.tmExternalLeading, {0, 0, 400, 100}), rect);
  TDeviceBits bits;
  if (!ReachDeviceBits(dc, bits)) return {};
  const TPixelView view{bits.View.Row(area.Top) + 4 * size_t(area.Left), area.Width(), area.Height(),
                        bits.View.Stride, TPixelLayout::Bgra32};
  TTextPixelWork work(area.Width(), area.Height());
  // The area as the platform leaves it, drawn in black on white; it is put
  // back before each taking, and the time of putting it back is taken off.
  work.SaveAndWhiten(view);
  const COLORREF color = GetTextColor(dc);
  SetTextColor(dc, 0);
  RECT at = c.Rect;
  platform_draw_text(dc, c.Text, -1, &at, c.Format);
  SetTextColor(dc, color);
  GdiFlush();
  const size_t row_bytes = size_t(area.Width()) * 4;
  std::vector<uint8_t> drawn(row_bytes * size_t(area.Height()));
  for (int32_t y = 0; y < area.Height(); ++y) std::memcpy(&drawn[row_bytes * size_t(y)], view.Row(y), row_bytes);
  const auto put_back = [&] {
    for (int32_t y = 0; y < area.Height(); ++y) std::memcpy(view.Row(y), &drawn[row_bytes * size_t(y)], row_bytes);
  };
  const auto per_call = [](auto&& work_once) {
    return bench::BestSeconds(
               [&] {
                 for (int i = 0; i < kCalls; ++i) work_once();
                 GdiFlush();
               },
               15) /
           kCalls;
  };
  TPixelWork result;
  const double putting_back = per_call(put_back);
  result.Copy = putting_back;
  result.Width = area.Width();
  result.Height = area.Height();
  const double saving = per_call([&] { work.SaveAndWhiten(view); });
  if (!shadow) {
    // Taken and composed row by row, as the engine does without a shadow.
    result.Take = saving + std::max(per_call([&] {
                                      put_back();
                                      work.TakeDrawnAndCompose(view, 0x202020, 255, antialiased);
                                    }) - putting_back,
                                    0.0);
    return result;
  }
  // With a shadow: the shape taken, the shadow blurred and composed onto
  // the saved pixels, then the text composed over them as it is taken.
  put_back();
  const TPixelBounds shape = work.TakeShape(view);
  result.Take = saving + per_call([&] { work.TakeShape(view); });
  result.Shadow = per_call([&] { work.ComposeShadow(view, view.Height + 1, shape, 255, true); });
  result.Compose = std::max(per_call([&] {
                              put_back();
                              work.TakeDrawnAndCompose(view, 0x202020, 255, antialiased);
                            }) - putting_back,
                            0.0);
  return result;
}

void Run() {
  const TCase cases[] = {
      {"label", L"Skin name:", 13, FW_NORMAL, {4, 4, 200, 24}, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX},
      {"button caption", L"Make", 13, FW_NORMAL, {4, 4, 79, 29}, DT_CENTER | DT_VCENTER | DT_SINGLELINE},
      {"title", L"Systavo Skin Tool", 18, FW_BOLD, {4, 4, 300, 40}, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX},
  };
  const auto platform_draw_text = reinterpret_cast<decltype(&::DrawTextW)>(PlatformAddress(TRedirectedFunction::DrawTextW));
  std::printf("\nDrawTextW redirected against the platform's, %d calls per run, onto a transparent 32-bit surface\n",
              kCalls);
  std::printf("%-40s %9s %9s %7s %11s %10s %22s %8s %9s\n", "case", "platform", "engine", "ratio", "allocs/call",
              "pixel work", "take/shadow/text", "area", "one copy");
  std::printf("%-40s %9s %9s\n", "", "us", "us");
  TSurface surface(400, 100);
  for (const TCase& c : cases) {
    for (const bool antialiased : {false, true}) {
      for (const bool shadow : {false, true}) {
        HFONT font = MakeFont(c, antialiased);
        HGDIOBJ old_font = SelectObject(surface.dc(), font);
        SetTextColor(surface.dc(), RGB(0x20, 0x20, 0x20));
        const UINT format = c.Format | (shadow ? UINT(kTextShadowFlag) : 0);
        const auto engine = [&] {
          for (int i = 0; i < kCalls; ++i) {
            RECT r = c.Rect;
            DrawTextW(surface.dc(), c.Text, -1, &r, format);
          }
          GdiFlush();
        };
        const auto platform = [&] {
          for (int i = 0; i < kCalls; ++i) {
            RECT r = c.Rect;
            platform_draw_text(surface.dc(), c.Text, -1, &r, c.Format);
          }
          GdiFlush();
        };
        surface.Clear();
        engine();  // warms the kept working memory
        const int64_t before = AllocationCount();
        engine();
        const double allocations = double(AllocationCount() - before) / kCalls;
        const double reference = bench::BestSeconds(platform, 15) / kCalls;
        const double ours = bench::BestSeconds(engine, 15) / kCalls;
        const TPixelWork pixel_work = PixelWork(surface.dc(), c, shadow, antialiased);
        const std::string name = std::string(c.Name) + (antialiased ? ", antialiased" : "") +
                                 (shadow ? ", shadow" : "");
        const std::string area = std::to_string(pixel_work.Width) + "x" + std::to_string(pixel_work.Height);
        std::printf("%-40s %9.1f %9.1f %7.2f %11.1f %9.0f%% %8.0f%%/%.0f%%/%.0f%% %8s %8.0f%%\n", name.c_str(),
                    reference * 1e6, ours * 1e6, ours / reference, allocations, 100.0 * pixel_work.Total() / ours,
                    100.0 * pixel_work.Take / ours, 100.0 * pixel_work.Shadow / ours,
                    100.0 * pixel_work.Compose / ours, area.c_str(), 100.0 * pixel_work.Copy / ours);
        SelectObject(surface.dc(), old_font);
        DeleteObject(font);
      }
    }
  }
}

}  // namespace

int main() {
  if (!StartEngine()) {
    std::fprintf(stderr, "the engine did not start\n");
    return 1;
  }
  Run();
  StopEngine();
  return 0;
}
