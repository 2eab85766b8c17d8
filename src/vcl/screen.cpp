/*
 * Keeps the program's single TScreen, made on first demand by Screen() and freed by DoneScreen,
 * and implements its cursor table, forced cursor and monitor queries. While a screen exists, the
 * control core's CursorHandleHook points at ScreenCursorHandle, which reaches the table through
 * Screen(). The destructor puts SystemCursorHandle back before destroying the program's cursor
 * handles.
 */
#include "vcl/screen.h"

#include <algorithm>

#include "vcl/application_hooks.h"
#include "vcl/win_geometry.h"

RD_DEFINE_CLASS(TScreen)

namespace {

constinit TScreen* g_screen = nullptr;

HCURSOR ScreenCursorHandle(TCursor cursor) { return Screen()->Cursors(cursor); }

// For a null window the monitor is the one holding point (0, 0), which is the primary monitor.
MONITORINFO MonitorInfoOf(HWND window) {
  HMONITOR monitor = window ? MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST)
                            : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  // If the monitor or its information cannot be had, both rectangles are overwritten. The work
  // area falls back to the whole screen when SPI_GETWORKAREA also fails.
  if (!monitor || !GetMonitorInfoW(monitor, &info)) {
    // No monitor information: the primary screen as the system reports it.
    info.rcMonitor = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &info.rcWork, 0)) info.rcWork = info.rcMonitor;
  }
  return info;
}

}  // namespace

TScreen* Screen() {
  if (!g_screen) g_screen = new TScreen(nullptr);
  return g_screen;
}

bool ScreenExists() { return g_screen != nullptr; }

void DoneScreen() {
  // g_screen is cleared before Free, so ScreenExists already reports false while the screen is
  // being destroyed.
  TScreen* screen = g_screen;
  g_screen = nullptr;
  Free(screen);
}

TScreen::TScreen(TComponent* owner) : TComponent(owner) { CursorHandleHook = &ScreenCursorHandle; }

TScreen::~TScreen() {
  CursorHandleHook = &SystemCursorHandle;
  ScreenCursor = crDefault;
  for (const auto& [index, handle] : cursors_) DestroyCursor(handle);
}

HCURSOR TScreen::Cursors(TCursor index) const {
  if (auto found = cursors_.find(index); found != cursors_.end()) return found->second;
  return SystemCursorHandle(index);
}

void TScreen::SetCursors(TCursor index, HCURSOR handle) {
  if (auto found = cursors_.find(index); found != cursors_.end()) {
    // Setting the handle a number already holds returns at once; going on would destroy the very
    // handle the table keeps.
    if (found->second == handle) return;
    DestroyCursor(found->second);
    cursors_.erase(found);
  }
  // A null handle only removes the entry, so the number falls back to the system's cursor.
  if (handle) cursors_[index] = handle;
  // If the changed number is the cursor now forced on all windows, the new handle is shown at
  // once.
  if (index == cursor_ && cursor_ != crDefault) ::SetCursor(Cursors(cursor_));
}

void TScreen::SetCursor(TCursor value) {
  if (value == cursor_) return;
  cursor_ = value;
  ScreenCursor = value;
  // Shown at once, not only at the next mouse move.
  POINT pos{};
  GetCursorPos(&pos);
  if (value != crDefault) {
    ::SetCursor(Cursors(value));
  } else {
    SetCursorPos(pos.x, pos.y);  // the window under the mouse sets its own again
  }
}

int32_t TScreen::PixelsPerInch() const {
  // Zero means not read yet. The value is read once and cached; a missing screen context or a
  // non-positive answer gives 96.
  if (pixels_per_inch_ == 0) {
    HDC dc = GetDC(nullptr);
    pixels_per_inch_ = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) ReleaseDC(nullptr, dc);
    if (pixels_per_inch_ <= 0) pixels_per_inch_ = 96;
  }
  return pixels_per_inch_;
}

TRect TScreen::MonitorWorkArea(HWND window) const { return FromWinRect(MonitorInfoOf(window).rcWork); }

TRect TScreen::MonitorRect(HWND window) const { return FromWinRect(MonitorInfoOf(window).rcMonitor); }

TRect TScreen::DesktopRect() const {
  const int32_t left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int32_t top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return Bounds(left, top, GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
}
