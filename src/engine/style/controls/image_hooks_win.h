#pragma once
// The engine's versions of two framework operations about pictures and
// glass (vcl/replaceable.h), installed as one start-up step:
// - TImage.Paint: the engine's pictures carry their own alpha and are
//   drawn as they are, also on glass; other pictures that are not
//   transparent are made opaque there (vcl/image.h DrawOpaqueOnGlass);
// - TCustomForm.UpdateGlassFrameControls: controls are marked as painting
//   on glass wherever the form's glass frame is enabled, with or without
//   the desktop's composition, because a skinned form composes its own
//   per-pixel alpha (a layered window) and needs the same opaque drawing.

class TImage;
class TCustomForm;

// Design-time outline, then the picture into DestRect as said above.
void EngineImagePaint(TImage& image);
// csGlassPaint on every control of the form that is not entirely inside the
// part its enabled glass frame leaves free (every one for a sheet of glass),
// cleared on the others.
void EngineUpdateGlassFrameControls(TCustomForm& form);

// TImage.Paint first, then the glass hook, which goes in only when no one
// replaced it before (it is then left as it is). False, with nothing left
// in, when TImage.Paint is held by another replacement.
bool InstallImageAndGlassHooks();
// Both out in the same order; a slot holding someone else's replacement is
// left alone.
void RemoveImageAndGlassHooks();
