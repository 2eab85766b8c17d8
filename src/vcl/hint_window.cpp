#include "vcl/hint_window.h"

#include <algorithm>

#include "vcl/application_identity.h"
#include "rtl/wide_string.h"
#include "vcl/win_geometry.h"

RD_DEFINE_CLASS(THintWindow)

namespace {

constexpr int32_t kTextMargin = 2;
constexpr UINT kTextFormat = DT_LEFT | DT_NOPREFIX | DT_WORDBREAK;

}  // namespace

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner) {
  SetColor(clInfoBk);
  Font().SetColor(clInfoText);
  SetVisible(false);
}

void THintWindow::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.Style = WS_POPUP | WS_BORDER;
  params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  params.WndParent = ApplicationIdentity().handle;
  params.WindowClass.style |= CS_SAVEBITS | CS_DROPSHADOW;
}

TRect THintWindow::CalcHintRect(int32_t max_width, const String& hint) {
  RECT text{0, 0, max_width, 0};
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font().Handle());
  DrawTextW(dc, WideCStr(hint), -1, &text, kTextFormat | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // Room for the margins and the one-pixel border on each side.
  return Rect(0, 0, text.right + 2 * kTextMargin + 2 + 4, text.bottom + 2 * kTextMargin + 2);
}

void THintWindow::ActivateHint(TRect rect, const String& hint) {
  SetCaption(hint);
  // Kept on the monitor under the hint's corner: moved left, or above the
  // mouse, when it would reach past the edge.
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  if (GetMonitorInfoW(MonitorFromPoint({rect.Left, rect.Top}, MONITOR_DEFAULTTONEAREST), &monitor)) {
    const TRect area = FromWinRect(monitor.rcWork);
    const int32_t width = rect.Width();
    const int32_t height = rect.Height();
    if (rect.Right > area.Right) rect = Bounds(std::max(area.Right - width, area.Left), rect.Top, width, height);
    if (rect.Bottom > area.Bottom) rect = Bounds(rect.Left, std::max(rect.Top - height - 24, area.Top), width, height);
  }
  SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
  // Shown without activation: the window under the mouse keeps the focus.
  SetVisible(true);
  Invalidate();
  Update();
}

void THintWindow::Paint() {
  TRect r = ClientRect();
  Canvas().Brush().SetColor(Color());
  Canvas().FillRect(r);
  Canvas().Font().Assign(&Font());
  Canvas().Brush().SetStyle(bsClear);
  r = Rect(r.Left + kTextMargin + 2, r.Top + kTextMargin, r.Right - kTextMargin, r.Bottom - kTextMargin);
  Canvas().TextRect(r, Caption(), kTextFormat);
}

// The mouse goes through to what lies below: a hint never takes a click.
void THintWindow::WMNCHitTest(TMessage& message) { message.Result = HTTRANSPARENT; }
