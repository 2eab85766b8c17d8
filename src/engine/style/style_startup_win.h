#pragma once
// The skin style engine's step of the engine start-up: its own ordered
// steps (engine/startup_steps.h), taken after the image engine and the
// image resources have started. Each part of the style engine that must be
// in place before the first form is read adds its step to the list in
// style_startup.cpp, in the order the parts depend on each other; shut-down
// undoes them in reverse order, and a step that fails undoes those before
// it.

// False when a step failed: the steps before it are undone again and the
// failed step's name goes to the debugger output.
bool StartSkinStyle();
void StopSkinStyle();
