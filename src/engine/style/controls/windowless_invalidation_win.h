#pragma once
// The engine's InvalidateControl (vcl/replaceable.h): invalidating a
// windowless control also tells the skinned paint caches that depend on
// it. A TRdGraphicControl's paint buffer becomes invalid and its dirty
// rectangle the whole control; the backgrounds of the skinned windowless
// controls that show through it (its children, and the siblings above it
// or transparent) are to be captured again; the area is cut to its
// windowless containers and widened by every blur on the way up to the
// window, which is then invalidated through the engine's own
// InvalidateWindowArea (never the platform's import).

#include "vcl/control.h"

void WindowlessInvalidateControl(TControl& control, bool visible, bool opaque);
