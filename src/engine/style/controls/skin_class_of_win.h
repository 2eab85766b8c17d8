#pragma once
// The skin class of a control, for the code that keeps skinned paint
// caches in step with invalidations: the engine's skinned controls' own
// AllSkin; none for any other control (or none at all).

class TControl;
class TRdSkinClass;

TRdSkinClass* SkinClassOf(const TControl* control);

// A skinned windowed control (TRdCustomControl, TRdPanel) whose skin class
// says it is translucent: what lies behind it shows in its image.
bool IsTransparentSkinnedWindow(const TControl* control);
