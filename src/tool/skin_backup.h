#pragma once
// Undo for installs. Before an install replaces the skin's package, the
// shared package and the suite's Skin= value, what was there is kept in
// NewSkin\backup\<sequence>\: the packages as they were, and backup.ini, the
// record of the backup (its sequence number, its time, the skin the install
// was for, the files kept, the old Skin= value). Backups are ordered by
// their sequence number, never by a clock. The first backup of each package
// is kept for good; of the others only the newest kMaxSkinBackups stay.
// Restoring puts the newest backup back the way an install puts a new skin
// in, and consumes it, so that each restore goes one install further back.
//
// The folder lies in the user's tool folder, where anyone may have put
// anything: a record is believed only for what an install itself writes
// (the two package names of the skin it names, a Skin= value that is a
// usable skin name), and only the files a record lists are ever deleted,
// never through a link or junction.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rtl/ustring.h"
#include "tool/skin_installer.h"

inline constexpr size_t kMaxSkinBackups = 5;

// One backup as its record describes it.
struct TSkinBackup {
  String folder;        // ending in "\"
  uint32_t sequence = 0;
  String time;          // local time the backup was made, "2026-12-13 14:05:09"
  String name;          // the skin the install was for
  std::vector<String> files;  // the packages kept: <name>.dll and/or public.dll
  bool had_selection = false;  // Main.ini had a Skin= value
  String selection;     // that value
  bool first = false;   // holds the first backup of one of its packages
};

// NewSkin\backup\ of the tool folder.
String SkinBackupRoot(const String& tool_dir);

// The backups whose records hold up, oldest (lowest sequence) first.
std::vector<TSkinBackup> SkinBackups(const String& tool_dir);

// Keeps what an install of `request.name` would replace; nothing when
// nothing would be replaced. Then removes the oldest backups beyond the
// limit (never a first one) and folders a broken backup left without a
// record. False, with the reason in `problem`, when the backup could not be
// made; nothing of it is left then. The suite must not be running.
bool KeepSkinBackup(const TSkinInstallRequest& request, String& problem);

// Puts `backup` back: the suite ended and waited for, the kept packages
// copied into its skin folder, the kept Skin= value written, the suite
// started. The backup is removed when everything went back.
TSuiteChangeResult RestoreSkinBackup(const TSkinInstallRequest& request, const TSkinBackup& backup);
