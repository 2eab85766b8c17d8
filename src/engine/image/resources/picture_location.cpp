#include "engine/image/resources/picture_location.h"

#include <algorithm>

namespace {

String WithBackslashes(StringView path) {
  String result(path);
  std::replace(result.begin(), result.end(), u'/', u'\\');
  return result;
}

// A path relative to the executable's folder that stays inside it: no
// drive or stream colon, not rooted, no ".." part.
bool StaysInside(StringView relative) {
  if (relative.empty()) return false;
  if (relative.front() == u'\\' || relative.find(u':') != StringView::npos) return false;
  size_t start = 0;
  while (start <= relative.size()) {
    const size_t end = std::min(relative.find(u'\\', start), relative.size());
    const StringView part = relative.substr(start, end - start);
    // Windows ignores trailing dots and blanks of a part: ".. " is "..".
    const size_t kept = part.find_last_not_of(u". ");
    if (!part.empty() && kept == StringView::npos && part.find(u"..") != StringView::npos) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

TPictureLocation LocatePicture(StringView name, StringView resource_root, StringView exe_folder) {
  String folder(exe_folder);
  if (!folder.empty() && folder.back() != u'\\' && folder.back() != u'/') folder += u'\\';

  TPictureLocation location;
  String relative;
  if (resource_root.empty() || (!name.empty() && name.front() == u':')) {
    location.Key = String(name);
    relative = WithBackslashes(name);
    // ":/images/a.png" is the file images\a.png.
    if (!relative.empty() && relative.front() == u':') relative.erase(0, 1);
    if (!relative.empty() && relative.front() == u'\\') relative.erase(0, 1);
  } else {
    location.Key = u":/" + String(resource_root) + u"/" + String(name);
    relative = WithBackslashes(name);
    location.FilePath = folder + WithBackslashes(resource_root) + u"\\";
  }
  location.Safe = StaysInside(relative);
  location.FilePath = (location.FilePath.empty() ? folder : location.FilePath) + relative;
  return location;
}
