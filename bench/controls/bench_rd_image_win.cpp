// The skinned image control against the framework's TImage under Wine, in
// one run: each paints the same 64 x 64 PNG with alpha into a 32-bit DIB
// section, at its own size and stretched to 200 x 120; the skinned image
// also through a nine-grid (margins 16), which TImage cannot draw.

#include <cstdio>
#include <memory>

#include "bench/controls/bench_controls_win.h"
#include "bench/harness.h"
#include "engine/style/controls/rd_image_win.h"
#include "support/dib_surface.h"
#include "vcl/forms.h"
#include "vcl/image.h"

namespace {

// Paints per timed turn; the figures printed are for the whole 300.
constexpr int kPaintsPerRun = 300;

// The surface takes the reference's size, so the callers give every control the same bounds before
// calling. Without a nine-grid the skinned image is timed a third time, so there are still three
// turns, but that figure is not printed.
void Measure(const char* title, TControl& reference, TControl& skinned, TControl* nine_grid) {
  DibSurface surface(reference.Width(), reference.Height());
  const auto repeat = [&](TControl& control) {
    // Each closure holds a pointer to its control and refers to the surface, which lives until the
    // timing returns.
    return [&surface, target = &control] {
      for (int i = 0; i < kPaintsPerRun; ++i) bench::PaintControl(*target, surface.dc());
    };
  };
  TControl& third = nine_grid ? *nine_grid : skinned;
  const auto seconds = bench::BestSecondsInTurns(7, repeat(reference), repeat(skinned), repeat(third));
  bench::PrintHeader(title);
  bench::PrintRow("TImage (reference)", seconds[0], seconds[0]);
  bench::PrintRow("TRdImage", seconds[1], seconds[0]);
  if (nine_grid) bench::PrintRow("TRdImage, nine-grid margins 16", seconds[2], seconds[0]);
}

}  // namespace

int main() {
  return bench::RunInsideEngine([] {
    std::unique_ptr<TForm, TFreeObject> form(new TForm(nullptr, TCreateNew{}));
    form->SetBounds(0, 0, 300, 200);
    const std::unique_ptr<TPicture> disc = bench::SoftDisc(64, 0x30, 0x90, 0xC0);
    const auto image = [&](bool stretch) {
      auto* control = new TImage(form.get());
      control->SetParent(form.get());
      control->SetPicture(*disc);
      control->SetStretch(stretch);
      return control;
    };
    const auto skinned = [&](bool stretch, int32_t margins) {
      auto* control = new TRdImage(form.get());
      control->SetParent(form.get());
      control->SetPicture(disc.get());
      control->SetStretch(stretch);
      // A margin of 0 is used for the plain and stretched images; 16 makes the nine-grid.
      control->PictureOption()->SetMargins(margins, margins, TDesignRect::kSameMargin, TDesignRect::kSameMargin);
      return control;
    };
    TImage* natural_image = image(false);
    TRdImage* natural_skinned = skinned(false, 0);
    // 64 x 64 is the disc's own size, so neither control scales the picture.
    for (TControl* c : {static_cast<TControl*>(natural_image), static_cast<TControl*>(natural_skinned)})
      c->SetBounds(0, 0, 64, 64);
    Measure("A 64 x 64 PNG with alpha at its own size, 300 paints", *natural_image, *natural_skinned, nullptr);

    TImage* stretched_image = image(true);
    TRdImage* stretched_skinned = skinned(true, 0);
    TRdImage* nine_grid = skinned(true, 16);
    // All three are stretched to 200 x 120. This is the size Measure gives its surface through the
    // TImage passed as reference.
    for (TControl* c : {static_cast<TControl*>(stretched_image), static_cast<TControl*>(stretched_skinned),
                        static_cast<TControl*>(nine_grid)})
      c->SetBounds(0, 0, 200, 120);
    Measure("The same PNG stretched to 200 x 120, 300 paints", *stretched_image, *stretched_skinned, nine_grid);
  });
}
