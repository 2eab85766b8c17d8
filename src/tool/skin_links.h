#pragma once
// What the main window's links show in the file manager.

#include "rtl/ustring.h"

// The pictures the user edits: <tool dir>classic\images.
String SkinImagesFolder(const String& tool_dir);

// The installed package of the skin named in the name box (`name_text` as
// typed; the skin name made of it), or of "classic" when the box is empty.
// "" when the suite is not installed (`install_dir` empty): nothing to show.
String CreatedSkinPath(const String& install_dir, StringView name_text);

// Shows CreatedSkinPath selected in the file manager; nothing when it is "".
void RevealCreatedSkin(const String& install_dir, StringView name_text);
