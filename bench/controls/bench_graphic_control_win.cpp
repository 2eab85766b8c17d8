// The windowless skinned control's paint buffer, under Wine, in one run:
// ten controls of 240 x 160 each drawing one PNG picture, painted into a
// 32-bit DIB section as a double-buffered parent paints them:
//   (a) a full paint (as after every control was invalidated: each runs Paint),
//   (b) a repaint caused only by the parent (the buffers re-used),
//   (c) a repaint after one control was invalidated,
//   (d) ten framework TPaintBoxes drawing the same picture in OnPaint;
// once with the picture alone, once with a caption drawn over it;
// then how often the buffer is made again while a control grows from 100 to
// 600 pixels a side one pixel at a time.

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/controls/bench_controls_win.h"
#include "bench/harness.h"
#include "engine/image/picture/png_image_win.h"
#include "engine/style/controls/graphic_control_win.h"
#include "support/dib_surface.h"
#include "vcl/forms.h"
#include "vcl/handle_owners.h"
#include "vcl/image.h"

namespace {

constexpr int kControls = 10;
constexpr int32_t kWidth = 240, kHeight = 160;

// A picture with alpha: a gradient whose alpha falls from left to right.
TGraphicPtr MakePicture() {
  TGraphicPtr graphic(new TPngImage);
  auto* png = static_cast<TPngImage*>(graphic.get());
  png->CreateBlank(6, 8, true, false, kHeight, kWidth);
  for (int32_t y = 0; y < kHeight; ++y) {
    uint8_t* row = png->GetPixelLine(y);
    for (int32_t x = 0; x < kWidth; ++x) {
      row[x * 4 + 0] = static_cast<uint8_t>(x);
      row[x * 4 + 1] = static_cast<uint8_t>(y);
      row[x * 4 + 2] = 200;
      row[x * 4 + 3] = static_cast<uint8_t>(255 - x / 2);
    }
  }
  return graphic;
}

// The picture, and with `caption` a line of text over it as a button has.
void DrawContent(TCanvas& canvas, TGraphic* picture, bool caption) {
  canvas.Draw(0, 0, picture);
  if (!caption) return;
  canvas.Brush().SetStyle(bsClear);
  canvas.Font().SetColor(clWhite);
  TRect rect = Rect(0, 0, kWidth, kHeight);
  canvas.TextRect(rect, u"Make the new skin", DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

class TPictureControl : public TRdGraphicControl {
 public:
  TPictureControl(TWinControl* parent, TGraphic* picture, bool caption)
      : TRdGraphicControl(parent), picture_(picture), caption_(caption) {
    SetParent(parent);
    SetBounds(0, 0, kWidth, kHeight);
    AllSkin()->EnsurePaintBuffers();  // buffered at full opacity, as a control with a shadowed font is
  }

 protected:
  void Paint() override { DrawContent(Canvas(), picture_, caption_); }

 private:
  TGraphic* picture_;
  bool caption_;
};

struct TPictureBoxPainter : TObject {
  TGraphic* picture;
  bool caption;
  void Paint(TObject* sender) { DrawContent(static_cast<TPaintBox*>(sender)->Canvas(), picture, caption); }
};

// What invalidating the control leaves for its next paint (the
// invalidation's own cost, a call to the window system, is not timed).
void ForgetImage(TRdGraphicControl& control) {
  control.AllSkin()->PaintStamp = 0;
  control.AllSkin()->DirtyRect = Bounds(0, 0, control.Width(), control.Height());
}

void PaintAll(const std::vector<TControl*>& controls, HDC dc) {
  for (TControl* control : controls) {
    TSavedDC saved(dc);
    IntersectClipRect(dc, 0, 0, control->Width(), control->Height());
    control->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
  }
}

// Times (a) to (d) for ten controls whose Paint draws the picture (and the
// caption).
void CompareRepaints(TGraphic* picture, bool caption) {
  std::unique_ptr<TForm, TFreeObject> form(new TForm(nullptr, TCreateNew{}));
  std::vector<TControl*> skinned;
  std::vector<TPictureControl*> pictures;
  for (int i = 0; i < kControls; ++i) {
    pictures.push_back(new TPictureControl(form.get(), picture, caption));
    skinned.push_back(pictures.back());
  }
  TPictureBoxPainter painter;
  painter.picture = picture;
  painter.caption = caption;
  std::vector<TControl*> boxes;
  for (int i = 0; i < kControls; ++i) {
    auto* box = new TPaintBox(form.get());
    box->SetParent(form.get());
    box->SetBounds(0, 0, kWidth, kHeight);
    box->OnPaint = MakeEvent<&TPictureBoxPainter::Paint>(&painter);
    boxes.push_back(box);
  }
  DibSurface target(kWidth, kHeight);
  PaintAll(skinned, target.dc());  // buffers made, pool filled

  const auto seconds = bench::BestSecondsInTurns(
      15,
      [&] {
        for (TPictureControl* c : pictures) ForgetImage(*c);
        PaintAll(skinned, target.dc());
      },
      [&] { PaintAll(skinned, target.dc()); },
      [&] {
        ForgetImage(*pictures[3]);
        PaintAll(skinned, target.dc());
      },
      [&] { PaintAll(boxes, target.dc()); });
  std::printf("\n%d controls of %d x %d drawing one PNG picture with alpha%s, into a 32-bit DIB section\n",
              kControls, kWidth, kHeight, caption ? " and a caption" : "");
  bench::PrintHeader("Painting ten controls (ratio to the full paint)");
  bench::PrintRow("(a) full paint (each control runs Paint)", seconds[0], seconds[0]);
  bench::PrintRow("(b) repaint caused by the parent only", seconds[1], seconds[0]);
  bench::PrintRow("(c) repaint after one control invalidated", seconds[2], seconds[0]);
  bench::PrintRow("(d) TPaintBox drawing the same", seconds[3], seconds[0]);
  std::printf("b/a %.3f  c/a %.3f  a/d %.3f\n", seconds[1] / seconds[0], seconds[2] / seconds[0],
              seconds[0] / seconds[3]);
}

}  // namespace

int main() {
  return bench::RunInsideEngine([] {
    TGraphicPtr picture = MakePicture();
    CompareRepaints(picture.get(), false);
    CompareRepaints(picture.get(), true);
    std::unique_ptr<TForm, TFreeObject> form(new TForm(nullptr, TCreateNew{}));
    // Growing one control a pixel at a time.
    auto* grower = new TPictureControl(form.get(), picture.get(), false);
    DibSurface small(8, 8);
    int creations = 0;
    int32_t width = 0, height = 0;
    for (int32_t size = 100; size <= 600; ++size) {
      grower->SetBounds(0, 0, size, size);
      PaintAll({grower}, small.dc());
      const TPngImage* buffer = grower->AllSkin()->PaintBuffer();
      if (buffer->Width() != width || buffer->Height() != height) {
        ++creations;
        width = buffer->Width();
        height = buffer->Height();
      }
    }
    std::printf("paint buffer made %d times while a control grew from 100 to 600 pixels a side (1 px steps)\n",
                creations);
  });
}
