#pragma once
// The entries of one folder, as the tool's folder walks need them.

#include <vector>

#include "rtl/ustring.h"

struct TFolderEntry {
  String name;
  bool is_folder = false;
};

// The entries of `folder` (ending in "\") whose names match `pattern`,
// without "." and "..", in name order; none when the folder cannot be read.
std::vector<TFolderEntry> FolderEntries(const String& folder, const String& pattern = u"*");
