#pragma once
// The gallery's proof mode: a layered form with translucent skinned
// children over a busy background window. Every layer pushed to the
// system is saved as layer.png (straight alpha) in the output folder; the
// panels of plain colour are listed in scene.txt (what the layer must be
// composed from); clicks, typing and paints go to proof.log. The program
// ends when a file "quit" appears in the folder (or after two minutes).
//
//   engine_gallery.exe --proof Z:\tmp\proof

#include "rtl/ustring.h"

int RunProof(const String& folder);
