#pragma once
// Coordinates through windowless containers. A TRdGraphicControl inside
// another (its ParentControl) is placed in its container's client
// coordinates, which are the container's own shifted by its child offset
// (scroll position); skinned controls may also be drawn scaled (DrawScale
// of their skin class). The engine's versions of the framework's
// coordinate operations (vcl/replaceable.h) follow those chains:
// - ParentToClient / ClientToParent between a control and any container
//   above it, windowless or windowed;
// - GetClientOrigin, ClientToScreen and ScreenToClient on the screen, the
//   latter two through the scales on the way;
// - BoundsRect and its setter in the coordinates of the window that hosts
//   the tree (where the control really shows);
// - UpdateAnchorRules against the windowless container's size.
// Outside windowless containers and unscaled, each does what the
// framework's own does.
//
//   inner->SetParentControl(outer);         // outer->SetChildOffset(0, 50)
//   inner->ParentToClient({10, 70});        // in outer's client coordinates
//   inner->BoundsRect();                    // where it shows in the window

#include "vcl/control.h"

// The control's container: its windowless one, else its parent window.
const TControl* ContainerOf(const TControl& control);

// `point` from `ancestor`'s client coordinates (null: the container's) into
// `control`'s, and back. EInvalidOperation "Control '%s' has no parent
// window" without a container, "Parent given is not a parent of '%s'" when
// `ancestor` is not above the control.
TPoint ParentToClientThrough(const TControl& control, TPoint point, const TControl* ancestor);
TPoint ClientToParentThrough(const TControl& control, TPoint point, const TControl* ancestor);

// The replacements (installed by windowless_container_hooks_win.h).
TPoint ContainerScreenToClient(const TControl& control, TPoint point);
TPoint ContainerClientToScreen(const TControl& control, TPoint point);
TPoint ContainerClientOrigin(const TControl& control);
TPoint ContainerParentToClient(const TControl& control, TPoint point, TWinControl* ancestor);
TPoint ContainerClientToParent(const TControl& control, TPoint point, TWinControl* ancestor);
void ContainerUpdateAnchorRules(TControl& control);
TRect ContainerGetBoundsRect(const TControl& control);
void ContainerSetBoundsRect(TControl& control, const TRect& rect);
