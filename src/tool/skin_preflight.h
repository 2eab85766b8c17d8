#pragma once
// The check run before the first compiler run of "Make": the pictures of
// classic\images against the skin the suite has installed for the skin
// selected in its settings (classic when none is selected).

#include <functional>
#include <vector>

#include "rtl/encoding.h"
#include "rtl/ustring.h"
#include "tool/picture_check.h"

struct TPreflightResult {
  String original_package;  // the package compared with
  bool package_found = false;
  String package_error;     // why the package could not be read or understood, or ""
  String images_dir;  // the edited pictures' folder, ending in "\"
  size_t pictures_checked = 0;
  std::vector<TPictureRow> rows;  // one per picture (see CheckPicturesAgainstPackage)
  TBytes package;                 // the original package's bytes, for the originals' thumbnails

  // The package was read and compared.
  bool Compared() const { return package_found && package_error.empty(); }
  size_t ProblemCount() const;
};

// <install dir>Skin\<selected skin>.dll, the selected skin read from
// <data dir>Main.ini; Skin\classic.dll when no skin is selected.
String OriginalSkinPackage(const String& install_dir, const String& data_dir);

// Compares every file below `images_dir` (ending in "\") that the resource
// compiler would pack (not hidden, no link, junction or shortcut) with the
// package. A package that is missing or cannot be read leaves `rows` empty. `keep_painted`, when given, is called between pictures.
TPreflightResult CheckSkinPictures(const String& images_dir, const String& install_dir, const String& data_dir,
                                   const std::function<void()>& keep_painted = nullptr);
