#pragma once
// The skin class of a control, for the code that keeps skinned paint
// caches in step with invalidations: the engine's skinned controls' own
// AllSkin; none for any other control (or none at all).

class TControl;
class TRdSkinClass;

TRdSkinClass* SkinClassOf(const TControl* control);
