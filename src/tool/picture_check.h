#pragma once
// The check of a skin's edited pictures against the skin they replace: each
// new picture must have an original of the same name (case ignored), be a
// readable PNG, and have the original's width and height, or the suite may
// draw it wrongly. Every picture gets a row with its verdict, so that the
// author also sees what they changed. Portable: works on bytes; the caller
// reads the folder and the installed package.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "package_reader.h"
#include "rtl/ustring.h"

// Reads the edited picture `name` (its path below the picture folder, "/"
// between parts: "buttons/ok.png") into `bytes`; false when it cannot.
using TPictureReader = std::function<bool(const String& name, std::string& bytes)>;

// The verdicts from harmless to problems; every verdict from SizeDiffers on
// is a problem.
enum class TPictureVerdict : uint8_t { Unchanged, Changed, SizeDiffers, NotPng, UnknownName, Missing };

inline bool IsPictureProblem(TPictureVerdict verdict) { return verdict >= TPictureVerdict::SizeDiffers; }

struct TPictureRow {
  TPictureVerdict verdict = TPictureVerdict::UnknownName;
  String name;              // below the picture folder, "/" between parts
  bool has_edited = false;  // a file of the edited folder (all verdicts but Missing)
  bool has_original = false;
  rcc::PackagedFile original;  // the installed original, when it has one
  // 0 x 0 where the size is not known (no file, or not a PNG).
  int32_t width = 0, height = 0;                    // of the edited picture
  int32_t original_width = 0, original_height = 0;  // of the original
};

// Pictures with more pixels than this are judged by the size in their
// header alone: decoding them only to check them could take gigabytes
// (a skin's pictures are far smaller).
inline constexpr uint64_t kMaxCheckedPixels = uint64_t(4096) * 4096;

// The width and height of a PNG held in `bytes` once its pixels have been
// decoded (for a picture above kMaxCheckedPixels, its header's); false when
// the bytes are not a PNG or do not decode.
bool DecodedPngSize(const std::string& bytes, int32_t& width, int32_t& height);

// Compares the edited pictures `names` with the files of the package in
// `package` that lie in its "images" folder below the package's root
// ("/<root>/images/..."): one row per name, in the order of `names`, then
// one per original that no edited picture replaces (Missing), in name order.
// A picture is read through `read` only when it has an original, one at a
// time; a picture whose bytes are the original's is Unchanged without being
// decoded. An original that cannot be read or decoded is no ground for
// complaint: only its name is checked then. False, with the reason in
// `error`, when the package itself cannot be read.
bool CheckPicturesAgainstPackage(const std::vector<String>& names, const TPictureReader& read, const uint8_t* package,
                                 size_t size, std::vector<TPictureRow>& rows, std::string& error);

// A row's verdict in a few words ("size differs"), for the check's window.
String VerdictText(TPictureVerdict verdict);

// A row in a sentence, for the user and the build log.
String DescribePictureRow(const TPictureRow& row);

// The rows to show, as indexes into `rows`: those with problems first, each
// group in the rows' own order; with `problems_only`, the problems alone.
std::vector<size_t> PictureRowOrder(const std::vector<TPictureRow>& rows, bool problems_only);
