#include "tool/skin_preflight.h"

#include <windows.h>

#include "engine/support/safe_file_io.h"
#include "rtl/exceptions.h"
#include "rtl/syserror.h"
#include "rtl/filesystem.h"
#include "rtl/textutils.h"
#include "rtl/wide_string.h"
#include "tool/folder_entries.h"
#include "tool/ini_text_file.h"
#include "tool/skin_name.h"

namespace {

// Picture folders nested deeper than this are not looked into.
constexpr int kMaxFolderDepth = 16;

// What the resource compiler leaves out of a folder: hidden entries, links,
// junctions and shortcuts.
bool CompilerSkips(const TFolderEntry& entry) {
  return entry.is_hidden || entry.is_link || (!entry.is_folder && EndsText(u".lnk", entry.name));
}

// Every file below `folder` that the compiler packs, named by its path
// below the top folder with "/" between the parts, in name order.
void CollectPictures(const String& folder, const String& prefix, int depth, std::vector<String>& names) {
  for (const TFolderEntry& entry : FolderEntries(folder)) {
    if (CompilerSkips(entry)) continue;
    if (!entry.is_folder) {
      names.push_back(prefix + entry.name);
    } else if (depth < kMaxFolderDepth) {
      CollectPictures(folder + entry.name + u"\\", prefix + entry.name + u"/", depth + 1, names);
    }
  }
}

}  // namespace

String OriginalSkinPackage(const String& install_dir, const String& data_dir) {
  String skin;
  try {
    const String settings = data_dir + u"Main.ini";
    if (FileExists(settings)) skin = Trim(TIniTextFile(ReadFileBytes(settings)).ReadString(u"Main", u"Skin", u""));
  } catch (const Exception&) {
    skin.clear();
  }
  // A value that is no skin name would lead outside the skin folder.
  if (skin.empty() || !IsUsableSkinName(skin)) skin = u"classic";
  return install_dir + u"Skin\\" + skin + u".dll";
}

size_t TPreflightResult::ProblemCount() const {
  size_t count = 0;
  for (const TPictureRow& row : rows) count += IsPictureProblem(row.verdict);
  return count;
}

TPreflightResult CheckSkinPictures(const String& images_dir, const String& install_dir, const String& data_dir,
                                   const std::function<void()>& keep_painted) {
  TPreflightResult result;
  result.original_package = OriginalSkinPackage(install_dir, data_dir);
  result.images_dir = images_dir;
  TBytes& package = result.package;
  const int32_t error = ReadWholeFile(result.original_package, package);
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return result;
  result.package_found = true;
  if (error != 0) {
    result.package_error = SysErrorMessage(uint32_t(error));
    return result;
  }
  std::vector<String> names;
  CollectPictures(images_dir, String(), 0, names);
  result.pictures_checked = names.size();
  const TPictureReader read = [&](const String& name, std::string& bytes) {
    if (keep_painted) keep_painted();
    TBytes content;
    if (ReadWholeFile(images_dir + StringReplace(name, u"/", u"\\", TReplaceFlag::ReplaceAll), content) != 0) {
      return false;
    }
    bytes.assign(content.begin(), content.end());
    return true;
  };
  std::string check_error;
  if (!CheckPicturesAgainstPackage(names, read, package.data(), package.size(), result.rows, check_error)) {
    result.package_error = Utf8ToString(check_error);
    package.clear();
  }
  return result;
}
