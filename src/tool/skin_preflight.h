#pragma once
// The check run before the first compiler run of "Make": the pictures of
// classic\images against the skin the suite has installed for the skin
// selected in its settings (classic when none is selected).

#include <functional>
#include <vector>

#include "rtl/ustring.h"
#include "tool/picture_check.h"

struct TPreflightResult {
  String original_package;  // the package compared with
  bool package_found = false;
  String package_error;     // why the package could not be read or understood, or ""
  size_t pictures_checked = 0;
  std::vector<TPictureProblem> problems;
};

// <install dir>Skin\<selected skin>.dll, the selected skin read from
// <data dir>Main.ini; Skin\classic.dll when no skin is selected.
String OriginalSkinPackage(const String& install_dir, const String& data_dir);

// Compares every file below `images_dir` (ending in "\") that the resource
// compiler would pack (not hidden, no link, junction or shortcut) with the
// package. A package that is missing or cannot be read leaves `problems`
// empty. `keep_painted`, when given, is called between pictures.
TPreflightResult CheckSkinPictures(const String& images_dir, const String& install_dir, const String& data_dir,
                                   const std::function<void()>& keep_painted = nullptr);
