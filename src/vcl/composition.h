#pragma once
// Desktop composition, theme buffered painting and layered-window updates:
// the platform's calls behind one seam, so that tests can take the paint
// paths of a composed desktop and see what a layered window was given.
// The framework and the engine make these calls only through Composition().
//
// The functions that older systems lack (the window manager's composition
// query from 6.0 on, buffered painting from 6.0 on) are looked up by name;
// without them composition reads as off and buffered painting fails, so that
// callers take their plain paths. Seen under Wine 8: composition is always
// off; buffered painting works (the buffer's DC draws into a 32-bit DIB
// section, and ending it with an update copies the area to the target), but
// BufferedPaintSetAlpha fails, so the seam then sets the alpha in the
// buffer's pixels itself; UpdateLayeredWindow with per-pixel alpha works on a
// layered popup window and gives it the pushed size.
//
//   HDC buffer_dc = nullptr;
//   if (HPAINTBUFFER buffer = Composition().BeginBufferedPaint(dc, area, BPBF_TOPDOWNDIB, nullptr, buffer_dc)) {
//     ... draw into buffer_dc ...
//     Composition().EndBufferedPaint(buffer, true);
//   }

#include "vcl/win_api.h"

#include <uxtheme.h>

class TComposition {
 public:
  TComposition() = default;
  virtual ~TComposition() = default;
  TComposition(const TComposition&) = delete;
  TComposition& operator=(const TComposition&) = delete;

  // Whether the desktop window manager composes the desktop.
  virtual bool DesktopComposition();

  // A paint buffer over `area` of `target` and its DC in `buffer_dc`; null
  // (and `buffer_dc` null) when the platform gives none.
  virtual HPAINTBUFFER BeginBufferedPaint(HDC target, const RECT& area, BP_BUFFERFORMAT format,
                                          const BP_PAINTPARAMS* params, HDC& buffer_dc);
  // Ends the buffered paint; with `update_target`, the buffer is copied to
  // the target first.
  virtual bool EndBufferedPaint(HPAINTBUFFER buffer, bool update_target);
  // Sets the alpha of `area` (target coordinates) of the buffer, all of it
  // when null; where the platform cannot, in the buffer's pixels.
  virtual bool BufferedPaintSetAlpha(HPAINTBUFFER buffer, const RECT* area, BYTE alpha);

  // The platform's UpdateLayeredWindow (screen DC and position as given).
  virtual bool UpdateLayeredWindow(HWND window, HDC screen_dc, const POINT* position, const SIZE* size, HDC source,
                                   const POINT* source_origin, COLORREF key, const BLENDFUNCTION* blend,
                                   DWORD flags);
};

// The seam in force: the platform's own calls unless a test put another in
// place.
TComposition& Composition();

// Puts `composition` in force until destruction, then restores the one it
// replaced. Main thread only.
class ScopedComposition {
 public:
  explicit ScopedComposition(TComposition& composition);
  ~ScopedComposition();
  ScopedComposition(const ScopedComposition&) = delete;
  ScopedComposition& operator=(const ScopedComposition&) = delete;

 private:
  TComposition* previous_;
};
