#pragma once
// The entries of one folder, as the tool's folder walks need them.

#include <vector>

#include "rtl/ustring.h"

struct TFolderEntry {
  String name;
  bool is_folder = false;
  bool is_link = false;    // a reparse point: a symbolic link, junction or mount point
  bool is_hidden = false;  // with the hidden attribute
};

// The entries of `folder` (ending in "\") whose names match `pattern`,
// without "." and "..", in name order; none when the folder cannot be read.
std::vector<TFolderEntry> FolderEntries(const String& folder, const String& pattern = u"*");

// True when `path` names a reparse point (or cannot be looked at): what
// lies behind it is not the tool's to change.
bool IsLinkOrUnknown(const String& path);
