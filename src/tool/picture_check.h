#pragma once
// The check of a skin's edited pictures against the skin they replace: each
// new picture must have an original of the same name (case ignored), be a
// readable PNG, and have the original's width and height, or the suite may
// draw it wrongly. Portable: works on bytes; the caller reads the folder
// and the installed package.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rtl/ustring.h"

// Reads the edited picture `name` (its path below the picture folder, "/"
// between parts: "buttons/ok.png") into `bytes`; false when it cannot.
using TPictureReader = std::function<bool(const String& name, std::string& bytes)>;

struct TPictureProblem {
  enum class TKind : uint8_t { UnknownName, NotPng, SizeDiffers, Missing };
  TKind kind = TKind::UnknownName;
  String name;
  int32_t width = 0, height = 0;                    // of the new picture (SizeDiffers)
  int32_t original_width = 0, original_height = 0;  // of the original (SizeDiffers)
};

// The width and height of a PNG held in `bytes` once its pixels have been
// decoded; false when the bytes are not a PNG or do not decode.
bool DecodedPngSize(const std::string& bytes, int32_t& width, int32_t& height);

// Compares the edited pictures `names` with the files of the package in
// `package` that lie in its "images" folder below the package's root
// ("/<root>/images/..."), in the order of `names`, then lists the originals
// that no edited picture replaces (Missing), in name order. A
// picture is read through `read` only when it has an original, one at a
// time. An original that cannot be read or decoded is no ground for
// complaint: only its name is checked then. False, with the reason in
// `error`, when the package itself cannot be read.
bool CheckPicturesAgainstPackage(const std::vector<String>& names, const TPictureReader& read, const uint8_t* package,
                                 size_t size, std::vector<TPictureProblem>& problems, std::string& error);

// A problem in words, for the user and the build log.
String DescribePictureProblem(const TPictureProblem& problem);
