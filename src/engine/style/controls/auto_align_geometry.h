#pragma once
// Where a control that follows another one (its source) goes when the source
// has moved or resized, and the anchors that go with each way of following.
// Portable: the auto-align object (auto_align_win.h) feeds it bounds and
// applies the result.
//
//   TAutoAlignPlacement p{alBottom, DefaultAutoAlignAnchors(alBottom), false};
//   TRect to = AutoAlignBounds(p, Bounds(0, 40, 50, 20), old_source, new_source, {});

#include "vcl/geometry.h"
#include "vcl/layout_types.h"

// The anchors of the auto-align for a way of following: the edges of the
// source the follower keeps to.
TAnchors DefaultAutoAlignAnchors(TAlign align);

// The follower's own anchors once it follows a source with `align` (not
// alNone): the parent's resizing must not pull the edge the source places.
// A bar above or below keeps its top, a bar beside keeps its left, any other
// way keeps left and top.
TAnchors FollowerControlAnchors(TAlign align, TAnchors anchors);

struct TAutoAlignPlacement {
  TAlign Align = alBottom;
  TAnchors Anchors;
  // Copy the source's position (design-time re-alignment) instead of
  // moving by the source's change.
  bool Track = false;
};

// The follower's new bounds. `own` are its bounds now, `old_source` the
// source's bounds at the last placement and `source` its bounds now;
// `margins` holds the follower's margins (Left, Top, Right, Bottom) when it
// aligns with margins, else zeros.
TRect AutoAlignBounds(const TAutoAlignPlacement& placement, const TRect& own, const TRect& old_source,
                      const TRect& source, const TRect& margins);
