/*
 * Compares edited pictures with the originals in a resource package, one row per picture.
 * CheckPicturesAgainstPackage indexes the package's files below "/<root>/images/" by upper-cased
 * name. For each edited name it looks up the original, reads both sides as bytes, and sets a
 * verdict from byte equality and PNG sizes. Originals that no name looked up become Missing rows.
 * PngSize parses the PNG and, within kMaxCheckedPixels, decodes its pixels with an identity gamma
 * table. VerdictText, DescribePictureRow and PictureRowOrder turn the rows into text and into a
 * problems-first order.
 */
#include "tool/picture_check.h"

#include <map>
#include <new>

#include "engine/image/png/png_io.h"
#include "rtl/exceptions.h"
#include "rtl/numbers.h"
#include "rtl/streams.h"
#include "rtl/textutils.h"

namespace {

// Decoding for the size only: the palette's colours do not matter.
struct TIdentityGamma {
  uint8_t table[256];
  TIdentityGamma() {
    // Entry i holds i, so decoding leaves every sample value as it is.
    for (int i = 0; i < 256; ++i) table[i] = uint8_t(i);
  }
};

// The name under which a picture is looked up: case folded, since the
// suite's packages come from a Windows folder.
String LookupKey(StringView name) { return AnsiUpperCase(name); }

// Below "/<root>/images/": the rest of the path, or nothing.
bool PathBelowImages(StringView path, String& rest) {
  // Needs a leading "/" and a second "/" that ends the root. For example, "/classic/images/a.png"
  // gives root_end 8, below "images/a.png" and rest "a.png".
  if (path.empty() || path[0] != u'/') return false;
  const size_t root_end = path.find(u'/', 1);
  if (root_end == StringView::npos) return false;
  constexpr StringView kImages = u"images/";
  const StringView below = path.substr(root_end + 1);
  // The "<=" rejects "images/" with nothing after it, so the folder itself gets no entry. The
  // prefix match ignores case.
  if (below.size() <= kImages.size() || !SameText(below.substr(0, kImages.size()), kImages)) return false;
  rest = String(below.substr(kImages.size()));
  return true;
}

String SizeText(int32_t width, int32_t height) { return IntToStr(width) + u" \u00D7 " + IntToStr(height); }

// The size of the PNG in `bytes`, its pixels decoded when `decode` and the
// picture is not above kMaxCheckedPixels.
bool PngSize(const std::string& bytes, bool decode, int32_t& width, int32_t& height) {
  static const TIdentityGamma gamma;
  try {
    TResourceStream stream(bytes.data(), int64_t(bytes.size()));
    TPNGList list = ReadPng(stream);
    const TChunkIHDR* header = list.Header();
    if (!header) return false;
    // Width times height is computed in 64 bits so that two large dimensions cannot overflow.
    // Pictures above the limit keep only their header size.
    if (decode && uint64_t(header->Width) * header->Height <= kMaxCheckedPixels) {
      DecodePngPixels(list, false, gamma.table);
    }
    width = header->Width;
    height = header->Height;
    return true;
  } catch (const Exception&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

bool DecodedPngSize(const std::string& bytes, int32_t& width, int32_t& height) {
  return PngSize(bytes, true, width, height);
}

bool CheckPicturesAgainstPackage(const std::vector<String>& names, const TPictureReader& read, const uint8_t* package,
                                 size_t size, std::vector<TPictureRow>& rows, std::string& error) {
  // Cleared first, so a package that cannot be read leaves no rows.
  rows.clear();
  std::vector<rcc::PackagedFile> files;
  if (!rcc::ReadResourcePackage(package, size, files, error)) return false;
  struct Original {
    const rcc::PackagedFile* file;
    String name;
    bool replaced = false;
  };
  std::vector<Original> originals;
  std::map<String, size_t> by_key;
  for (const rcc::PackagedFile& file : files) {
    String rest;
    // emplace keeps the first of two paths that fold to the same key; the later one gets neither
    // an index entry nor a row.
    if (PathBelowImages(file.path, rest) && by_key.emplace(LookupKey(rest), originals.size()).second) {
      originals.push_back({&file, rest});
    }
  }

  // Reused for each picture, so each picture's bytes replace the previous picture's.
  std::string bytes;
  std::string original_bytes;
  for (const String& name : names) {
    TPictureRow& row = rows.emplace_back();
    row.name = name;
    row.has_edited = true;
    const auto found = by_key.find(LookupKey(name));
    // A name with no original is never read.
    if (found == by_key.end()) {
      row.verdict = TPictureVerdict::UnknownName;
      continue;
    }
    Original& original = originals[found->second];
    // Marked even when the verdict turns out NotPng, so the Missing pass below skips this
    // original.
    original.replaced = true;
    row.has_original = true;
    row.original = *original.file;
    std::string unreadable;
    // An original that cannot be read is not reported; its reason is discarded, and only the
    // edited side decides.
    const bool original_read = rcc::ReadPackagedFile(package, size, *original.file, original_bytes, unreadable);
    if (!read(name, bytes)) {
      row.verdict = TPictureVerdict::NotPng;
      // The edited picture cannot be read, but the row still gets the original's size when it
      // decodes.
      if (original_read) DecodedPngSize(original_bytes, row.original_width, row.original_height);
      continue;
    }
    if (original_read && bytes == original_bytes) {
      // The same file: its verdict needs no decoding, only its size for the row.
      row.verdict = TPictureVerdict::Unchanged;
      if (PngSize(bytes, false, row.width, row.height)) {
        row.original_width = row.width;
        row.original_height = row.height;
      }
      continue;
    }
    // For example, an edited 32 × 32 picture against an original of 32 × 24 gives SizeDiffers.
    // When the original does not decode, an edited picture that does decode is Changed.
    const bool original_decoded =
        original_read && DecodedPngSize(original_bytes, row.original_width, row.original_height);
    if (!DecodedPngSize(bytes, row.width, row.height)) {
      row.verdict = TPictureVerdict::NotPng;
    } else if (original_decoded && (row.width != row.original_width || row.height != row.original_height)) {
      row.verdict = TPictureVerdict::SizeDiffers;
    } else {
      row.verdict = TPictureVerdict::Changed;
    }
  }
  // by_key is in name order.
  for (const auto& [key, index] : by_key) {
    if (originals[index].replaced) continue;
    TPictureRow& row = rows.emplace_back();
    row.verdict = TPictureVerdict::Missing;
    row.name = originals[index].name;
    row.has_original = true;
    row.original = *originals[index].file;
    std::string unreadable;
    if (rcc::ReadPackagedFile(package, size, row.original, original_bytes, unreadable)) {
      DecodedPngSize(original_bytes, row.original_width, row.original_height);
    }
  }
  return true;
}

String VerdictText(TPictureVerdict verdict) {
  switch (verdict) {
    case TPictureVerdict::Unchanged: return u"unchanged";
    case TPictureVerdict::Changed: return u"changed";
    case TPictureVerdict::SizeDiffers: return u"size differs";
    case TPictureVerdict::NotPng: return u"not a PNG";
    case TPictureVerdict::UnknownName: return u"unknown name";
    case TPictureVerdict::Missing: return u"missing from the edited folder";
  }
  // Reached only for a value outside the enum's members.
  return String();
}

String DescribePictureRow(const TPictureRow& row) {
  switch (row.verdict) {
    case TPictureVerdict::Unchanged:
      return row.name + u": the same as the original.";
    case TPictureVerdict::Changed:
      return row.name + u": changed, of the original's size.";
    case TPictureVerdict::UnknownName:
      return row.name + u": the original skin has no picture of this name.";
    case TPictureVerdict::NotPng:
      return row.name + u": not a PNG picture, or it cannot be read.";
    case TPictureVerdict::Missing:
      return row.name + u": the original skin has this picture, the edited pictures do not.";
    case TPictureVerdict::SizeDiffers:
      return row.name + u": " + SizeText(row.width, row.height) + u" pixels, the original has " +
             SizeText(row.original_width, row.original_height) + u".";
  }
  return row.name;
}

// For verdicts [Changed, Missing, Unchanged, SizeDiffers] this gives [1, 3, 0, 2], and [1, 3] with
// problems_only.
std::vector<size_t> PictureRowOrder(const std::vector<TPictureRow>& rows, bool problems_only) {
  std::vector<size_t> order;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (IsPictureProblem(rows[i].verdict)) order.push_back(i);
  }
  if (problems_only) return order;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!IsPictureProblem(rows[i].verdict)) order.push_back(i);
  }
  return order;
}
