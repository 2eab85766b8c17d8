#pragma once
// The head of a picture stored in a form's "Data" property: the graphic's
// class name (a length byte, then that many bytes of UTF-8), followed by
// the graphic's own data. Portable.

#include <cstdint>

#include "rtl/streams.h"
#include "rtl/ustring.h"

struct TPictureDataHeader {
  String ClassName;
  // The data after the name starts with the PNG signature: whatever the
  // name says, a PNG picture can read it.
  bool PngFollows = false;
};

// Reads the class name from the stream's position (EReadError when the
// stream ends inside it) and looks at the next bytes without consuming
// them; fewer bytes than a signature simply are no PNG.
TPictureDataHeader ReadPictureDataHeader(TStream& stream);

// Writes the class name as the reader expects it; names longer than 255
// bytes are cut (class names are short identifiers).
void WritePictureDataHeader(TStream& stream, StringView class_name);
