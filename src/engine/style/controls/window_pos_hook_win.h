#pragma once
// The engine's WM_WINDOWPOSCHANGING handler of the framework's windowed
// controls (vcl/replaceable.h): before an unskinned windowed control moves,
// resizes, shows or hides, the translucent skinned windows that show it
// behind them are told to capture their backgrounds again. The skinned
// windowed controls keep the framework's handler (they refresh themselves).
// Installed as one step of the style engine's start-up.

#include "vcl/win_control.h"

void UnskinnedWindowPosChanging(TWinControl& control, TMessage& message);

// False when the slot holds another replacement already.
bool InstallWindowPosHook();
// Leaves a slot holding someone else's replacement alone.
void RemoveWindowPosHook();
