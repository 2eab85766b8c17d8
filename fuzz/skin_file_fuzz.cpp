// Skin files come from outside: any text is either taken as sections or
// refused with ESkinFileError. Never a crash, leak or hang.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/style/skin/skin_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  try {
    const std::vector<TSkinSection> sections =
        ParseSkinText(Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size)));
    for (const TSkinSection& section : sections) {
      if (section.Group.empty() || section.SkinClass.empty()) std::abort();
    }
  } catch (const ESkinFileError&) {
  }
  return 0;
}
