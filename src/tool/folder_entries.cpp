/*
 * Turns a FindFirstFileW/FindNextFileW search into a name-sorted list with folder, reparse-point
 * and hidden flags, and checks one path's attributes for a reparse point.
 */
#include "tool/folder_entries.h"

#include <windows.h>

#include <algorithm>

#include "rtl/filenames.h"
#include "rtl/wide_string.h"

std::vector<TFolderEntry> FolderEntries(const String& folder, const String& pattern) {
  std::vector<TFolderEntry> entries;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(WideCStr(folder + pattern), &found);
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    String name = FromWide(found.cFileName);
    // A continue in a do-while goes to the condition, so the next entry is still fetched.
    if (name == u"." || name == u"..") continue;
    const DWORD attributes = found.dwFileAttributes;
    entries.push_back({std::move(name), (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                       (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0,
                       (attributes & FILE_ATTRIBUTE_HIDDEN) != 0});
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(entries.begin(), entries.end(), [](const TFolderEntry& a, const TFolderEntry& b) { return a.name < b.name; });
  return entries;
}

bool IsLinkOrUnknown(const String& path) {
  // The trailing separator is dropped so the folder itself is looked at; INVALID_FILE_ATTRIBUTES
  // counts as unknown.
  const DWORD attributes = GetFileAttributesW(WideCStr(ExcludeTrailingPathDelimiter(path)));
  return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}
