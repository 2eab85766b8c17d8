#include "tool/skin_name.h"

#include <array>

#include "rtl/filenames.h"
#include "rtl/textutils.h"

namespace {

bool IsBlankOrControl(char16_t c) { return c <= u' '; }

bool IsForbiddenInFileName(char16_t c) {
  if (c < 32) return true;
  switch (c) {
    case u'\\': case u'/': case u':': case u'*': case u'?': case u'"': case u'<': case u'>': case u'|':
      return true;
    default:
      return false;
  }
}

// Windows opens the device for these names whatever extension follows them
// and whatever blanks precede the extension ("nul .txt" is NUL too).
bool IsReservedDeviceName(StringView name) {
  StringView stem = name.substr(0, name.find(u'.'));
  while (!stem.empty() && stem.back() == u' ') stem.remove_suffix(1);
  static constexpr std::array<std::u16string_view, 4> kPlain = {u"CON", u"PRN", u"AUX", u"NUL"};
  for (const auto device : kPlain) {
    if (SameText(stem, device)) return true;
  }
  if (stem.size() == 4 && (StartsText(u"COM", stem) || StartsText(u"LPT", stem))) {
    // Windows counts the superscript digits one to three as port numbers too.
    const char16_t digit = stem[3];
    return (digit >= u'1' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2' || digit == u'\u00B3';
  }
  return false;
}

// The platform's profile functions strip one pair of quotes around a value,
// so such a name would be selected in Main.ini without them while its file
// keeps them.
bool IsWrappedInQuotes(StringView name) {
  return name.size() >= 2 && name.front() == name.back() && (name.front() == u'\'' || name.front() == u'"');
}

bool IsUsableFileName(StringView name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (const char16_t c : name) {
    if (IsForbiddenInFileName(c)) return false;
  }
  if (name.back() == u'.' || name.back() == u' ') return false;
  return !IsReservedDeviceName(name) && !IsWrappedInQuotes(name);
}

}  // namespace

String SkinNameFromText(StringView text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && IsBlankOrControl(text[first])) ++first;
  while (last > first && IsBlankOrControl(text[last - 1])) --last;
  String name(text.substr(first, last - first));
  for (char16_t& c : name) c = LowCaseAscii(c);
  return name;
}

String PackageBaseName(StringView name) {
  return ExtractFileName(StringReplace(name, u".rcc", u"", TReplaceFlag::ReplaceAll));
}

bool IsUsableSkinName(StringView name) {
  // The packages are built under the base name, so it must pass too.
  const String base = PackageBaseName(name);
  return IsUsableFileName(name) && IsUsableFileName(base) && !SameText(name, u"public") && !SameText(base, u"public");
}
