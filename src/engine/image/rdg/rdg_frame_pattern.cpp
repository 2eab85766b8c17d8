/*
 * Expands a frame-name pattern in one pass. Ordinary characters are copied and "%%" becomes a
 * percent sign. The one "%d" or "%i" field is parsed as flags, then a width, and printed by hand
 * rather than by a real formatter. A malformed field, a second field, or no field at all gives
 * nothing.
 */
#include "engine/image/rdg/rdg_frame_pattern.h"

#include <string>

namespace {

// Wider fields only pad; a width past this is not a pattern any skin needs.
constexpr int32_t kMaxFieldWidth = 64;

bool IsFlag(char16_t c) { return c == u'-' || c == u'0' || c == u'+' || c == u' '; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// `number` printed as printf's %d would with these flags and width.
String FormatField(int32_t number, bool left, bool zero, bool plus, bool space, int32_t width) {
  // Widened to 64 bits before negating, so INT32_MIN has a magnitude: -2147483648 gives 2147483648
  // without overflow.
  const int64_t magnitude = number < 0 ? -int64_t(number) : int64_t(number);
  const std::string ascii = std::to_string(magnitude);
  const String digits(ascii.begin(), ascii.end());
  String sign;
  if (number < 0) sign = u"-";
  else if (plus) sign = u"+";
  else if (space) sign = u" ";
  const int32_t length = int32_t(sign.size() + digits.size());
  if (length >= width) return sign + digits;
  // Example: number -7, width 4, zero flag: sign "-", digits "7", length 2, and two '0's go
  // between sign and digits, giving "-007". Without the zero flag it is "  -7", and with "-" it is
  // "-7  ", because left alignment pads with spaces.
  const String padding(size_t(width - length), zero && !left ? u'0' : u' ');
  if (left) return sign + digits + padding;
  if (zero) return sign + padding + digits;
  return padding + sign + digits;
}

}  // namespace

std::optional<String> FormatRdgFrameName(StringView pattern, int32_t number) {
  String out;
  bool placeholder_seen = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char16_t c = pattern[i];
    if (c != u'%') {
      out += c;
      continue;
    }
    // A lone "%" at the end of the pattern makes it no pattern.
    if (++i >= pattern.size()) return std::nullopt;
    if (pattern[i] == u'%') {
      out += u'%';
      continue;
    }
    bool left = false, zero = false, plus = false, space = false;
    for (; i < pattern.size() && IsFlag(pattern[i]); ++i) {
      left |= pattern[i] == u'-';
      zero |= pattern[i] == u'0';
      plus |= pattern[i] == u'+';
      space |= pattern[i] == u' ';
    }
    int32_t width = 0;
    for (; i < pattern.size() && IsDigit(pattern[i]); ++i) {
      width = width * 10 + (pattern[i] - u'0');
      // Checked after each digit, so the width can neither overflow nor ask for a huge string.
      if (width > kMaxFieldWidth) return std::nullopt;
    }
    if (i >= pattern.size() || (pattern[i] != u'd' && pattern[i] != u'i')) return std::nullopt;
    if (placeholder_seen) return std::nullopt;
    placeholder_seen = true;
    out += FormatField(number, left, zero, plus, space, width);
  }
  if (!placeholder_seen) return std::nullopt;
  return out;
}
