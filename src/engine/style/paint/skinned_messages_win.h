#pragma once
// The skinned windowed controls' handling of messages before their own:
// a move, resize, show or hide drops the captured background and marks the
// control dirty; a change of system colours drops both caches; mouse
// positions are taken from the scaled window into the control's unscaled
// coordinates.
//
//   void TMyControl::WndProc(TMessage& m) { SkinnedWindowMessage(*this, m, AllSkin()); TCustomControl::WndProc(m); }

#include <cstdint>

class TRdSkinClass;
class TWinControl;
struct TMessage;

// Nothing without a skin class.
void SkinnedWindowMessage(TWinControl& control, TMessage& message, TRdSkinClass* skin);

// A window point seen at `scale` percent, in the unscaled control's
// coordinates: signed, and not cut to 16 bits.
int32_t UnscaledCoordinate(int32_t value, int32_t scale);
