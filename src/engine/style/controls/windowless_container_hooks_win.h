#pragma once
// The framework operations the engine replaces for windowless containers,
// skin scales and followers (vcl/replaceable.h), installed as one start-up
// step: point conversions and client origin, size limits, invalidation,
// bounds, anchors, the mouse, the cursor and the wheel, alignment
// requests, the control under a point, the windows' own routing of the
// mouse and resizing. The replacements live with their concerns
// (container_coordinates_win.h, container_mouse_win.h,
// auto_align_hooks_win.h, windowless_invalidation_win.h); this is only the
// order in which they go in and come out.

// Installs every replacement in its order, all or none (a slot that
// already holds another replacement fails the step, and what went in is
// taken out again).
bool InstallWindowlessContainerHooks();
// Takes them out in the shut-down order; a slot holding someone else's
// replacement is left alone.
void RemoveWindowlessContainerHooks();
