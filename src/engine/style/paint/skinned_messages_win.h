#pragma once
// The skinned windowed controls' handling of messages before their own:
// a move, resize, show or hide drops the captured background and marks the
// control dirty; a change of system colours drops both caches; mouse
// positions are taken from the scaled window into the control's unscaled
// coordinates, which may lie beyond what a message's 16-bit halves hold.
//
//   void TMyControl::WndProc(TMessage& m) {
//     const std::optional<TPoint> unscaled = SkinnedWindowMessage(*this, m, AllSkin());
//     const TMousePosRecord record(*this, m.LParam, unscaled);
//     TCustomControl::WndProc(m);
//   }

#include <cstdint>
#include <optional>

#include "vcl/geometry.h"

class TRdSkinClass;
class TWinControl;
struct TMessage;

// Nothing without a skin class. For a mouse message of a scaled control:
// the unscaled position in full (LParam holds it cut to 16-bit halves).
std::optional<TPoint> SkinnedWindowMessage(TWinControl& control, TMessage& message, TRdSkinClass* skin);

// A window point seen at `scale` percent, in the unscaled control's
// coordinates: signed, and not cut to 16 bits.
int32_t UnscaledCoordinate(int32_t value, int32_t scale);
