/*
 * Implements the test controls. TestHost is a parentless popup that logs its erases. PaintedChild
 * (windowless) and PaintedWindow (windowed) fill their client area with their fill colour when
 * painted and append "name:event" entries to a shared log. The log pointer may be null, and every
 * write checks it first. Wheel handlers report handles_wheel as their result, so tests decide
 * whether the wheel counts as consumed.
 */
#include "control_fixtures.h"

TestHost::TestHost(EventLog* log, int width, int height) : TCustomControl(nullptr), log(log) {
  SetBounds(40, 40, width, height);
  SetColor(clWhite);
}

// UpdateWindow paints synchronously if anything is pending, so tests begin from a painted window.
void TestHost::Open() {
  UpdateControlState();
  UpdateWindow(Handle());
}

// The style is replaced rather than extended: a parentless popup, with WS_CLIPCHILDREN so the
// host's own painting does not cover windowed children.
void TestHost::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.Style = WS_POPUP | WS_CLIPCHILDREN;
  params.WndParent = nullptr;
}

// The entry is logged before the base class erases, so it comes before whatever the erase sets
// off.
void TestHost::WMEraseBkgnd(TMessage& message) {
  if (log) log->push_back("host:erase");
  TCustomControl::WMEraseBkgnd(message);
}

std::string PointText(int32_t x, int32_t y) { return std::to_string(x) + "," + std::to_string(y); }

PaintedChild::PaintedChild(TWinControl* parent, const char* name, TColor fill, TRect bounds, EventLog* log)
    : TGraphicControl(parent), fill(fill), log(log) {
  SetName(Utf8ToString(name));
  SetBoundsRect(bounds);
  // Bounds are set before the parent, so the control enters its parent already in its final place.
  SetParent(parent);
}

void PaintedChild::Record(const std::string& what) {
  if (log) log->push_back(StringToUtf8(Name()) + ":" + what);
}

void PaintedChild::Paint() {
  // The clip is read before any drawing, so tests see the clip the child was given.
  last_clip = Canvas().ClipRect();
  Record("paint");
  Canvas().Brush().SetColor(fill);
  Canvas().FillRect(ClientRect());
}

void PaintedChild::Click() {
  Record("click");
  TGraphicControl::Click();
}
void PaintedChild::DblClick() {
  Record("dblclick");
  TGraphicControl::DblClick();
}
void PaintedChild::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  // Examples: a right-button double click at (3,4) logs "down2R 3,4"; a plain left press logs
  // "down 3,4".
  Record(std::string("down") + (shift.Contains(ssDouble) ? "2" : "") + (button == mbRight ? "R" : "") + " " +
         PointText(x, y));
  TGraphicControl::MouseDown(button, shift, x, y);
}
void PaintedChild::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  Record("up " + PointText(x, y));
  TGraphicControl::MouseUp(button, shift, x, y);
}
void PaintedChild::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  Record("move " + PointText(x, y));
  TGraphicControl::MouseMove(shift, x, y);
}
void PaintedChild::MouseEnter() { Record("enter"); }
void PaintedChild::MouseLeave() { Record("leave"); }
bool PaintedChild::DoMouseWheel(TShiftState, int32_t delta, TPoint) {
  Record("wheel " + std::to_string(delta));
  return handles_wheel;
}

PaintedWindow::PaintedWindow(TWinControl* parent, const char* name, TColor fill, TRect bounds, EventLog* log)
    : TCustomControl(parent), fill(fill), log(log) {
  SetName(Utf8ToString(name));
  SetBoundsRect(bounds);
  SetParent(parent);
}

void PaintedWindow::Paint() {
  if (log) log->push_back(StringToUtf8(Name()) + ":paint");
  Canvas().Brush().SetColor(fill);
  Canvas().FillRect(ClientRect());
}

bool PaintedWindow::DoMouseWheel(TShiftState, int32_t delta, TPoint) {
  if (log) log->push_back(StringToUtf8(Name()) + ":wheel " + std::to_string(delta));
  return handles_wheel;
}
