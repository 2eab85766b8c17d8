#pragma once
// Undo for installs. Before an install replaces the skin's package, the
// shared package and the suite's Skin= value, what was there is kept in
// NewSkin\backup\<date-time>\ (the packages as they were, and backup.ini
// with the old Skin= value); at most kMaxSkinBackups are kept. Restoring
// puts the newest backup back the way an install puts a new skin in, and
// consumes it, so that each restore goes one install further back.

#include <cstddef>
#include <vector>

#include "rtl/ustring.h"
#include "tool/skin_installer.h"

inline constexpr size_t kMaxSkinBackups = 5;

// NewSkin\backup\ of the tool folder.
String SkinBackupRoot(const String& tool_dir);

// The backup folders (each ending in "\"), oldest first.
std::vector<String> SkinBackupFolders(const String& tool_dir);

// Keeps what an install of `request.name` would replace; nothing when
// nothing would be replaced. Removes the oldest backups beyond the limit.
// False, with the reason in `problem`, when the backup could not be made.
// The suite must not be running.
bool KeepSkinBackup(const TSkinInstallRequest& request, String& problem);

// Puts the newest backup back: the suite ended and waited for, the kept
// packages copied into its skin folder, the kept Skin= value written, the
// suite started. The backup is removed when everything went back. Returns
// what went wrong; a line saying so when there is no backup.
std::vector<String> RestoreLatestSkinBackup(const TSkinInstallRequest& request);
