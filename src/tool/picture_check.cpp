#include "tool/picture_check.h"

#include <map>
#include <new>

#include "engine/image/png/png_io.h"
#include "package_reader.h"
#include "rtl/exceptions.h"
#include "rtl/numbers.h"
#include "rtl/streams.h"
#include "rtl/textutils.h"

namespace {

// Decoding for the size only: the palette's colours do not matter.
struct TIdentityGamma {
  uint8_t table[256];
  TIdentityGamma() {
    for (int i = 0; i < 256; ++i) table[i] = uint8_t(i);
  }
};

// The name under which a picture is looked up: case folded, since the
// suite's packages come from a Windows folder.
String LookupKey(StringView name) { return AnsiUpperCase(name); }

// Below "/<root>/images/": the rest of the path, or nothing.
bool PathBelowImages(StringView path, String& rest) {
  if (path.empty() || path[0] != u'/') return false;
  const size_t root_end = path.find(u'/', 1);
  if (root_end == StringView::npos) return false;
  constexpr StringView kImages = u"images/";
  const StringView below = path.substr(root_end + 1);
  if (below.size() <= kImages.size() || !SameText(below.substr(0, kImages.size()), kImages)) return false;
  rest = String(below.substr(kImages.size()));
  return true;
}

String SizeText(int32_t width, int32_t height) { return IntToStr(width) + u" \u00D7 " + IntToStr(height); }

}  // namespace

bool DecodedPngSize(const std::string& bytes, int32_t& width, int32_t& height) {
  static const TIdentityGamma gamma;
  try {
    TResourceStream stream(bytes.data(), int64_t(bytes.size()));
    TPNGList list = ReadPng(stream);
    DecodePngPixels(list, false, gamma.table);
    const TChunkIHDR* header = list.Header();
    if (!header) return false;
    width = header->Width;
    height = header->Height;
    return true;
  } catch (const Exception&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool CheckPicturesAgainstPackage(const std::vector<String>& names, const TPictureReader& read, const uint8_t* package,
                                 size_t size, std::vector<TPictureProblem>& problems, std::string& error) {
  problems.clear();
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
    if (PathBelowImages(file.path, rest) && by_key.emplace(LookupKey(rest), originals.size()).second) {
      originals.push_back({&file, rest});
    }
  }

  std::string bytes;
  std::string original_bytes;
  for (const String& name : names) {
    TPictureProblem problem;
    problem.name = name;
    const auto found = by_key.find(LookupKey(name));
    if (found == by_key.end()) {
      problem.kind = TPictureProblem::TKind::UnknownName;
      problems.push_back(problem);
      continue;
    }
    Original& original = originals[found->second];
    original.replaced = true;
    if (!read(name, bytes) || !DecodedPngSize(bytes, problem.width, problem.height)) {
      problem.kind = TPictureProblem::TKind::NotPng;
      problems.push_back(problem);
      continue;
    }
    std::string unreadable;
    if (!rcc::ReadPackagedFile(package, size, *original.file, original_bytes, unreadable) ||
        !DecodedPngSize(original_bytes, problem.original_width, problem.original_height)) {
      continue;
    }
    if (problem.width != problem.original_width || problem.height != problem.original_height) {
      problem.kind = TPictureProblem::TKind::SizeDiffers;
      problems.push_back(problem);
    }
  }
  // by_key is in name order.
  for (const auto& [key, index] : by_key) {
    if (originals[index].replaced) continue;
    TPictureProblem problem;
    problem.kind = TPictureProblem::TKind::Missing;
    problem.name = originals[index].name;
    problems.push_back(problem);
  }
  return true;
}

String DescribePictureProblem(const TPictureProblem& problem) {
  switch (problem.kind) {
    case TPictureProblem::TKind::UnknownName:
      return problem.name + u": the original skin has no picture of this name.";
    case TPictureProblem::TKind::NotPng:
      return problem.name + u": not a PNG picture, or it cannot be read.";
    case TPictureProblem::TKind::Missing:
      return problem.name + u": the original skin has this picture, the edited pictures do not.";
    case TPictureProblem::TKind::SizeDiffers:
      return problem.name + u": " + SizeText(problem.width, problem.height) + u" pixels, the original has " +
             SizeText(problem.original_width, problem.original_height) + u".";
  }
  return problem.name;
}
