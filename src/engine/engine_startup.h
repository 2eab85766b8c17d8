#pragma once
// The engine's start-up and shut-down: one explicit sequence, run by the
// program's entry point (and by test programs) before any form exists and
// after the last one is gone. Nothing of it runs as static initialisation.
//
//   start, in order (engine_startup.cpp lists the steps):
//     1. image engine: shared-data list, scratch pool, main thread, the two
//        DC registries
//     2. the colour table and the framework's colour slots
//     3. the framework's picture streaming and file loading slots
//     4. the redirection of the platform's drawing functions
//     5. the picture formats: PNG, RDG, the engine's icon
//     6. the colour merge
//     7. image resources: the floating-point invalid-operation exception
//        masked, the picture cache and descriptor registry, the
//        executable's folder, the name resolver for RDG pictures
//     8. the skin style engine's own steps (style/style_startup_win.cpp):
//        the skin style table, then what later parts add in their place
//   stop: the same steps undone in reverse order (the merge needs none).
//
// A step that fails undoes the steps before it: the engine is then not
// started at all, and the failed step's name goes to the debugger output.

// False when the engine was already started or a step failed.
bool StartEngine();
void StopEngine();
