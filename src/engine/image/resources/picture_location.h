#pragma once
// Where a named picture is looked for: the key under which the resource
// provider knows it, and the file beside the executable that may hold it.
// Portable.

#include "rtl/ustring.h"

struct TPictureLocation {
  String Key;       // ":/root/name", or the name itself
  String FilePath;  // below the executable's folder
  // False when the name would lead out of the executable's folder (a ".."
  // part, a drive, a UNC or rooted path, a stream name): such a name stands
  // for no picture at all.
  bool Safe = false;
};

// With an empty `resource_root`, or a name starting with ":", the key is the
// name and the file is the name below `exe_folder` without its leading ":"
// and separator; otherwise the key is ":/<root>/<name>" and the file
// <exe_folder><root>\<name>. "/" becomes "\" in file paths.
TPictureLocation LocatePicture(StringView name, StringView resource_root, StringView exe_folder);
