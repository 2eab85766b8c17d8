#pragma once
// TImage: a windowless control showing a picture, at its own size from the
// top-left corner, stretched to the control (Stretch), scaled down or to the
// control keeping its aspect ratio (Proportional), centred (Center), with
// the picture's transparent colour showing the parent (Transparent). Its
// Paint goes through a replaceable slot (replaceable.h). With AutoSize the
// control takes the picture's size whenever the picture changes.
//
// TPaintBox: a windowless area the program paints in OnPaint.

#include <cstdint>
#include <functional>
#include <memory>

#include "vcl/custom_controls.h"
#include "vcl/picture.h"

class TImage : public TGraphicControl {
  RD_CLASS(TImage, TGraphicControl)
  explicit TImage(TComponent* owner);
  ~TImage() override;

  TPicture& Picture() const { return *picture_; }
  void SetPicture(const TPicture& value) { picture_->Assign(&value); }

  bool Stretch() const { return stretch_; }
  void SetStretch(bool value);
  bool Center() const { return center_; }
  void SetCenter(bool value);
  bool Proportional() const { return proportional_; }
  void SetProportional(bool value);
  // Given to the graphic (an icon keeps its own transparency).
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);
  // While a graphic reports its progress with "redraw now", the part loaded
  // so far is painted at once.
  bool IncrementalDisplay() const { return incremental_display_; }
  void SetIncrementalDisplay(bool value) { incremental_display_ = value; }
  // True while the control paints itself.
  bool Drawing() const { return drawing_; }

  // Where the picture goes in client coordinates (the picture's own size,
  // or the client's for Stretch; Proportional keeps the aspect ratio,
  // truncating; Center centres, rounding towards zero).
  virtual TRect DestRect() const;
  // The picture's size, on the sides its alignment leaves free; an empty
  // picture keeps the proposed size.
  bool CanAutoSize(int32_t& width, int32_t& height) override;

  // The graphic's progress, passed on after painting what is ready.
  TProgressEvent OnProgress;

 protected:
  void Paint() override;
  virtual void Progress(TObject* sender, TProgressStage stage, uint8_t percent_done, bool redraw_now,
                        const TRect& rect, const String& message);

 private:
  // Auto size, the opaque flag (a non-transparent picture that covers the
  // whole control hides everything under it), the graphic's transparency,
  // and a repaint unless the control is painting.
  void PictureChanged(TObject* sender);

  std::unique_ptr<TPicture> picture_;
  bool stretch_ = false;
  bool center_ = false;
  bool proportional_ = false;
  bool transparent_ = false;
  bool incremental_display_ = false;
  bool drawing_ = false;
};

// The framework's own TImage.Paint: a dashed outline at design time, then
// the picture stretched into DestRect; on glass (csGlassPaint) a picture
// without partial transparency is drawn opaque (DrawOpaqueOnGlass).
void DefaultImagePaint(TImage& image);

// Where a picture of `picture_width` x `picture_height` goes in a client
// area of `client_width` x `client_height`: its own size from the top-left
// corner; the client's size with `stretch`; with `proportional` scaled to
// fit keeping its aspect ratio (truncating), when stretched or larger than
// the client; centred with `center` (offsets rounded towards zero, so a
// larger picture is cut on every side).
TRect PlacePicture(int32_t picture_width, int32_t picture_height, int32_t client_width, int32_t client_height,
                   bool stretch, bool proportional, bool center);

// What a design surface shows for an area with nothing in it: a dashed,
// inverting outline (pen psDash and pmNot, brush bsClear).
void DrawDesignOutline(TCanvas& canvas, const TRect& rect);

// Draws on glass what does not carry an alpha of its own. GDI leaves alpha
// 0 where it draws, which glass would show as a hole; so `draw` paints into
// a paint buffer over `area` (holding what lies there already), the
// buffer's alpha is made 255 and the buffer copied back. Without a paint
// buffer (before Windows 6.0) `draw` paints on `canvas` as it is.
void DrawOpaqueOnGlass(TCanvas& canvas, const TRect& area, const std::function<void(TCanvas&)>& draw);

class TPaintBox : public TGraphicControl {
  RD_CLASS(TPaintBox, TGraphicControl)
  explicit TPaintBox(TComponent* owner);

  // Runs with the canvas holding the control's font and a brush of its colour.
  TNotifyEvent OnPaint;

 protected:
  void Paint() override;
};
