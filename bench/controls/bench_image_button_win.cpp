// The image button under Wine, in one run: a step badge's paint (a 30 x 30
// disc with a bold white digit) against a TImage and a TLabel drawing the
// same picture and digit; the DrawTextW calls each caption case makes; and
// a measuring pass (UpdateLayout) against a normal paint.

#include <cstdio>
#include <memory>

#include "bench/controls/bench_controls_win.h"
#include "bench/harness.h"
#include "engine/button/caption_text_device_win.h"
#include "engine/button/image_button_win.h"
#include "engine/image/picture/png_image_win.h"
#include "support/dib_surface.h"
#include "vcl/forms.h"
#include "vcl/handle_owners.h"
#include "vcl/image.h"
#include "vcl/label.h"

namespace {

// Each timed turn runs this many paints (or measuring passes), and the printed figures are for the
// whole run of 500, as the headers say.
constexpr int kPaintsPerRun = 500;

// A 30 x 30 red disc with alpha, like the tool's badge.
std::unique_ptr<TPicture> Disc() { return bench::SoftDisc(30, 0x20, 0x20, 0xD0); }

// The badge and the TLabel both get this font, so that both sides of the comparison draw the same
// bold white digit.
void SetBadgeFont(TFont& font) {
  font.SetName(u"Tahoma");
  font.SetHeight(14);
  font.SetStyle({fsBold});
  font.SetColor(clWhite);
}

// Counts what the layout asks of the platform's text function.
class TCountingDevice final : public TCaptionTextDevice {
 public:
  // Each override forwards to a TCanvasTextDevice on the same canvas. Only DrawText and
  // MeasureLineHeight are counted; width and clip calls pass through uncounted.
  explicit TCountingDevice(TCanvas& canvas) : inner_(canvas) {}
  int32_t DrawText(String& text, TRect& rect, uint32_t flags) override {
    ++draw_text;
    return inner_.DrawText(text, rect, flags);
  }
  int32_t TextWidth(StringView text) override { return inner_.TextWidth(text); }
  int32_t MeasureLineHeight() override {
    ++line_height;
    return inner_.MeasureLineHeight();
  }
  void ExcludeClip(const TRect& band) override { inner_.ExcludeClip(band); }
  void RestoreClip() override { inner_.RestoreClip(); }
  int draw_text = 0;
  int line_height = 0;

 private:
  TCanvasTextDevice inner_;
};

// The canvas borrows the DIB section's DC. Each case gets a fresh counting device, so the printed
// counts belong to that one layout alone.
void CountCalls() {
  DibSurface surface(200, 100);
  TCanvas canvas;
  canvas.SetHandle(surface.dc());
  canvas.Font().SetName(u"Tahoma");
  canvas.Font().SetHeight(-11);
  struct {
    const char* name;
    const char16_t* caption;
    TRect client;
    bool word_wrap, auto_hide;
    int32_t max_lines;
  } const cases[] = {
      {"badge digit", u"1", {0, 0, 30, 30}, false, false, 0},
      {"fits, one line", u"Make", {0, 0, 100, 30}, false, false, 0},
      {"one line, ellipsis", u"Systavo Skin Tool pictures", {0, 0, 50, 30}, false, false, 0},
      {"wrapped, fits", u"alpha bravo", {0, 0, 44, 60}, true, false, 0},
      {"five lines into two", u"alpha bravo charlie delta echo", {0, 0, 44, 30}, true, false, 0},
      {"at most one line", u"alpha bravo charlie", {0, 0, 44, 60}, true, false, 1},
      {"auto-hide", u"Make", {0, 0, 12, 30}, false, true, 0},
  };
  std::printf("\nDrawTextW calls per caption layout\n%-28s %10s %12s\n", "case", "DrawTextW", "line height");
  for (const auto& c : cases) {
    TCaptionSettings s;
    s.word_wrap = c.word_wrap;
    s.auto_hide = c.auto_hide;
    s.max_lines = c.max_lines;
    TCountingDevice device(canvas);
    // One layout of the case's caption in its client rectangle, with its wrap, auto-hide and
    // line-limit settings. It makes the calls that the device then reports.
    LayOutCaption(device, s, c.caption, c.client, TRect{});
    std::printf("%-28s %10d %12d\n", c.name, device.draw_text, device.line_height);
  }
  // Detaches the surface's DC from the canvas before both go out of scope.
  canvas.SetHandle(nullptr);
}

}  // namespace

int main() {
  return bench::RunInsideEngine([] {
    std::unique_ptr<TForm, TFreeObject> form(new TForm(nullptr, TCreateNew{}));
    form->SetBounds(0, 0, 200, 200);
    const std::unique_ptr<TPicture> disc = Disc();

    auto* badge = new TRdImageButton(form.get());
    badge->SetParent(form.get());
    badge->SetBounds(0, 0, 30, 30);
    SetBadgeFont(badge->Font());
    badge->SetPicture(TRdImageButton::kImageNormal, disc.get());
    badge->SetCaption(u"1");

    auto* image = new TImage(form.get());
    image->SetParent(form.get());
    image->SetBounds(40, 0, 30, 30);
    image->SetPicture(*disc);
    auto* label = new TLabel(form.get());
    label->SetParent(form.get());
    label->SetAutoSize(false);
    label->SetBounds(40, 0, 30, 30);
    label->SetTransparent(true);
    label->SetAlignment(taCenter);
    label->SetLayout(tlCenter);
    SetBadgeFont(label->Font());
    label->SetCaption(u"1");

    DibSurface surface(30, 30);
    // Three turns: the badge's paints, the TImage and TLabel reference, and the measuring pass.
    // There is one figure per turn, in this order.
    const auto paints = bench::BestSecondsInTurns(
        7,
        [&] {
          for (int i = 0; i < kPaintsPerRun; ++i) {
            // The badge is invalidated before each paint, so every one of the 500 is the paint of
            // an invalidated badge.
            badge->Invalidate();
            bench::PaintControl(*badge, surface.dc());
          }
        },
        [&] {
          for (int i = 0; i < kPaintsPerRun; ++i) {
            // The reference pays for two controls per paint, the picture and then the digit,
            // because the badge draws both in one control.
            bench::PaintControl(*image, surface.dc());
            bench::PaintControl(*label, surface.dc());
          }
        },
        [&] {
          // Layout only: nothing is painted, and the figure is set against paints[0] below.
          for (int i = 0; i < kPaintsPerRun; ++i) badge->UpdateLayout();
        });
    bench::PrintHeader("One step badge, 500 paints into a 30 x 30 DIB section");
    bench::PrintRow("TImage + TLabel (reference)", paints[1], paints[1]);
    bench::PrintRow("TRdImageButton paint", paints[0], paints[1]);
    bench::PrintHeader("Measuring pass against a normal paint of the badge");
    bench::PrintRow("normal paint (reference)", paints[0], paints[0]);
    bench::PrintRow("UpdateLayout (measuring pass)", paints[2], paints[0]);
    CountCalls();
  });
}
