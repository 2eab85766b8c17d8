/*
 * Computes and sets a control's right and bottom edges and its distances from its container's
 * right and bottom client edges, always by moving Left or Top while Width and Height stay.
 */
#include "engine/style/controls/edge_positions_win.h"

#include "engine/style/controls/graphic_control_win.h"

namespace {

// A TRdGraphicControl inside a windowless container measures against that container; any other
// control measures against Parent(), which may be null.
const TControl* ContainerOf(const TControl& control) {
  if (const auto* windowless = ObjectAs<TRdGraphicControl>(&control); windowless && windowless->ParentControl()) {
    return windowless->ParentControl();
  }
  return control.Parent();
}

}  // namespace

int32_t LeftRight(const TControl& control) { return control.Left() + control.Width(); }
void SetLeftRight(TControl& control, int32_t value) { control.SetLeft(value - control.Width()); }
int32_t TopBottom(const TControl& control) { return control.Top() + control.Height(); }
void SetTopBottom(TControl& control, int32_t value) { control.SetTop(value - control.Height()); }

// Example: client width 200, Left 30, Width 50 gives 120.
int32_t LeftInvert(const TControl& control) {
  const TControl* container = ContainerOf(control);
  return container ? container->ClientWidth() - control.Left() - control.Width() : 0;
}

// Setting 120 with client width 200 and Width 50 puts Left at 30.
void SetLeftInvert(TControl& control, int32_t value) {
  if (const TControl* container = ContainerOf(control)) {
    control.SetLeft(container->ClientWidth() - value - control.Width());
  }
}

int32_t TopInvert(const TControl& control) {
  const TControl* container = ContainerOf(control);
  return container ? container->ClientHeight() - control.Top() - control.Height() : 0;
}

void SetTopInvert(TControl& control, int32_t value) {
  if (const TControl* container = ContainerOf(control)) {
    control.SetTop(container->ClientHeight() - value - control.Height());
  }
}
