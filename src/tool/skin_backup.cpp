#include "tool/skin_backup.h"

#include <windows.h>

#include "rtl/exceptions.h"
#include "rtl/filenames.h"
#include "rtl/filesystem.h"
#include "rtl/streams.h"
#include "rtl/syserror.h"
#include "rtl/textutils.h"
#include "rtl/wide_string.h"
#include "tool/folder_entries.h"
#include "tool/ini_text_file.h"

namespace {

constexpr std::u16string_view kBackupFile = u"backup.ini";
constexpr std::u16string_view kSection = u"Backup";
constexpr std::u16string_view kSkinKey = u"Skin";

// The names of the entries of `folder` that are folders, or files matching
// `pattern`.
std::vector<String> EntryNames(const String& folder, const String& pattern, bool folders) {
  std::vector<String> names;
  for (const TFolderEntry& entry : FolderEntries(folder, pattern)) {
    if (entry.is_folder == folders) names.push_back(entry.name);
  }
  return names;
}

// Backup folders hold their own files only.
void RemoveBackupFolder(const String& folder) {
  for (const String& name : EntryNames(folder, u"*", false)) DeleteFileW(WideCStr(folder + name));
  RemoveDirectoryW(WideCStr(ExcludeTrailingPathDelimiter(folder)));
}

// A new folder named after the local time to the millisecond, so that the
// names sort in the order the backups were made.
String CreateBackupFolder(const String& root) {
  for (int32_t attempt = 0; attempt < 100; ++attempt) {
    const String folder = root + LocalTimeStamp(u'-', true) + u"\\";
    if (CreateDirectoryW(WideCStr(folder), nullptr)) return folder;
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    Sleep(1);
  }
  throw Exception(u"The folder for the backup in \"" + root + u"\" could not be created: " +
                  SysErrorMessage(GetLastError()) + u".");
}

void CopyOrRaise(const String& source, const String& target) {
  if (!CopyFileW(WideCStr(source), WideCStr(target), FALSE)) {
    throw Exception(u"\"" + source + u"\" could not be kept: " + SysErrorMessage(GetLastError()) + u".");
  }
}

}  // namespace

String SkinBackupRoot(const String& tool_dir) { return tool_dir + u"NewSkin\\backup\\"; }

std::vector<String> SkinBackupFolders(const String& tool_dir) {
  const String root = SkinBackupRoot(tool_dir);
  std::vector<String> folders;
  for (const String& name : EntryNames(root, u"*", true)) {
    if (FileExists(root + name + u"\\" + String(kBackupFile))) folders.push_back(root + name + u"\\");
  }
  return folders;
}

bool KeepSkinBackup(const TSkinInstallRequest& request, String& problem) {
  const String skin_dir = request.install_dir + u"Skin\\";
  std::vector<String> packages;
  for (const String& name : {request.name + u".dll", String(u"public.dll")}) {
    if (FileExists(skin_dir + name)) packages.push_back(name);
  }
  const String settings = request.data_dir + u"Main.ini";
  if (packages.empty() && !FileExists(settings)) return true;

  String folder;
  try {
    TIniTextFile record(TBytes{});
    if (FileExists(settings)) {
      const TIniTextFile main(ReadFileBytes(settings));
      for (const String& key : main.Keys(u"Main")) {
        if (SameText(key, kSkinKey)) record.WriteString(kSection, kSkinKey, main.ReadString(u"Main", kSkinKey, u""));
      }
    }
    const String root = SkinBackupRoot(request.tool_dir);
    ForceDirectories(root);
    folder = CreateBackupFolder(root);
    for (const String& name : packages) CopyOrRaise(skin_dir + name, folder + name);
    // Written last: a folder without it is no backup.
    const TBytes bytes = record.Bytes();
    TFileStream file(folder + String(kBackupFile), fmCreate);
    if (!bytes.empty()) file.WriteBuffer(bytes.data(), int32_t(bytes.size()));
    if (request.log) request.log(u"Kept the replaced skin files in \"" + folder + u"\"");
  } catch (const Exception& error) {
    if (!folder.empty()) RemoveBackupFolder(folder);
    problem = u"No backup of the replaced skin could be kept: " + error.Message();
    if (request.log) request.log(problem);
    return false;
  }
  std::vector<String> folders = SkinBackupFolders(request.tool_dir);
  for (size_t i = 0; i + kMaxSkinBackups < folders.size(); ++i) RemoveBackupFolder(folders[i]);
  return true;
}

std::vector<String> RestoreLatestSkinBackup(const TSkinInstallRequest& request) {
  const std::vector<String> folders = SkinBackupFolders(request.tool_dir);
  if (folders.empty()) return {u"There is no backup of an earlier skin to restore."};
  const String folder = folders.back();
  if (request.log) request.log(u"Restoring the skin files kept in \"" + folder + u"\"");
  std::vector<String> problems;
  try {
    const TIniTextFile record(ReadFileBytes(folder + String(kBackupFile)));
    const String skin = record.ReadString(kSection, kSkinKey, u"");
    problems = ChangeWithSuiteStopped(request, [&](uint64_t deadline, std::vector<String>& found) {
      const String skin_dir = request.install_dir + u"Skin\\";
      bool all_copied = true;
      for (const String& name : EntryNames(folder, u"*.dll", false)) {
        all_copied = InstallFile(folder + name, skin_dir + name, deadline, found, request.log) && all_copied;
      }
      // The old selection only with the packages it needs; with no Skin=
      // before, an empty one leaves the choice to the suite again.
      if (all_copied) SelectSkin(request, skin, found);
    });
  } catch (const Exception& error) {
    problems.push_back(u"The backup in \"" + folder + u"\" could not be read: " + error.Message());
  }
  if (problems.empty()) RemoveBackupFolder(folder);
  return problems;
}
