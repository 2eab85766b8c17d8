#pragma once
// TRdImage: the windowless skinned control (TRdGraphicControl) showing a
// picture. The picture is placed as the framework's image places it
// (Stretch, Proportional, Center: DestRect) and drawn into that rectangle
// by the rules of PictureOption (margins and stretch mode of a nine-grid),
// so an engine PNG with margins keeps its corners at any size. OnPaint
// runs before the picture is drawn (with the canvas holding the control's
// font and a brush of its colour), OnPaintEnd after.
//
// The control hides what lies under it (csOpaque) only when nothing can
// show through: a graphic that is not transparent covers the whole
// control, Transparent is off, Color has no alpha below 255 (clNone none at
// all), and the skin draws it neither translucent nor scaled down.
//
//   auto* image = new TRdImage(form);
//   image->SetParent(form);
//   image->Picture()->LoadFromFile(u"panel.png");
//   image->PictureOption()->SetMargins(8, 8, TDesignRect::kSameMargin, TDesignRect::kSameMargin);
//   image->SetStretch(true);

#include <cstdint>
#include <memory>

#include "engine/image/design/design_rect.h"
#include "engine/style/controls/graphic_control_win.h"
#include "vcl/picture.h"

class TRdImage : public TRdGraphicControl {
  RD_CLASS(TRdImage, TRdGraphicControl)
  explicit TRdImage(TComponent* owner);
  ~TRdImage() override;

  TPicture* Picture() const { return picture_.get(); }
  void SetPicture(const TPicture* value) { picture_->Assign(value); }
  TDesignRect* PictureOption() const { return picture_option_.get(); }
  void SetPictureOption(const TDesignRect* value) { picture_option_->Assign(value); }

  bool Stretch() const { return stretch_; }
  void SetStretch(bool value);
  bool Center() const { return center_; }
  void SetCenter(bool value);
  bool Proportional() const { return proportional_; }
  void SetProportional(bool value);
  // On (the default): nothing is filled under the picture; off: the control
  // is filled with Color first.
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);
  // While the graphic reports its progress with "redraw now", the part
  // loaded so far is painted at once.
  bool IncrementalDisplay() const { return incremental_display_; }
  void SetIncrementalDisplay(bool value) { incremental_display_ = value; }
  // True while the control paints itself.
  bool Drawing() const { return drawing_; }

  // The rectangle the picture is drawn into, in client coordinates (as the
  // framework's image places a picture: vcl/image.h PlacePicture).
  virtual TRect DestRect() const;
  // The picture's size on the sides its alignment leaves free; at design
  // time an empty picture keeps the proposed size.
  bool CanAutoSize(int32_t& width, int32_t& height) override;

  TNotifyEvent OnPaint;
  TNotifyEvent OnPaintEnd;
  TProgressEvent OnProgress;

 protected:
  void Paint() override;
  void CMColorChanged(TMessage& message) override;
  virtual void Progress(TObject* sender, TProgressStage stage, uint8_t percent_done, bool redraw_now,
                        const TRect& rect, const String& message);

 private:
  // Auto size, the opaque style by the rules above, the palette, and a
  // repaint unless the control is painting.
  void PictureChanged(TObject* sender);
  // A picture option made non-empty takes margins of a third of the
  // picture on each side; every change repaints (not while loading).
  void PictureOptionChanged(TObject* sender);
  // Has the form realise a palette the graphic changed; true when it did.
  bool DoPaletteChange();
  bool CoversControl(const TRect& dest) const;

  std::unique_ptr<TPicture> picture_;
  bool stretch_ = false;
  bool center_ = false;
  bool incremental_display_ = false;
  bool transparent_ = true;
  bool drawing_ = false;
  bool proportional_ = false;
  std::unique_ptr<TDesignRect> picture_option_;
};

void RegisterRdImageClass();
