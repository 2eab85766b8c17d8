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
// the share of the call taken by the engine's own pixel work (coverage
// kernel, blur, composition; in all and each), measured by running that
// work alone on the area the engine works on, as the platform draws it.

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
#include "engine/image/picture/scratch_images_win.h"
#include "engine/image/pixels/text_coverage.h"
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

// The engine's pixel work for one call, alone: the coverage kernel and the
// composition of the text's area, and with a shadow its blur and composition.
struct TPixelWork {
  double Kernel = 0, Blur = 0, Compose = 0;  // seconds per call
  double Total() const { return Kernel + Blur + Compose; }
};

TPixelWork PixelWork(HDC dc, const TCase& c, bool shadow, bool antialiased) {
  RECT measured = c.Rect;
  reinterpret_cast<decltype(&::DrawTextW)>(PlatformAddress(TRedirectedFunction::DrawTextW))(
      dc, c.Text, -1, &measured, c.Format | DT_CALCRECT);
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
  TPngImagePtr work = AcquireScratch32({.Width = area.Width(), .Height = area.Height()});
  TPngImagePtr blurred = AcquireScratch32({.Width = area.Width(), .Height = area.Height()});
  const TPixelView view{work->Picture().PixelLine(0), area.Width(), area.Height(),
                        ptrdiff_t(work->Picture().BytesPerRow()), TPixelLayout::Bgra32};
  // The area as the engine finds it after the platform drew the text in
  // black on white; it is put back before each conversion, and the time of
  // putting it back is taken off.
  HDC work_dc = work->DeviceContext();
  HGDIOBJ old_font = SelectObject(work_dc, GetCurrentObject(dc, OBJ_FONT));
  PatBlt(work_dc, 0, 0, area.Width(), area.Height(), WHITENESS);
  SetBkMode(work_dc, TRANSPARENT);
  SetTextColor(work_dc, 0);
  RECT at = c.Rect;
  OffsetRect(&at, -area.Left, -area.Top);
  reinterpret_cast<decltype(&::DrawTextW)>(PlatformAddress(TRedirectedFunction::DrawTextW))(work_dc, c.Text, -1, &at,
                                                                                            c.Format);
  SelectObject(work_dc, old_font);
  GdiFlush();
  const size_t row_bytes = size_t(area.Width()) * 4;
  std::vector<uint8_t> drawn(row_bytes * size_t(area.Height()));
  for (int32_t y = 0; y < area.Height(); ++y) std::memcpy(&drawn[row_bytes * size_t(y)], view.Row(y), row_bytes);
  const auto put_back = [&] {
    for (int32_t y = 0; y < area.Height(); ++y) std::memcpy(view.Row(y), &drawn[row_bytes * size_t(y)], row_bytes);
  };
  work->SetAlphaMode(TPngAlphaMode::Premultiplied);
  blurred->SetAlphaMode(TPngAlphaMode::Premultiplied);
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
  TPixelBounds b;
  result.Kernel = std::max(per_call([&] {
                             put_back();
                             b = BlackTextToPremultiplied(view, 0x202020, 255, antialiased);
                           }) - putting_back,
                           0.0);
  if (b.Empty()) return result;
  // As the engine does: only the covered part is composed, and for the
  // shadow only the part the blur spreads it over.
  const TPixelBounds spread{std::max(b.Left - 3, 0), std::max(b.Top - 3, 0), std::min(b.Right + 3, area.Width()),
                            std::min(b.Bottom + 3, area.Height())};
  const int32_t sw = spread.Right - spread.Left, sh = spread.Bottom - spread.Top;
  if (shadow) {
    // The shadow's shape as the engine makes it: opaque black where the
    // platform's text touched a pixel (alpha 0 there), transparent elsewhere.
    const TPixelView shape{blurred->Picture().PixelLine(0), area.Width(), area.Height(),
                           ptrdiff_t(blurred->Picture().BytesPerRow()), TPixelLayout::Bgra32};
    for (int32_t y = 0; y < area.Height(); ++y)
      for (int32_t x = 0; x < area.Width(); ++x) {
        const uint8_t touched = drawn[row_bytes * size_t(y) + 4 * size_t(x) + 3] == 0 ? 255 : 0;
        const uint8_t pixel[4] = {0, 0, 0, touched};
        std::memcpy(shape.Row(y) + 4 * size_t(x), pixel, 4);
      }
    result.Blur = per_call([&] { blurred->Blur(2, sw, spread.Top, spread.Left, sh); });
  }
  result.Compose = per_call([&] {
    if (shadow) {
      blurred->DrawEx(dc, area.Left + spread.Left, 0, psfDefault, false, 255, sh, sw, spread.Top, spread.Left, sh, sw,
                      area.Top + spread.Top + 1);
    }
    work->DrawEx(dc, area.Left + b.Left, 0, psfDefault, false, 255, b.Bottom - b.Top, b.Right - b.Left, b.Top, b.Left,
                 b.Bottom - b.Top, b.Right - b.Left, area.Top + b.Top);
  });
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
  std::printf("%-40s %9s %9s %7s %11s %10s %22s\n", "case", "platform", "engine", "ratio", "allocs/call",
              "pixel work", "kernel/blur/compose");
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
        engine();  // warms the scratch pool
        const int64_t before = AllocationCount();
        engine();
        const double allocations = double(AllocationCount() - before) / kCalls;
        const double reference = bench::BestSeconds(platform, 15) / kCalls;
        const double ours = bench::BestSeconds(engine, 15) / kCalls;
        const TPixelWork pixel_work = PixelWork(surface.dc(), c, shadow, antialiased);
        const std::string name = std::string(c.Name) + (antialiased ? ", antialiased" : "") +
                                 (shadow ? ", shadow" : "");
        std::printf("%-40s %9.1f %9.1f %7.2f %11.1f %9.0f%% %8.0f%%/%.0f%%/%.0f%%\n", name.c_str(), reference * 1e6,
                    ours * 1e6, ours / reference, allocations, 100.0 * pixel_work.Total() / ours,
                    100.0 * pixel_work.Kernel / ours, 100.0 * pixel_work.Blur / ours, 100.0 * pixel_work.Compose / ours);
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
