#pragma once
// The engine's versions of the framework's bounds, resize, size-limit and
// alignment operations (vcl/replaceable.h), through which a control's moves
// and size changes reach the controls that follow it (auto_align_win.h).
// With no follower and no TRdSizeConstraints they do exactly what the
// framework's own do:
// - SetBounds (windowless controls): after a move without a change of size,
//   the followers are told (a change of size tells them through Resize),
//   and a TRdGraphicControl that moved or resized fires OnPosChanged;
// - Resize: the followers, then OnResize;
// - ConstrainedResize: a TRdSizeConstraints' right and bottom edge limits
//   become a maximum width and height for the control's left and top (at
//   least one pixel: the framework reads 0 as no limit), then
//   OnConstrainedResize;
// - RequestAlign: the parent aligns the control; a windowed control (whose
//   own SetBounds ends here) tells its followers; a follower re-places itself.

#include "vcl/control.h"

// Every auto-align that follows `control` re-places its follower. The
// followers are taken from the control's free-notification list as it is
// on entry; one that stopped following (or went) meanwhile is skipped.
void NotifyAutoAlign(TControl& control);

// The replacements (installed by windowless_container_hooks_win.h).
void FollowingSetBounds(TControl& control, int32_t left, int32_t top, int32_t width, int32_t height);
void FollowingResize(TControl& control);
void EdgeConstrainedResize(TControl& control, int32_t& min_width, int32_t& min_height, int32_t& max_width,
                           int32_t& max_height);
// A windowless control inside another is aligned by that container.
void FollowingRequestAlign(TControl& control);
