#pragma once
// The engine's picture formats: PNG and RDG pictures registered with the
// framework, its icon class exchanged for the engine's, and the lookups by
// class name (stored forms) and by file extension (loading a file).

#include "rtl/objects.h"
#include "rtl/ustring.h"

// "TPngImage", "TPNGGraphic" and "TRaZuvePng" (any case) are PNG pictures,
// "TIcon" (any case) the engine's icon; other names are looked up among the
// registered formats, the latest first, by their exact class name. Null
// when none matches.
TClass FindGraphicClass(StringView class_name);

// "png" (any case) is a PNG picture; other extensions are looked up among
// the registered formats, the latest first. Null when none matches.
TClass FindGraphicClassByExtension(StringView extension);

// Removes the registrations of PNG files and those without extension, puts
// the engine's icon in the framework's icon's place, then registers "PNG"
// ("Png Image") and "RDG" ("Rdg Image"). Unregistering removes the engine's
// classes and registers the framework's icon again for "ICO" ("Icons").
void RegisterEnginePictureFormats();
void UnregisterEnginePictureFormats();
