#include "tool/tool_folder.h"

#include <windows.h>

#include "rtl/filenames.h"
#include "rtl/wide_string.h"

String ToolFolder() {
  String path(MAX_PATH, u'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, WideBuffer(path), DWORD(path.size()));
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return ExtractFilePath(path);
}
