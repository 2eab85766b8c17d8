/*
 * Message pumping and window capture for tests that drive real windows.
 */
#include "support/real_windows_win.h"

#include "support/dib_surface.h"
#include "vcl/handle_owners.h"
#include "vcl/win_control.h"

void PumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void CaptureWindow(TWinControl& window, DibSurface& surface) {
  TWindowDC dc(window.Handle());
  // Copies the surface's width and height, starting at the window's top left corner.
  BitBlt(surface.dc(), 0, 0, surface.width(), surface.height(), dc.Handle(), 0, 0, SRCCOPY);
}
