/*
 * Holds the single application identity and derives the title and the executable's path from it
 * and the platform.
 */
#include "vcl/application_identity.h"

#include "rtl/filenames.h"
#include "rtl/wide_string.h"

namespace {

constinit TApplicationIdentity* g_identity = nullptr;

}  // namespace

TApplicationIdentity& ApplicationIdentity() {
  // Built on first use, never freed: it outlives every form and dialog.
  if (!g_identity) g_identity = new TApplicationIdentity();
  return *g_identity;
}

String ApplicationTitle() {
  const String& title = ApplicationIdentity().title;
  if (!title.empty()) return title;
  // With no title set, a program at C:\Apps\Tool.exe is titled Tool.
  return ChangeFileExt(ExtractFileName(ExecutableFileName()), u"");
}

String ExecutableFileName() {
  String path(MAX_PATH, u'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, WideBuffer(path), DWORD(path.size()));
    // A result equal to the buffer size means the path was cut, so the buffer doubles (260, 520,
    // ...) and the call repeats.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}
