#pragma once
// The check run before the first compiler run of "Make": the pictures of
// classic\images against the skin the suite has installed for the skin
// selected in its settings (classic when none is selected).

#include <vector>

#include "rtl/ustring.h"
#include "tool/picture_check.h"

struct TPreflightResult {
  String original_package;  // the package compared with
  bool package_found = false;
  String package_error;     // why the package could not be read, or ""
  size_t pictures_checked = 0;
  std::vector<TPictureProblem> problems;
};

// <install dir>Skin\<selected skin>.dll, the selected skin read from
// <data dir>Main.ini; Skin\classic.dll when no skin is selected.
String OriginalSkinPackage(const String& install_dir, const String& data_dir);

// Compares every file below `images_dir` (ending in "\") with the package.
// A package that is missing or cannot be read leaves `problems` empty.
TPreflightResult CheckSkinPictures(const String& images_dir, const String& install_dir, const String& data_dir);
