#include "tool/skin_preflight.h"

#include <windows.h>

#include "rtl/exceptions.h"
#include "rtl/filesystem.h"
#include "rtl/textutils.h"
#include "rtl/wide_string.h"
#include "tool/folder_entries.h"
#include "tool/ini_text_file.h"
#include "tool/skin_name.h"

namespace {

// Picture folders nested deeper than this are not looked into.
constexpr int kMaxFolderDepth = 16;

std::string FileContent(const String& file_name, bool& read) {
  read = false;
  try {
    const TBytes bytes = ReadFileBytes(file_name);
    read = true;
    return std::string(bytes.begin(), bytes.end());
  } catch (const Exception&) {
    return std::string();
  }
}

// Every file below `folder`, named by its path below the top folder with
// "/" between the parts, in name order.
void CollectPictures(const String& folder, const String& prefix, int depth, std::vector<TPictureFile>& pictures) {
  for (const auto& [name, is_folder] : FolderEntries(folder)) {
    if (is_folder) {
      if (depth < kMaxFolderDepth) CollectPictures(folder + name + u"\\", prefix + name + u"/", depth + 1, pictures);
      continue;
    }
    TPictureFile picture;
    picture.name = prefix + name;
    picture.bytes = FileContent(folder + name, picture.read);
    pictures.push_back(std::move(picture));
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

TPreflightResult CheckSkinPictures(const String& images_dir, const String& install_dir, const String& data_dir) {
  TPreflightResult result;
  result.original_package = OriginalSkinPackage(install_dir, data_dir);
  bool read = false;
  const std::string package = FileContent(result.original_package, read);
  if (!read) return result;
  result.package_found = true;
  std::vector<TPictureFile> pictures;
  CollectPictures(images_dir, String(), 0, pictures);
  result.pictures_checked = pictures.size();
  std::string error;
  if (!CheckPicturesAgainstPackage(pictures, reinterpret_cast<const uint8_t*>(package.data()), package.size(),
                                   result.problems, error)) {
    result.package_error = Utf8ToString(error);
  }
  return result;
}
