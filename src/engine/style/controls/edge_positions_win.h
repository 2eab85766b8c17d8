#pragma once
// The edge positions of the engine's controls, published as Left_Right,
// Top_Bottom, Left_Invert and Top_Invert (never stored: Left, Top, Width and
// Height are): the right and bottom edges, and the distances from the
// right and bottom edges to those of the container's client area (the
// windowless container of a TRdGraphicControl, else the parent window; 0,
// and setting does nothing, without one).

#include <cstdint>

#include "rtl/rtti.h"
#include "vcl/control.h"

int32_t LeftRight(const TControl& control);
void SetLeftRight(TControl& control, int32_t value);
int32_t TopBottom(const TControl& control);
void SetTopBottom(TControl& control, int32_t value);
int32_t LeftInvert(const TControl& control);
void SetLeftInvert(TControl& control, int32_t value);
int32_t TopInvert(const TControl& control);
void SetTopInvert(TControl& control, int32_t value);

#define RD_EDGE_POSITION_PROPS(C)                                                                                  \
  Prop(u"Left_Right", [](const C& c) { return LeftRight(c); }, [](C& c, int32_t v) { SetLeftRight(c, v); })      \
      .Stored(false),                                                                                              \
      Prop(u"Top_Bottom", [](const C& c) { return TopBottom(c); }, [](C& c, int32_t v) { SetTopBottom(c, v); })  \
          .Stored(false),                                                                                          \
      Prop(u"Left_Invert", [](const C& c) { return LeftInvert(c); }, [](C& c, int32_t v) { SetLeftInvert(c, v); }) \
          .Stored(false),                                                                                          \
      Prop(u"Top_Invert", [](const C& c) { return TopInvert(c); }, [](C& c, int32_t v) { SetTopInvert(c, v); })  \
          .Stored(false)
