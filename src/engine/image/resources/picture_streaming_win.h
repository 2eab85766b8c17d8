#pragma once
// How pictures stream in forms and load files with the engine: the
// framework's TPicture.DefineProperties and TPicture.LoadFromFile slots get
// the engine's versions. A picture holding an RDG picture is stored as the
// descriptor's "Text"; any other as the binary "Data" (the graphic's class
// name, then its data), in which PNG data is recognised by its signature
// whatever class name it carries.

// False when the slots were already replaced.
bool InstallPictureStreaming();
void RemovePictureStreaming();
