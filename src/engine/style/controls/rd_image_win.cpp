/*
 * The skinned picture control owns a picture and a nine-grid design rectangle, and their change
 * events drive PictureChanged and PictureOptionChanged. The placement setters and a colour change
 * all end in PictureChanged, which resizes the control, works out csOpaque again and repaints.
 * Paint fills or outlines the control, then draws through DrawWithDesignRect with drawing_ set.
 * Changes raised during that draw therefore queue no invalidate, and palette requests go to the
 * form at once instead of being posted.
 */
#include "engine/style/controls/rd_image_win.h"

#include "engine/image/design/nine_grid_draw_win.h"
#include "engine/image/picture/rd_graphic_win.h"
#include "engine/style/controls/auto_align_win.h"
#include "engine/style/controls/drawing_helpers_win.h"
#include "vcl/forms.h"
#include "vcl/image.h"
#include "vcl/published_props.h"

// The defaults of the flags match the member initialisers, with Transparent on.
RD_DEFINE_CLASS(
    TRdImage, Prop(u"OnPaint", &TRdImage::OnPaint, &TRdImage::OnPaint),
    Prop(u"OnPaintEnd", &TRdImage::OnPaintEnd, &TRdImage::OnPaintEnd),
    Prop(u"ParentFont", &TRdImage::ParentFont, &TRdImage::SetParentFont).Default(true),
    Prop(u"Font", [](const TRdImage& c) { return &c.Font(); },
         [](TRdImage& c, TFont* font) {
           // A null font leaves the current one unchanged.
           if (font) c.SetFont(*font);
         }).Stored([](const TRdImage& c) { return c.IsFontStored(); }),
    RD_COLOR_PROPS(TRdImage, true), Prop(u"Center", &TRdImage::Center, &TRdImage::SetCenter).Default(false),
    RD_ENABLED_VISIBLE_PROPS(TRdImage),
    Prop(u"IncrementalDisplay", &TRdImage::IncrementalDisplay, &TRdImage::SetIncrementalDisplay).Default(false),
    Prop(u"Picture", &TRdImage::Picture, [](TRdImage& c, TPicture* value) { c.SetPicture(value); }),
    Prop(u"PictureOption", &TRdImage::PictureOption,
         [](TRdImage& c, TDesignRect* value) { c.SetPictureOption(value); }),
    Prop(u"Proportional", &TRdImage::Proportional, &TRdImage::SetProportional).Default(false),
    Prop(u"Stretch", &TRdImage::Stretch, &TRdImage::SetStretch).Default(false),
    Prop(u"Transparent", &TRdImage::Transparent, &TRdImage::SetTransparent).Default(true),
    RD_MOUSE_EVENT_PROPS(TRdImage), Prop(u"OnContextPopup", &TRdImage::OnContextPopup, &TRdImage::OnContextPopup),
    Prop(u"OnDragDrop", &TRdImage::OnDragDrop, &TRdImage::OnDragDrop),
    Prop(u"OnDragOver", &TRdImage::OnDragOver, &TRdImage::OnDragOver),
    Prop(u"OnEndDock", &TRdImage::OnEndDock, &TRdImage::OnEndDock),
    Prop(u"OnEndDrag", &TRdImage::OnEndDrag, &TRdImage::OnEndDrag),
    Prop(u"OnProgress", &TRdImage::OnProgress, &TRdImage::OnProgress),
    Prop(u"OnStartDock", &TRdImage::OnStartDock, &TRdImage::OnStartDock),
    Prop(u"OnStartDrag", &TRdImage::OnStartDrag, &TRdImage::OnStartDrag),
    Prop(u"AutoAlign", &TRdImage::AutoAlign), Prop(u"AllSkin", &TRdImage::AllSkin, &TRdImage::SetAllSkin))

TRdImage::TRdImage(TComponent* owner)
    : TRdGraphicControl(owner),
      picture_(std::make_unique<TPicture>()),
      picture_option_(std::make_unique<TDesignRect>()) {
  SetControlStyle(ControlStyle() + TControlStyle{csReplicatable, csPannable});
  // All three handlers point at this control and are cleared in the destructor before the objects
  // go.
  picture_->OnChange = MakeEvent<&TRdImage::PictureChanged>(this);
  picture_->OnProgress = MakeEvent<&TRdImage::Progress>(this);
  picture_option_->OnChange = MakeEvent<&TRdImage::PictureOptionChanged>(this);
  // The position is kept, and a new image gets a size of 105 by 105.
  SetBounds(Left(), Top(), 105, 105);
}

// The picture goes first and may not call back into a half-destroyed control.
TRdImage::~TRdImage() {
  picture_->OnChange = {};
  picture_->OnProgress = {};
  picture_option_->OnChange = {};
  picture_.reset();
  picture_option_.reset();
}

void TRdImage::SetStretch(bool value) {
  // An unchanged value returns early. A change goes through PictureChanged because DestRect
  // depends on the flag, and so do the opaque test and the repaint.
  if (value == stretch_) return;
  stretch_ = value;
  PictureChanged(this);
}

void TRdImage::SetCenter(bool value) {
  if (value == center_) return;
  center_ = value;
  PictureChanged(this);
}

void TRdImage::SetProportional(bool value) {
  if (value == proportional_) return;
  proportional_ = value;
  PictureChanged(this);
}

void TRdImage::SetTransparent(bool value) {
  if (value == transparent_) return;
  transparent_ = value;
  PictureChanged(this);
}

TRect TRdImage::DestRect() const {
  return PlacePicture(picture_->Width(), picture_->Height(), ClientWidth(), ClientHeight(), stretch_, proportional_,
                      center_);
}

bool TRdImage::CanAutoSize(int32_t& width, int32_t& height) {
  // An empty picture has a width or height of 0 or less; at design time it keeps the proposed
  // size.
  const bool empty = picture_->Width() <= 0 || picture_->Height() <= 0;
  if (empty && ComponentState().Contains(csDesigning)) return true;
  // Only the sides that the alignment leaves free are set. For example, a 64x32 picture with alTop
  // gives a height of 32 and keeps the width; alClient sets neither.
  if (Align() == alNone || Align() == alLeft || Align() == alRight) width = picture_->Width();
  if (Align() == alNone || Align() == alTop || Align() == alBottom) height = picture_->Height();
  return true;
}

void TRdImage::Paint() {
  TCanvas& canvas = Canvas();
  // OnPaint gets the canvas with the control's font and a solid brush of Color.
  canvas.SetFont(Font());
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(Color());
  OnPaint(this);
  if (!transparent_) {
    // The brush is set again, because OnPaint may have changed it.
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(Color());
    canvas.FillRect(Rect(0, 0, Width(), Height()));
  } else if (ComponentState().Contains(csDesigning) && !picture_->Graphic()) {
    DrawDesignOutline(canvas, Rect(0, 0, Width(), Height()));
  }
  {
    // Restored, not cleared: a paint may run inside another.
    struct TRestore {
      bool& flag;
      bool saved;
      ~TRestore() { flag = saved; }
    } restore{drawing_, drawing_};
    // While this is set, PictureChanged queues no invalidate and DoPaletteChange sends its message
    // instead of posting it.
    drawing_ = true;
    if (TGraphic* graphic = picture_->Graphic()) {
      const TRect dest = DestRect();
      const auto draw = [&](TCanvas& on) { DrawWithDesignRect(&on, graphic, dest, nullptr, *picture_option_); };
      // The engine's pictures write their own alpha; others leave holes in
      // glass unless made opaque.
      if (ControlState().Contains(csGlassPaint) && !graphic->Is<TRdGraphic>() &&
          !graphic->SupportsPartialTransparency()) {
        DrawOpaqueOnGlass(canvas, dest, draw);
      } else {
        draw(canvas);
      }
    }
  }
  // OnPaintEnd runs after drawing_ is restored, so picture changes made there repaint normally.
  OnPaintEnd(this);
}

void TRdImage::CMColorChanged(TMessage& message) {
  TRdGraphicControl::CMColorChanged(message);
  // Color takes part in the opaque test, so the style is worked out again.
  PictureChanged(this);
}

bool TRdImage::CoversControl(const TRect& dest) const {
  // True when dest reaches or passes every edge. For example, dest (-10,0,120,105) covers a
  // 105x105 control, but (0,0,104,105) does not.
  return dest.Left <= 0 && dest.Top <= 0 && dest.Right >= Width() && dest.Bottom >= Height();
}

void TRdImage::PictureChanged(TObject*) {
  // Auto size follows only a picture that is not empty, so clearing the picture keeps the last
  // size.
  if (AutoSize() && picture_->Width() > 0 && picture_->Height() > 0) {
    SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
  }
  // Filled means the control's own fill hides everything behind it: Transparent is off and Color
  // is at full alpha.
  const bool filled = !transparent_ && ColorAlpha(Color()) == 255;
  bool opaque = filled;
  if (TGraphic* graphic = picture_->Graphic()) {
    // With a graphic, that graphic must also not be transparent and must cover the control; with
    // no graphic, filled alone decides.
    opaque = filled && !graphic->Transparent() && CoversControl(DestRect());
    // Palette work is done only inside a paint, and Update follows only when the form was asked to
    // realise the palette.
    if (drawing_) {
      if (DoPaletteChange()) Update();
    }
  }
  // What the skin draws translucent or scaled down shows its parent.
  const TRdSkinClass& skin = *AllSkin();
  if (skin.DrawScale() < 100 || skin.DrawAlpha() < 255) opaque = false;
  TControlStyle style = ControlStyle();
  if (opaque) {
    style.Include(csOpaque);
  } else {
    style.Exclude(csOpaque);
  }
  SetControlStyle(style);
  // Inside a paint the change comes from the draw itself, so no further repaint is queued.
  if (!drawing_) Invalidate();
}

void TRdImage::PictureOptionChanged(TObject*) {
  // For example, a 90x60 picture gets margins of 30 and 20, with kSameMargin for the other two.
  if (picture_option_->SettingNotEmpty()) {
    picture_option_->SetMargins(picture_->Width() / 3, picture_->Height() / 3, TDesignRect::kSameMargin,
                                TDesignRect::kSameMargin);
  }
  // While the control is loading or being read, the option only changes and nothing repaints.
  if (!ComponentState().Contains(csLoading) && !ComponentState().Contains(csReading)) Invalidate();
}

bool TRdImage::DoPaletteChange() {
  TGraphic* graphic = picture_->Graphic();
  // Nothing to do when the control is hidden or loading, when there is no graphic, or when the
  // palette is unchanged.
  if (!Visible() || ComponentState().Contains(csLoading) || !graphic || !graphic->PaletteModified()) return false;
  // A modified flag with no palette is cleared, so it is not checked again.
  if (!graphic->Palette()) {
    graphic->SetPaletteModified(false);
    return false;
  }
  TCustomForm* form = GetParentForm(this);
  // Returning here leaves the flag set, so a later call tries again once the form is active and
  // has a window.
  if (!form || !form->Active() || !form->HandleAllocated()) return false;
  // Inside a paint, Perform handles the message at once; otherwise it is posted to the form's
  // window and handled later.
  if (drawing_) {
    form->Perform(WM_QUERYNEWPALETTE, 0, 0);
  } else {
    PostMessageW(form->Handle(), WM_QUERYNEWPALETTE, 0, 0);
  }
  graphic->SetPaletteModified(false);
  return true;
}

void TRdImage::Progress(TObject* sender, TProgressStage stage, uint8_t percent_done, bool redraw_now,
                        const TRect& rect, const String& message) {
  // Update follows when a palette was realised, otherwise the control repaints.
  if (incremental_display_ && redraw_now) {
    if (DoPaletteChange()) {
      Update();
    } else {
      Repaint();
    }
  }
  // OnProgress is raised at every stage, whatever IncrementalDisplay is.
  OnProgress(sender, stage, percent_done, redraw_now, rect, message);
}

void RegisterRdImageClass() { RegisterClasses({&TRdImage::StaticClass()}); }
