// The paint pipeline of TRdGraphicControl: directly into a window's DC, or
// through the skin class's paint buffer and a pooled work image into a
// memory surface, then drawn with the skin's alpha, scale, grey and blur.

#include <algorithm>
#include <exception>

#include "engine/image/picture/image_pixel_ops_win.h"
#include "engine/image/picture/platform_drawing_win.h"
#include "engine/image/picture/scratch_images_win.h"
#include "engine/style/controls/graphic_control_win.h"
#include "engine/style/paint/paint_buffers_win.h"
#include "vcl/handle_owners.h"


struct TRdGraphicControl::TPaintPlan {
  TRect Clip;              // the message DC's clip box
  TRect Area;              // what is painted and drawn, in the control's coordinates
  bool UpToDate = false;   // the buffer holds the control's image: no Paint
  TPngImagePtr Work;       // the work image (never the paint buffer), when one is needed
  HDC WorkDC = nullptr;
};

void TRdGraphicControl::WMPaint(TMessage& message) {
  HDC dc = TWMPaint{message}.DC();
  if (!dc || ComponentState().Contains(csDestroying)) return;
  all_skin_->Transparent = !ControlStyle().Contains(csOpaque);
  RECT box{};
  const int kind = GetClipBox(dc, &box);
  if (kind != SIMPLEREGION && kind != COMPLEXREGION) return;
  const bool memory_surface = !IsPlainDC(dc);
  TPaintPlan plan;
  plan.Clip = {box.left, box.top, box.right, box.bottom};
  if (memory_surface && PlanBufferedPaint(plan.Clip, plan)) {
    PaintBuffered(dc, plan);
  } else {
    PaintDirect(dc, memory_surface);
  }
}

bool TRdGraphicControl::PlanBufferedPaint(const TRect& clip, TPaintPlan& plan) {
  TRdSkinClass& skin = *all_skin_;
  const TRdSkinClassDraw& draw = *skin.Draw();
  const bool wanted = skin.PaintBuffer() || skin.DrawAlpha() < 255 || skin.DrawScale() != 100 || draw.DrawGray() ||
                      draw.DrawBlur() > 0;
  const int32_t width = Width();
  const int32_t height = Height();
  if (!wanted || !BufferableSize(width, height)) return false;
  const TRect whole = Bounds(0, 0, width, height);
  // Memory that cannot be had leaves the direct paint: never an error out
  // of a paint, which would come back with every repaint.
  try {
    skin.EnsurePaintBuffers();
    TPngImage& buffer = *skin.PaintBuffer();
    if (skin.DrawScale() != 100 || (skin.PaintStamp == 0 && skin.DirtyRect.IsEmpty())) {
      plan.Area = whole;
    } else {
      plan.Area = RectIntersection(RectUnion(clip, skin.DirtyRect), whole);
    }
    if (GrowBuffer(buffer, width, height)) {
      skin.PaintStamp = 0;  // a new buffer holds no image yet
      plan.Area = whole;
    }
    plan.UpToDate = skin.PaintStamp != 0;
    // An image that is up to date is drawn from the buffer itself, unless
    // children or OnPaintFinally draw over it or a blur changes it.
    const bool blurred = draw.DrawBlur() > 0;
    if (plan.UpToDate && !blurred && children_.empty() && !OnPaintFinally) return true;
    plan.Work = AcquireScratch32({.Width = width, .Height = height, .WithDc = true});
    plan.Work->SetAlphaMode(TPngAlphaMode::Premultiplied);
    // What is painted again is cleared first; a blur reads the whole image.
    if (plan.UpToDate || blurred) {
      const TRect copy = blurred ? whole : plan.Area;
      CopyImage(*plan.Work, buffer, copy.Width(), copy.Height(), copy.Left, copy.Top, copy.Left, copy.Top);
      plan.Work->SetAlphaMode(TPngAlphaMode::Premultiplied);
    }
    plan.WorkDC = plan.Work->DeviceContext();
  } catch (const std::exception&) {
    skin.PaintStamp = 0;
    plan.Work.reset();
    return false;
  }
  return plan.WorkDC != nullptr;
}

void TRdGraphicControl::PaintBuffered(HDC dc, TPaintPlan& plan) {
  TRdSkinClass& skin = *all_skin_;
  const TRdSkinClassDraw& draw = *skin.Draw();
  const int32_t scale = skin.DrawScale();
  const TRect area = plan.Area;
  if (!plan.UpToDate) skin.PaintStamp = PaintStampNow();
  skin.DirtyRect = {};
  TPngImage* source = skin.PaintBuffer();
  if (HDC work_dc = plan.WorkDC) {
    source = plan.Work.get();
    TSavedDC saved(work_dc);
    if (scale == 100) {
      IntersectClipRect(work_dc, area.Left, area.Top, area.Right, area.Bottom);
    } else {
      const TRect& c = plan.Clip;
      IntersectClipRect(work_dc, MulDiv(c.Left, 100, scale), MulDiv(c.Top, 100, scale),
                        MulDiv(c.Right + 1, 100, scale), MulDiv(c.Bottom + 1, 100, scale));
    }
    if (!plan.UpToDate) {
      PlatformBitBlt(work_dc, area.Left, area.Top, area.Width(), area.Height(), nullptr, 0, 0, BLACKNESS);
    }
    try {
      PaintOnCanvas(Canvas(), work_dc, [&] {
        if (!plan.UpToDate) {
          Paint();
          GdiFlush();
          CopyImage(*skin.PaintBuffer(), *plan.Work, area.Width(), area.Height(), area.Left, area.Top, area.Left,
                    area.Top);
        }
        PaintFinally(work_dc);
      });
    } catch (...) {
      skin.PaintStamp = 0;  // the buffer did not get this paint's image
      throw;
    }
  }
  GdiFlush();
  if (draw.DrawBlur() > 0) plan.Work->Blur(draw.DrawBlur(), Width(), 0, 0, Height());
  source->DrawWith(dc, {.Dest = {area.Left, area.Top, MulDiv(area.Width(), scale, 100),
                                 MulDiv(area.Height(), scale, 100)},
                        .Source = {area.Left, area.Top, area.Width(), area.Height()},
                        .Alpha = static_cast<uint8_t>(skin.DrawAlpha()),
                        .Gray = draw.DrawGray(),
                        .Filter = draw.SmoothFilter()});
}

void TRdGraphicControl::PaintDirect(HDC dc, bool memory_surface) {
  PaintOnCanvas(Canvas(), dc, [&] {
    Paint();
    if (memory_surface) PaintFinally(dc);
  });
}
