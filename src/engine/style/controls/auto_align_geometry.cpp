#include "engine/style/controls/auto_align_geometry.h"

TAnchors DefaultAutoAlignAnchors(TAlign align) {
  switch (align) {
    case alTop: return {akLeft, akBottom};
    case alLeft: return {akTop, akRight};
    case alClient: return {akLeft, akTop, akRight, akBottom};
    default: return {akLeft, akTop};  // alNone, alBottom, alRight, alCustom
  }
}

TAnchors FollowerControlAnchors(TAlign align, TAnchors anchors) {
  switch (align) {
    case alTop:
    case alBottom: return anchors.Exclude(akBottom).Include(akTop);
    case alLeft:
    case alRight: return anchors.Exclude(akRight).Include(akLeft);
    default: return {akLeft, akTop};
  }
}

namespace {

// The follower as position and size, changed field by field by the rules.
struct TPlace {
  int32_t X, Y, W, H;
};

// Along one axis: the source's near and far edge before and now.
struct TSpan {
  int32_t OldNear, OldFar, Near, Far;
  int32_t Moved() const { return Near - OldNear; }
  int32_t Grown() const { return (Far - Near) - (OldFar - OldNear); }
};

// Following the source along one axis when beside or on it: the near edge
// follows the source's near edge, the far edge its far edge (both: the
// size follows the source's size).
void FollowAxis(bool near_anchor, bool far_anchor, bool track, const TSpan& s, int32_t& pos, int32_t& size) {
  if (near_anchor) pos = track ? s.Near : pos + s.Moved();
  if (!far_anchor) return;
  if (near_anchor) {
    size += s.Grown();
  } else {
    pos = track ? s.Far - size : pos + (s.Far - s.OldFar);
  }
}

// Covering the source along one axis, inside the margins.
void CoverAxis(bool near_anchor, bool far_anchor, bool track, const TSpan& s, int32_t near_margin,
               int32_t far_margin, int32_t& pos, int32_t& size) {
  if (track) {
    if (near_anchor) pos = s.Near + near_margin;
    if (far_anchor) size = (s.Far - s.Near) - near_margin - far_margin;
    return;
  }
  if (near_anchor) pos = s.Near == s.OldNear ? s.Near + near_margin : pos + s.Moved();
  if (!far_anchor) return;
  if (s.Far == s.OldFar) {
    if (near_anchor) {
      size = s.Far - far_margin - pos;
    } else {
      pos = s.Far - far_margin - size;
    }
  } else if (near_anchor) {
    size += s.Grown();
  } else {
    pos += s.Far - s.OldFar;
  }
}

}  // namespace

TRect AutoAlignBounds(const TAutoAlignPlacement& placement, const TRect& own, const TRect& old_source,
                      const TRect& source, const TRect& margins) {
  TPlace p{own.Left, own.Top, own.Width(), own.Height()};
  const TSpan h{old_source.Left, old_source.Right, source.Left, source.Right};
  const TSpan v{old_source.Top, old_source.Bottom, source.Top, source.Bottom};
  const TAnchors a = placement.Anchors;
  const bool track = placement.Track;
  switch (placement.Align) {
    case alTop:
      p.Y = source.Top - p.H - margins.Bottom;
      FollowAxis(a.Contains(akLeft), a.Contains(akRight), track, h, p.X, p.W);
      break;
    case alBottom:
      p.Y = source.Bottom + margins.Top;
      FollowAxis(a.Contains(akLeft), a.Contains(akRight), track, h, p.X, p.W);
      break;
    case alLeft:
      p.X = source.Left - p.W - margins.Right;
      FollowAxis(a.Contains(akTop), a.Contains(akBottom), track, v, p.Y, p.H);
      break;
    case alRight:
      p.X = source.Right + margins.Left;
      FollowAxis(a.Contains(akTop), a.Contains(akBottom), track, v, p.Y, p.H);
      break;
    case alClient:
      CoverAxis(a.Contains(akLeft), a.Contains(akRight), track, h, margins.Left, margins.Right, p.X, p.W);
      CoverAxis(a.Contains(akTop), a.Contains(akBottom), track, v, margins.Top, margins.Bottom, p.Y, p.H);
      break;
    case alCustom:
      // Moves and resizes with the source, never copying its position.
      FollowAxis(a.Contains(akLeft), a.Contains(akRight), false, h, p.X, p.W);
      FollowAxis(a.Contains(akTop), a.Contains(akBottom), false, v, p.Y, p.H);
      break;
    case alNone: break;
  }
  return Bounds(p.X, p.Y, p.W, p.H);
}
