#include "tool/skin_backup.h"

#include <windows.h>

#include <algorithm>

#include "rtl/exceptions.h"
#include "rtl/filenames.h"
#include "rtl/filesystem.h"
#include "rtl/numbers.h"
#include "rtl/syserror.h"
#include "rtl/textutils.h"
#include "rtl/wide_string.h"
#include "tool/folder_entries.h"
#include "tool/ini_text_file.h"
#include "tool/skin_name.h"

namespace {

constexpr std::u16string_view kRecordFile = u"backup.ini";
constexpr std::u16string_view kSection = u"Backup";
constexpr std::u16string_view kSharedPackage = u"public.dll";

// Record keys.
constexpr std::u16string_view kSequenceKey = u"Sequence";
constexpr std::u16string_view kTimeKey = u"Time";
constexpr std::u16string_view kNameKey = u"Name";
constexpr std::u16string_view kSkinPackageKey = u"SkinPackage";
constexpr std::u16string_view kSharedPackageKey = u"SharedPackage";
constexpr std::u16string_view kSelectionKey = u"Skin";
constexpr std::u16string_view kFirstKey = u"First";
// Written "0" before the packages are copied and "1" after: a record that
// stays "0" belongs to a backup that broke off, to be cleaned up.
constexpr std::u16string_view kCompleteKey = u"Complete";

String Record(const String& folder) { return folder + String(kRecordFile); }

String SkinPackageName(const String& name) { return name + u".dll"; }

bool HasKey(const TIniTextFile& file, StringView key) {
  const std::vector<String> keys = file.Keys(kSection);
  return std::any_of(keys.begin(), keys.end(), [key](const String& k) { return SameText(k, key); });
}

// The record of `folder` when it holds up: written by an install, for the
// files an install replaces. `complete` tells whether the backup finished.
bool ReadRecord(const String& folder, TSkinBackup& backup, bool& complete) {
  if (IsLinkOrUnknown(folder)) return false;
  try {
    const TIniTextFile record(ReadFileBytes(Record(folder)));
    int32_t sequence = 0;
    if (!TryStrToInt(record.ReadString(kSection, kSequenceKey, u""), sequence) || sequence <= 0) return false;
    backup.folder = folder;
    backup.sequence = uint32_t(sequence);
    backup.time = record.ReadString(kSection, kTimeKey, u"");
    backup.name = record.ReadString(kSection, kNameKey, u"");
    if (!IsUsableSkinName(backup.name)) return false;
    if (record.ReadString(kSection, kSkinPackageKey, u"0") == u"1") backup.files.push_back(SkinPackageName(backup.name));
    if (record.ReadString(kSection, kSharedPackageKey, u"0") == u"1") backup.files.push_back(String(kSharedPackage));
    backup.had_selection = HasKey(record, kSelectionKey);
    backup.selection = record.ReadString(kSection, kSelectionKey, u"");
    // A selection that is no skin name would lead Main.ini outside the skin folder.
    if (!backup.selection.empty() && !IsUsableSkinName(backup.selection)) return false;
    backup.first = record.ReadString(kSection, kFirstKey, u"0") == u"1";
    complete = record.ReadString(kSection, kCompleteKey, u"0") == u"1";
    return true;
  } catch (const Exception&) {
    return false;
  }
}

void WriteRecord(const TSkinBackup& backup, bool complete) {
  TIniTextFile record(TBytes{});
  record.WriteString(kSection, kSequenceKey, UIntToStr(backup.sequence));
  record.WriteString(kSection, kTimeKey, backup.time);
  record.WriteString(kSection, kNameKey, backup.name);
  const auto holds = [&backup](const String& file) {
    return std::find(backup.files.begin(), backup.files.end(), file) != backup.files.end();
  };
  record.WriteString(kSection, kSkinPackageKey, holds(SkinPackageName(backup.name)) ? u"1" : u"0");
  record.WriteString(kSection, kSharedPackageKey, holds(String(kSharedPackage)) ? u"1" : u"0");
  if (backup.had_selection) record.WriteString(kSection, kSelectionKey, backup.selection);
  record.WriteString(kSection, kFirstKey, backup.first ? u"1" : u"0");
  record.WriteString(kSection, kCompleteKey, complete ? u"1" : u"0");
  WriteFileBytes(Record(backup.folder), record.Bytes());
}

// Deletes the files the record lists and the record, then the folder when
// nothing else is left in it. Never through a link: only a plain folder's
// own plain files go.
void RemoveBackup(const TSkinBackup& backup) {
  if (IsLinkOrUnknown(backup.folder)) return;
  for (const String& name : backup.files) {
    if (!IsLinkOrUnknown(backup.folder + name)) DeleteFileW(WideCStr(backup.folder + name));
  }
  DeleteFileW(WideCStr(Record(backup.folder)));
  RemoveDirectoryW(WideCStr(ExcludeTrailingPathDelimiter(backup.folder)));
}

struct TBackupFolders {
  std::vector<TSkinBackup> complete;
  std::vector<TSkinBackup> broken;  // records of backups that broke off
  std::vector<String> unrecorded;   // plain folders without a record that holds up
  uint32_t last_sequence = 0;
};

TBackupFolders ReadBackupFolders(const String& tool_dir) {
  TBackupFolders found;
  const String root = SkinBackupRoot(tool_dir);
  if (IsLinkOrUnknown(root)) return found;
  for (const TFolderEntry& entry : FolderEntries(root)) {
    if (!entry.is_folder || entry.is_link) continue;
    TSkinBackup backup;
    bool complete = false;
    if (!ReadRecord(root + entry.name + u"\\", backup, complete)) {
      found.unrecorded.push_back(root + entry.name);
      continue;
    }
    found.last_sequence = std::max(found.last_sequence, backup.sequence);
    (complete ? found.complete : found.broken).push_back(std::move(backup));
  }
  std::sort(found.complete.begin(), found.complete.end(),
            [](const TSkinBackup& a, const TSkinBackup& b) { return a.sequence < b.sequence; });
  return found;
}

// A new folder for backup `sequence` (or a later one, when a folder of that
// name is in the way); `sequence` receives the one used.
String CreateBackupFolder(const String& root, uint32_t& sequence) {
  for (int32_t attempt = 0; attempt < 100; ++attempt, ++sequence) {
    const String folder = root + IntToStr(int32_t(sequence)) + u"\\";
    if (CreateDirectoryW(WideCStr(folder), nullptr)) return folder;
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw Exception(u"The folder for the backup in \"" + root + u"\" could not be created: " +
                  SysErrorMessage(GetLastError()) + u".");
}

void CopyOrRaise(const String& source, const String& target) {
  if (!CopyFileW(WideCStr(source), WideCStr(target), TRUE)) {
    throw Exception(u"\"" + source + u"\" could not be kept: " + SysErrorMessage(GetLastError()) + u".");
  }
}

// Whether a kept first backup already holds `file`.
bool FirstBackupHolds(const std::vector<TSkinBackup>& backups, const String& file) {
  return std::any_of(backups.begin(), backups.end(), [&file](const TSkinBackup& backup) {
    return backup.first && std::any_of(backup.files.begin(), backup.files.end(),
                                       [&file](const String& kept) { return SameText(kept, file); });
  });
}

// Removes what broke off and the oldest backups beyond the limit; first
// backups are never counted nor removed.
void PruneBackups(const String& tool_dir) {
  const TBackupFolders found = ReadBackupFolders(tool_dir);
  for (const TSkinBackup& broken : found.broken) RemoveBackup(broken);
  // A backup that broke off before its record leaves an empty folder; a
  // folder with anything in it is not the tool's and stays.
  for (const String& folder : found.unrecorded) RemoveDirectoryW(WideCStr(folder));
  std::vector<const TSkinBackup*> removable;
  for (const TSkinBackup& backup : found.complete) {
    if (!backup.first) removable.push_back(&backup);
  }
  for (size_t i = 0; i + kMaxSkinBackups < removable.size(); ++i) RemoveBackup(*removable[i]);
}

}  // namespace

String SkinBackupRoot(const String& tool_dir) { return tool_dir + u"NewSkin\\backup\\"; }

std::vector<TSkinBackup> SkinBackups(const String& tool_dir) { return ReadBackupFolders(tool_dir).complete; }

bool KeepSkinBackup(const TSkinInstallRequest& request, String& problem) {
  const String skin_dir = request.install_dir + u"Skin\\";
  TSkinBackup backup;
  backup.name = request.name;
  for (const String& file : {SkinPackageName(request.name), String(kSharedPackage)}) {
    if (FileExists(skin_dir + file)) backup.files.push_back(file);
  }
  const String settings = request.data_dir + u"Main.ini";
  if (backup.files.empty() && !FileExists(settings)) return true;

  bool written = false;
  try {
    if (FileExists(settings)) {
      const TIniTextFile main(ReadFileBytes(settings));
      for (const String& key : main.Keys(u"Main")) {
        if (SameText(key, kSelectionKey)) backup.had_selection = true;
      }
      backup.selection = main.ReadString(u"Main", kSelectionKey, u"");
    }
    const String root = SkinBackupRoot(request.tool_dir);
    ForceDirectories(root);
    if (IsLinkOrUnknown(root)) throw Exception(u"\"" + root + u"\" is a link to another folder.");
    const TBackupFolders found = ReadBackupFolders(request.tool_dir);
    backup.sequence = found.last_sequence + 1;
    backup.folder = CreateBackupFolder(root, backup.sequence);
    backup.time = LocalTimeStamp(u':');
    backup.first = std::any_of(backup.files.begin(), backup.files.end(),
                               [&found](const String& file) { return !FirstBackupHolds(found.complete, file); });
    WriteRecord(backup, false);
    written = true;
    for (const String& file : backup.files) CopyOrRaise(skin_dir + file, backup.folder + file);
    WriteRecord(backup, true);
    if (request.log) request.log(u"Kept the replaced skin files in \"" + backup.folder + u"\"");
  } catch (const Exception& error) {
    if (written) {
      RemoveBackup(backup);
    } else if (!backup.folder.empty()) {
      RemoveDirectoryW(WideCStr(ExcludeTrailingPathDelimiter(backup.folder)));
    }
    problem = u"No backup of the skin files it would replace could be kept: " + error.Message();
    if (request.log) request.log(problem);
    return false;
  }
  PruneBackups(request.tool_dir);
  return true;
}

TSuiteChangeResult RestoreSkinBackup(const TSkinInstallRequest& request, const TSkinBackup& backup) {
  if (request.log) request.log(u"Restoring the skin files kept in \"" + backup.folder + u"\"");
  TSuiteChangeResult result = ChangeWithSuiteStopped(
      request, [&](uint64_t deadline, std::vector<String>& problems, String& reason) {
        for (const String& file : backup.files) {
          if (IsLinkOrUnknown(backup.folder + file)) {
            reason = u"The backup in \"" + backup.folder + u"\" lacks \"" + file + u"\".";
            return false;
          }
        }
        const String skin_dir = request.install_dir + u"Skin\\";
        bool all_copied = true;
        for (const String& file : backup.files) {
          all_copied = InstallFile(request, backup.folder + file, skin_dir + file, deadline, problems) && all_copied;
        }
        // The old selection only with the packages it needs; with no Skin=
        // before, an empty one leaves the choice to the suite again.
        if (all_copied) SelectSkin(request, backup.selection, problems);
        return true;
      });
  if (result.refusal == TSuiteChangeRefusal::None && result.problems.empty()) RemoveBackup(backup);
  return result;
}
