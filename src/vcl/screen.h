#pragma once
// TScreen, the one Screen: the cursors by the framework's numbers (the
// system's for the negative ones; a program adds or replaces its own), the
// cursor forced on all of the program's windows, the screen's resolution and
// the monitors' work areas. The control core asks it for cursor handles
// (CursorHandleHook) while it exists.

#include "vcl/win_api.h"

#include <map>

#include "rtl/classes.h"
#include "vcl/cursors.h"
#include "vcl/geometry.h"

class TScreen : public TComponent {
  RD_CLASS(TScreen, TComponent)
  explicit TScreen(TComponent* owner);
  ~TScreen() override;

  // The handle of a cursor number: one the program set, else the system's.
  HCURSOR Cursors(TCursor index) const;
  // Sets (or with null removes) the program's cursor of a number. The screen
  // owns it from then on and destroys it when replaced or at the end.
  void SetCursors(TCursor index, HCURSOR handle);
  // A cursor other than crDefault is shown over all of the program's windows
  // (an hourglass while the program works); crDefault gives each control its own.
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor value);

  // Logical pixels per inch of the screen (96 at normal resolution).
  int32_t PixelsPerInch() const;
  int32_t Width() const { return GetSystemMetrics(SM_CXSCREEN); }
  int32_t Height() const { return GetSystemMetrics(SM_CYSCREEN); }
  // The work area (less task bars) of the monitor that holds most of
  // `window` (the primary monitor for none).
  TRect MonitorWorkArea(HWND window) const;
  // The whole of the monitor that holds most of `window`.
  TRect MonitorRect(HWND window) const;
  // The work area of the primary monitor.
  TRect WorkAreaRect() const { return MonitorWorkArea(nullptr); }
  // The bounding rectangle of all monitors.
  TRect DesktopRect() const;

 private:
  std::map<TCursor, HCURSOR> cursors_;
  TCursor cursor_ = crDefault;
  mutable int32_t pixels_per_inch_ = 0;
};

// The program's screen; made by the first call, freed by DoneScreen.
TScreen* Screen();
// Frees the screen (the program's shut-down); a later Screen() makes a new one.
void DoneScreen();
// Whether the screen exists (without making it).
bool ScreenExists();
