/*
 * Builds the paths the main window's links show and selects the installed skin package in the file
 * manager, using the classic skin when the name box yields no name.
 */
#include "tool/skin_links.h"

#include "system/file_manager.h"
#include "tool/skin_installer.h"
#include "tool/skin_name.h"

String SkinImagesFolder(const String& tool_dir) { return tool_dir + u"classic\\images"; }

String CreatedSkinPath(const String& install_dir, StringView name_text) {
  if (install_dir.empty()) return String();
  const String name = SkinNameFromText(name_text);
  return InstalledSkinPath(install_dir, name.empty() ? String(u"classic") : name);
}

void RevealCreatedSkin(const String& install_dir, StringView name_text) {
  const String path = CreatedSkinPath(install_dir, name_text);
  if (!path.empty()) RevealInFileManager(path);
}
