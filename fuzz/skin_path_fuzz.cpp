// Skin value lines applied to a sample component: whatever the path and the
// value, a line applies, applies nothing, or raises one of the framework's
// errors. Never a crash, leak or hang. Input: "path=value" lines.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/style/skin/skin_reader.h"
#include "engine/support/value_lists.h"
#include "rtl/stringlist.h"
#include "test_components.h"

namespace {

class Host : public TSkinValueHost {
 public:
  Host() {
    ignore.Add(u"Items[1]");
    ignore.Add(u"Font.Name");
  }
  bool IsIgnored(StringView path) const override { return ignore.IndexOf(path) >= 0; }
  TStringValueList ignore;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  TStringList lines;
  lines.SetText(Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size)));
  TTestControl control(nullptr);
  for (int i = 0; i < 3; ++i) control.Items()->Add();
  Host host;
  TMemoryStream stream;
  TSkinReader reader(stream, host);
  for (int32_t i = 0; i < lines.Count(); ++i) {
    try {
      reader.ApplyValue(control, lines.Names(i), lines.ValueFromIndex(i));
    } catch (const Exception&) {
      // A refused value ends a skin class's lines; here the next one goes on.
    }
  }
  return 0;
}
