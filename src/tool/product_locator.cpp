#include "tool/product_locator.h"

#include <array>

#include "rtl/filenames.h"
#include "vcl/os_version.h"
#include "vcl/registry.h"

namespace {

constexpr std::array<std::u16string_view, 2> kUninstallKeys = {
    u"\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Systavo_is1",        // standard edition
    u"\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Systavo Summit_is1",  // top edition
};

bool IsWindows2000() { return Win32MajorVersion() == 5 && Win32MinorVersion() == 0; }

// The entry's install location, or "" when the key does not open or the
// value is missing, empty or of another type.
String ReadInstallLocation(TRegistry& registry, std::u16string_view key) {
  try {
    if (!registry.OpenKeyReadOnly(key)) return String();
    String location = registry.ReadString(u"InstallLocation");
    registry.CloseKey();
    return location;
  } catch (const Exception&) {
    registry.CloseKey();
    return String();
  }
}

}  // namespace

String GetProductInstallDir() {
  TRegistry registry(KEY_READ | (IsWindows2000() ? 0 : KEY_WOW64_32KEY));
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  for (const auto key : kUninstallKeys) {
    const String location = ReadInstallLocation(registry, key);
    if (!location.empty()) return IncludeTrailingPathDelimiter(location);
  }
  return String();
}
