#pragma once
// The engine's start-up and shut-down: one explicit sequence, run by the
// program's entry point (and by test programs) before any form exists and
// after the last one is gone. Nothing of it runs as static initialisation.
//
//   start, in order:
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
//   stop: the same steps undone in reverse order (the merge needs none)
//
// Later parts of the engine add their steps here, in their place.

// False when the engine was already started.
bool StartEngine();
void StopEngine();
