#pragma once
// The paint handler of the skinned windowed controls. The control's image
// is kept in its skin class's paint buffer and, when it is translucent,
// drawn over a captured copy of what lies behind it (the skin class's
// background); both are refreshed only where the stamps and the dirty
// rectangle say they are out of date. The image is then composed onto the
// target with the skin's alpha, scale, grey, smoothing and blur.
//
//   void TMyControl::WMPaint(TMessage& message) { SkinnedPaint(*this, message, AllSkin()); }
//
// A control too large to buffer (or one whose buffers cannot be had) is
// painted directly by the framework, never failing the paint.

#include "vcl/win_api.h"

#include <cstdint>

#include "engine/image/picture/png_image_win.h"
#include "vcl/geometry.h"

class TRdSkinClass;
class TWinControl;
struct TMessage;

// What PreparePaint found to do.
enum class TPaintPreparation : int32_t {
  EraseAndPaint = 0,  // nothing lies behind: erase, then paint
  PaintOnly = 1,      // the background is in place: paint only
  Current = 2,        // the paint buffer holds the image: nothing to paint
};

// One paint of a skinned windowed control onto `target` (the control's
// client coordinates), over `update`.
class TSkinnedPaint {
 public:
  // `given_dc`: a parent copies the control into a DC of its own.
  TSkinnedPaint(TWinControl& control, TRdSkinClass& skin, HDC target, const TRect& update, bool given_dc);
  ~TSkinnedPaint();
  TSkinnedPaint(const TSkinnedPaint&) = delete;
  TSkinnedPaint& operator=(const TSkinnedPaint&) = delete;

  // Brings the background (when capture is allowed) and the paint buffer
  // up to date and makes the DC the framework paints into (PreparedDC);
  // raises when memory for them cannot be had.
  TPaintPreparation PreparePaint(bool capture_allowed);
  HDC PreparedDC() const { return prepared_dc_; }
  // After the framework painted into PreparedDC: keeps the image in the
  // paint buffer.
  void KeepPainted();
  // Draws the image onto the target with the skin's settings.
  void Compose();

 private:
  bool MergeMode() const;
  void PrepareBackground();
  void CaptureBackground(TPngImage& image, HDC image_dc, const TRect& copy);

  TWinControl& control_;
  TRdSkinClass& skin_;
  HDC target_;
  TRect update_;
  bool given_dc_;
  int32_t width_, height_;
  TRect copy_;  // what the paint buffer takes again
  TPngImagePtr work_;
  HDC prepared_dc_ = nullptr;
  int saved_state_ = 0;
};

// The paint message handler: WParam a DC when a parent copies the control,
// else a real paint of its window (through buffered painting when the
// desktop is composed).
void SkinnedPaint(TWinControl& control, TMessage& message, TRdSkinClass* skin);
