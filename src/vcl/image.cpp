/*
 * Implements the picture control and the paint box, with free helpers that place a picture in a
 * client area, draw a design-time outline and paint opaquely on glass. TImage owns a TPicture
 * whose change and progress events call back into the control. Every layout setter funnels into
 * PictureChanged, which resizes the control, recomputes the opaque style flag and repaints. Paint
 * marks the control as drawing and hands off to the replaceable slot. The slot's default draws
 * into the rectangle PlacePicture computes, going through a paint buffer on glass. TPaintBox only
 * prepares the canvas and calls OnPaint.
 */
#include "vcl/image.h"

#include "vcl/composition.h"
#include "vcl/icon.h"
#include "vcl/published_props.h"
#include "vcl/replaceable.h"
#include "vcl/win_geometry.h"

RD_DEFINE_CLASS(TImage,
                RD_ENABLED_VISIBLE_PROPS(TImage), RD_MOUSE_EVENT_PROPS(TImage),
                Prop(u"Center", &TImage::Center, &TImage::SetCenter).Default(false),
                Prop(u"IncrementalDisplay", &TImage::IncrementalDisplay, &TImage::SetIncrementalDisplay)
                    .Default(false),
                Prop(u"Picture", [](const TImage& c) { return &c.Picture(); },
                     [](TImage& c, TPicture* picture) { if (picture) c.SetPicture(*picture); }),
                Prop(u"Proportional", &TImage::Proportional, &TImage::SetProportional).Default(false),
                Prop(u"Stretch", &TImage::Stretch, &TImage::SetStretch).Default(false),
                Prop(u"Transparent", &TImage::Transparent, &TImage::SetTransparent).Default(false),
                Prop(u"OnProgress", &TImage::OnProgress, &TImage::OnProgress))
RD_DEFINE_CLASS(TPaintBox,
                RD_ENABLED_VISIBLE_PROPS(TPaintBox), RD_COLOR_PROPS(TPaintBox, true), RD_FONT_PROPS(TPaintBox),
                RD_MOUSE_EVENT_PROPS(TPaintBox), Prop(u"OnPaint", &TPaintBox::OnPaint, &TPaintBox::OnPaint))

void DrawDesignOutline(TCanvas& canvas, const TRect& rect) {
  canvas.Pen().SetStyle(psDash);
  // Inverting rather than copying keeps the outline visible on any background.
  canvas.Pen().SetMode(pmNot);
  canvas.Brush().SetStyle(bsClear);
  canvas.Rectangle(rect);
  // The pen goes back to solid copying so that later drawing on the same canvas is neither
  // inverted nor dashed.
  canvas.Pen().SetMode(pmCopy);
  canvas.Pen().SetStyle(psSolid);
}

TRect PlacePicture(int32_t w, int32_t h, int32_t cw, int32_t ch, bool stretch, bool proportional, bool center) {
  // Scaling happens only when stretching, or when proportional and the picture exceeds the client
  // in either dimension; a smaller proportional picture keeps its own size. Example: 200x100 in
  // 100x100 with proportional gives aspect 2.0, w=100, h=50.
  if (stretch || (proportional && (w > cw || h > ch))) {
    // A zero or negative dimension skips the aspect ratio, which also avoids dividing by zero, and
    // fills the client.
    if (proportional && w > 0 && h > 0) {
      const double aspect = static_cast<double>(w) / h;
      if (w > h) {
        w = cw;
        h = static_cast<int32_t>(cw / aspect);
        // The first fit can still be too tall. Example: 300x100 in 100x20 gives aspect 3, w=100,
        // h=33; that exceeds 20, so h=20 and w=60.
        if (h > ch) {
          h = ch;
          w = static_cast<int32_t>(ch * aspect);
        }
      } else {
        h = ch;
        w = static_cast<int32_t>(ch * aspect);
        if (w > cw) {
          w = cw;
          h = static_cast<int32_t>(cw / aspect);
        }
      }
    } else {
      w = cw;
      h = ch;
    }
  }
  if (!center) return Rect(0, 0, w, h);
  // Offsets go negative when the picture is larger. Example: w=120 in cw=100 gives dx=-10.
  const int32_t dx = (cw - w) / 2;
  const int32_t dy = (ch - h) / 2;
  return Rect(dx, dy, dx + w, dy + h);
}

void DrawOpaqueOnGlass(TCanvas& canvas, const TRect& area, const std::function<void(TCanvas&)>& draw) {
  HDC target = canvas.Handle();
  HDC buffer_dc = nullptr;
  const RECT rect = ToWinRect(area);
  HPAINTBUFFER buffer =
      area.IsEmpty() ? nullptr : Composition().BeginBufferedPaint(target, rect, BPBF_TOPDOWNDIB, nullptr, buffer_dc);
  if (!buffer) {
    draw(canvas);
    return;
  }
  // Where the picture leaves a hole (a transparent colour), what was there
  // shows, not the buffer's undefined start.
  BitBlt(buffer_dc, rect.left, rect.top, area.Width(), area.Height(), target, rect.left, rect.top, SRCCOPY);
  TCanvas buffer_canvas;
  buffer_canvas.SetHandle(buffer_dc);
  // If drawing throws, the canvas is detached and the buffer is ended without copying it back,
  // then the exception continues.
  try {
    draw(buffer_canvas);
  } catch (...) {
    buffer_canvas.SetHandle(nullptr);
    Composition().EndBufferedPaint(buffer, false);
    throw;
  }
  // The canvas lets go of the buffer's context before the buffer is ended.
  buffer_canvas.SetHandle(nullptr);
  // A null rectangle sets the whole buffer opaque before it is copied back to the target.
  Composition().BufferedPaintSetAlpha(buffer, nullptr, 255);
  Composition().EndBufferedPaint(buffer, true);
}

// ---- TImage

TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(std::make_unique<TPicture>()) {
  SetControlStyle(ControlStyle() + TControlStyle{csReplicatable, csPannable});
  // Both picture events route into this control; the destructor clears them before the picture is
  // released.
  picture_->OnChange = MakeEvent<&TImage::PictureChanged>(this);
  picture_->OnProgress = MakeEvent<&TImage::Progress>(this);
  SetBounds(0, 0, 105, 105);
}

// The picture goes first and may not call back into a half-destroyed control.
TImage::~TImage() {
  picture_->OnChange = {};
  picture_->OnProgress = {};
  picture_.reset();
}

void TImage::SetStretch(bool value) {
  // An unchanged value returns early, so no resize or repaint is triggered.
  if (value == stretch_) return;
  stretch_ = value;
  PictureChanged(this);
}

void TImage::SetCenter(bool value) {
  if (value == center_) return;
  center_ = value;
  PictureChanged(this);
}

void TImage::SetProportional(bool value) {
  if (value == proportional_) return;
  proportional_ = value;
  PictureChanged(this);
}

void TImage::SetTransparent(bool value) {
  if (value == transparent_) return;
  transparent_ = value;
  PictureChanged(this);
}

TRect TImage::DestRect() const {
  return PlacePicture(picture_->Width(), picture_->Height(), ClientWidth(), ClientHeight(), stretch_, proportional_,
                      center_);
}

bool TImage::CanAutoSize(int32_t& width, int32_t& height) {
  // An empty picture leaves the proposed width and height untouched.
  if (picture_->Width() <= 0 || picture_->Height() <= 0) return true;
  // Only the sides the alignment leaves free take the picture's size: alLeft and alRight take the
  // width, alTop and alBottom the height, alNone both.
  if (Align() == alNone || Align() == alLeft || Align() == alRight) width = picture_->Width();
  if (Align() == alNone || Align() == alTop || Align() == alBottom) height = picture_->Height();
  return true;
}

void TImage::PictureChanged(TObject*) {
  AdjustSize();
  TControlStyle style = ControlStyle();
  // The control starts as not opaque and becomes opaque only when the checks below prove full
  // cover.
  style.Exclude(csOpaque);
  if (TGraphic* graphic = picture_->Graphic()) {
    // Icons keep their own transparency, so the setting is not pushed to them.
    if (!graphic->Is<TIcon>()) graphic->SetTransparent(transparent_);
    const TRect dest = DestRect();
    // Full cover is required. Example: a centred 50x50 picture in a 105x105 control lands at
    // (27,27,77,77) and leaves the control non-opaque.
    if (!graphic->Transparent() && !graphic->SupportsPartialTransparency() && dest.Left <= 0 && dest.Top <= 0 &&
        dest.Right >= Width() && dest.Bottom >= Height()) {
      style.Include(csOpaque);
    }
  }
  SetControlStyle(style);
  // While Paint runs, a change does not request another paint of the control itself.
  if (!drawing_) Invalidate();
}

void TImage::Progress(TObject* sender, TProgressStage stage, uint8_t percent_done, bool redraw_now,
                      const TRect& rect, const String& message) {
  // With incremental display, the loaded part is painted at once, before the handler hears of the
  // progress.
  if (incremental_display_ && redraw_now) Repaint();
  OnProgress(sender, stage, percent_done, redraw_now, rect, message);
}

void TImage::Paint() {
  // Restores the earlier flag on every exit, exceptions included, so nested paints keep their
  // state.
  struct DrawingFlag {
    bool& flag;
    bool saved;
    ~DrawingFlag() { flag = saved; }
  } drawing{drawing_, drawing_};
  drawing_ = true;
  ImagePaintSlot(*this);
}

void DefaultImagePaint(TImage& image) {
  TCanvas& canvas = image.Canvas();
  if (image.ComponentState().Contains(csDesigning)) DrawDesignOutline(canvas, image.ClientRect());
  TGraphic* graphic = image.Picture().Graphic();
  if (!graphic) return;
  const TRect dest = image.DestRect();
  // Only a graphic lacking partial transparency needs the buffer; one with its own alpha is drawn
  // directly.
  if (image.ControlState().Contains(csGlassPaint) && !graphic->SupportsPartialTransparency()) {
    DrawOpaqueOnGlass(canvas, dest, [&](TCanvas& on) { on.StretchDraw(dest, graphic); });
  } else {
    canvas.StretchDraw(dest, graphic);
  }
}

// ---- TPaintBox

TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner) {
  SetControlStyle(ControlStyle() + TControlStyle{csReplicatable});
  SetBounds(0, 0, 105, 105);
}

void TPaintBox::Paint() {
  TCanvas& canvas = Canvas();
  // The canvas gets the control's font and a solid brush of its colour before OnPaint, so the
  // handler starts from known settings.
  canvas.SetFont(Font());
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(Color());
  if (ComponentState().Contains(csDesigning)) DrawDesignOutline(canvas, ClientRect());
  OnPaint(this);
}
