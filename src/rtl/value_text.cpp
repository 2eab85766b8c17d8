/*
 * Converts property values between a token text form and a binary value stream, in both
 * directions. ValueParser pulls tokens from a TParser and writes the matching binary values to a
 * TWriter, recursing through Value for lists, sets, collections, binaries and joined strings.
 * TValueTextFormatter runs the other way: it reads values from reader_ and appends their text to a
 * String, tracking indentation in level_ and nesting in depth_. Both sides stop at 200 nested
 * lists or collections, and both use the same conventions, so their output reads back:
 * little-endian currency bytes and set elements ended by an empty string.
 */
#include "rtl/value_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "rtl/ansi_codepage.h"
#include "rtl/streams.h"
#include "rtl/sysutils.h"

namespace {

// Shared by ValueParser::Nest and TValueTextFormatter::Nest.
constexpr int kMaxNesting = 200;
constexpr size_t kSegmentLength = 64;  // characters of string text per segment
// A chunk of 32 bytes becomes 64 hex digits on one line.
constexpr int32_t kBytesPerChunk = 32;   // bytes of binary data per chunk

// ---- Text -> binary

class ValueParser {
 public:
  ValueParser(TParser& parser, TWriter& writer, TValueTextLayout layout)
      : parser_(parser), writer_(writer), layout_(layout) {}

  // Each case leaves the parser on the token after the value; the list, set and collection helpers
  // advance past their own closing token.
  void Value() {
    switch (parser_.Token()) {
      case toInteger:
        writer_.WriteInteger(parser_.TokenInt());
        parser_.NextToken();
        return;
      case toFloat:
        Float();
        parser_.NextToken();
        return;
      case toString:
      case toWString: {
        String value = parser_.TokenString();
        // Adjacent literals joined by '+' become one string: 'ab' + 'cd' writes the single string
        // "abcd".
        while (parser_.NextToken() == u'+') {
          parser_.NextToken();
          // Anything but a string after '+' is reported as a missing string.
          if (parser_.Token() != toString && parser_.Token() != toWString) parser_.CheckToken(toString);
          value += parser_.TokenString();
        }
        writer_.WriteString(value);
        return;
      }
      case toSymbol: {
        String ident = parser_.TokenString();
        // Dotted identifiers such as a.b.c are rebuilt without spaces and written as one
        // identifier.
        while (parser_.NextToken() == u'.') {
          parser_.NextToken();
          parser_.CheckToken(toSymbol);
          ident += u'.' + parser_.TokenString();
        }
        writer_.WriteIdent(ident);
        return;
      }
      case u'[':
        Set();
        return;
      case u'(':
        List();
        return;
      case u'{': {
        TMemoryStream data;
        parser_.HexToBinary(data);
        writer_.WriteBinary([&data](TStream& out) { data.SaveToStream(out); });
        return;
      }
      case u'<':
        Collection();
        return;
      default:
        parser_.Error(u"Invalid property value");
    }
  }

  // Reads name = value, where the name may be dotted; the name is written before the value,
  // matching what AppendPropertyLine reads back.
  void Property() {
    parser_.CheckToken(toSymbol);
    String name = parser_.TokenString();
    parser_.NextToken();
    while (parser_.Token() == u'.') {
      parser_.NextToken();
      parser_.CheckToken(toSymbol);
      name += u'.' + parser_.TokenString();
      parser_.NextToken();
    }
    writer_.WriteStr(name);
    parser_.CheckToken(u'=');
    parser_.NextToken();
    Value();
  }

 private:
  // Called on entry to each list or collection; the caller decrements nesting_ after its closing
  // token.
  void Nest() {
    if (++nesting_ > kMaxNesting) parser_.Error(u"Nesting too deep");
  }

  // Collection indexes are written as 32-bit integers, so larger literals are rejected rather than
  // truncated.
  int32_t ToInt32(int64_t value) const {
    if (value < INT32_MIN || value > INT32_MAX) parser_.Error(u"Number expected");
    return static_cast<int32_t>(value);
  }

  // The float-type letter chooses the binary form: s single, c currency, d date, anything else a
  // full float.
  void Float() {
    const double value = parser_.TokenFloat();
    switch (parser_.FloatType()) {
      case u's':
      case u'S':
        // A value beyond the float range would become infinity on conversion, so it is rejected
        // here.
        if (std::fabs(value) > std::numeric_limits<float>::max()) parser_.Error(u"Invalid property value");
        writer_.WriteSingle(static_cast<float>(value));
        return;
      case u'c':
      case u'C': {
        // The text is in ten-thousandths already; integral text is taken exactly.
        int64_t raw;
        // Integral text such as 12345 keeps every digit; a fractional token is rounded with
        // nearbyint, which by default rounds half to even.
        if (!TryStrToInt64(parser_.TokenString(), raw)) {
          const double rounded = std::nearbyint(value);
          // The bounds are the int64 range, so the cast below is defined; a NaN fails both
          // comparisons and is also rejected.
          if (!(rounded >= -9.2233720368547758e18 && rounded < 9.2233720368547758e18)) {
            parser_.Error(u"Invalid property value");
          }
          raw = static_cast<int64_t>(rounded);
        }
        writer_.WriteValue(vaCurrency);
        uint8_t bytes[8];
        // Little-endian: raw 0x0102 becomes the bytes 02 01 00 00 00 00 00 00, the order
        // AppendValue reassembles.
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(raw) >> (8 * i));
        writer_.Write(bytes, 8);
        return;
      }
      case u'd':
      case u'D':
        writer_.WriteDate(value);
        return;
      default:
        writer_.WriteFloat(value);
    }
  }

  void Set() {
    writer_.WriteValue(vaSet);
    parser_.NextToken();
    if (parser_.Token() != u']') {
      for (;;) {
        writer_.WriteStr(SetElement());
        if (parser_.NextToken() == u']') break;
        parser_.CheckToken(u',');
        parser_.NextToken();
      }
    }
    // An empty string ends the set; AppendValue's vaSet loop stops on it.
    writer_.WriteStr(u"");
    parser_.NextToken();
  }

  String SetElement() const {
    // Object text allows only symbols as set elements.
    if (layout_ == TValueTextLayout::kObjectText) parser_.CheckToken(toSymbol);
    switch (parser_.Token()) {
      case toInteger:
        return parser_.TokenString();
      case toString:
      case toWString: {
        // '' has no first character to stand for.
        if (parser_.TokenString().empty()) parser_.Error(u"Invalid property value");
        const std::vector<uint8_t> ansi = StringToAnsiBytes(parser_.TokenString().substr(0, 1));
        // A string element stands for its first character's ANSI code: 'A' gives "#65", and a
        // character with no ANSI bytes gives "#0".
        return u"#" + IntToStr(ansi.empty() ? 0 : int32_t{ansi[0]});
      }
      default:
        parser_.CheckToken(toSymbol);
        return parser_.TokenString();
    }
  }

  void List() {
    Nest();
    writer_.WriteListBegin();
    parser_.NextToken();
    while (parser_.Token() != u')') {
      // At end of input, report the missing ')' instead of looping.
      if (parser_.Token() == toEOF) parser_.CheckToken(u')');
      Value();
    }
    writer_.WriteListEnd();
    parser_.NextToken();
    --nesting_;
  }

  void Collection() {
    Nest();
    writer_.WriteValue(vaCollection);
    parser_.NextToken();
    while (parser_.Token() != u'>') {
      if (parser_.Token() == toEOF) parser_.CheckToken(u'>');
      // Each item opens with the symbol item, an optional [index], then properties up to end.
      parser_.CheckTokenSymbol(u"item");
      parser_.NextToken();
      if (parser_.Token() == u'[') {
        parser_.NextToken();
        parser_.CheckToken(toInteger);
        writer_.WriteInteger(ToInt32(parser_.TokenInt()));
        parser_.NextToken();
        parser_.CheckToken(u']');
        parser_.NextToken();
      }
      writer_.WriteListBegin();
      while (!parser_.TokenSymbolIs(u"end") && parser_.Token() != toEOF) Property();
      parser_.CheckTokenSymbol(u"end");
      writer_.WriteListEnd();
      parser_.NextToken();
    }
    writer_.WriteListEnd();
    parser_.NextToken();
    --nesting_;
  }

  TParser& parser_;
  TWriter& writer_;
  TValueTextLayout layout_;
  // Depth of open lists and collections; checked against kMaxNesting.
  int nesting_ = 0;
};

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Code units at `i` that may stand inside apostrophes: 0 when the character
// must be written as #code, 2 for a surrogate pair.
size_t QuotableUnits(TValueTextLayout layout, StringView s, size_t i) {
  // Control characters and the apostrophe always need #code.
  const char16_t c = s[i];
  if (c < u' ' || c == u'\'') return 0;
  // Object text quotes ASCII only, so any code unit above 127 is written as #code.
  if (layout == TValueTextLayout::kObjectText) return c <= 127 ? 1 : 0;
  // A surrogate pair stays together inside quotes; a lone surrogate of either kind is written as
  // #code.
  if (IsHighSurrogate(c)) return i + 1 < s.size() && IsLowSurrogate(s[i + 1]) ? 2 : 0;
  return IsLowSurrogate(c) ? 0 : 1;
}

// Significant digits of the shortest text that reads back as `value`.
int32_t ShortestDigits(double value) {
  // Counts the digits of the invariant FloatToStr text, skipping leading zeros and stopping at the
  // exponent: "0.00125" gives 3, "1.5E-10" gives 2.
  const String text = FloatToStr(value, TFormatSettings::Invariant());
  int32_t digits = 0;
  bool leading = true;
  for (char16_t c : text) {
    if (c == u'E' || c == u'e') break;
    if (c < u'0' || c > u'9') continue;
    if (leading && c == u'0') continue;
    leading = false;
    ++digits;
  }
  return digits;
}

}  // namespace

void ParseValueText(TParser& parser, TWriter& writer, TValueTextLayout layout) {
  ValueParser(parser, writer, layout).Value();
}

void ParsePropertyText(TParser& parser, TWriter& writer, TValueTextLayout layout) {
  ValueParser(parser, writer, layout).Property();
}

// ---- Binary -> text

void TValueTextFormatter::Break(String& out) const {
  // A skin line stays on one line, so a break is two spaces; other layouts start a new line
  // indented two spaces per level.
  if (layout_ == TValueTextLayout::kSkinLine) {
    out += u"  ";
  } else {
    out += u"\r\n";
    out.append(static_cast<size_t>(level_) * 2, u' ');
  }
}

void TValueTextFormatter::Nest() {
  // Throws once more than kMaxNesting lists or collections are open.
  if (++depth_ > kMaxNesting) throw EReadError(u"Invalid stream format");
}

// Writes one name = value line at the given indent, ending in CRLF; AppendCollection calls it for
// each property of an item.
void TValueTextFormatter::AppendPropertyLine(String& out, int indent) {
  out.append(static_cast<size_t>(indent) * 2, u' ');
  out += reader_.ReadStr() + u" = ";
  AppendValue(out, indent);
  out += u"\r\n";
}

void TValueTextFormatter::AppendValue(String& out, int indent) {
  // level_ is restored at the end, so indentation raised by a nested value does not leak to its
  // siblings.
  const int saved_level = level_;
  level_ = indent;
  switch (reader_.NextValue()) {
    case vaList:
      reader_.ReadValue();
      out += u"(";
      Nest();
      // Elements are indented one level deeper than the opening parenthesis.
      ++level_;
      while (!reader_.EndOfList()) {
        Break(out);
        AppendValue(out, level_);
      }
      reader_.ReadListEnd();
      --depth_;
      out += u")";
      break;
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64:
      out += IntToStr(reader_.ReadInt64());
      break;
    case vaExtended:
    case vaDouble:
      AppendFloat(out, reader_.ReadFloat(), u"");
      break;
    case vaSingle: {
      const float value = static_cast<float>(reader_.ReadSingle());
      if (!std::isfinite(value)) throw EReadError(u"Invalid property value");
      // The shortest text that reads back as the same single.
      String text;
      // Tries 1 to 9 significant digits until the text reads back as the same float: 0.1f gives
      // "0.1s" at precision 1. At 9 digits every finite float reads back.
      for (int precision = 1; precision <= 9; ++precision) {
        text = FloatToStrF(value, TFloatFormat::ffGeneral, precision, 0, TFormatSettings::Invariant());
        double back;
        if (TryStrToFloat(text, back, TFormatSettings::Invariant()) && static_cast<float>(back) == value) break;
      }
      out += text + u"s";
      break;
    }
    case vaCurrency: {
      reader_.ReadValue();
      uint8_t bytes[8];
      reader_.Read(bytes, 8);
      uint64_t raw = 0;
      // Reverses the little-endian byte order written by ValueParser::Float.
      for (int i = 0; i < 8; ++i) raw |= static_cast<uint64_t>(bytes[i]) << (8 * i);
      out += IntToStr(static_cast<int64_t>(raw)) + u"c";
      break;
    }
    case vaDate: {
      const double value = reader_.ReadDate();
      if (!std::isfinite(value)) throw EReadError(u"Invalid property value");
      out += FloatToStr(value, TFormatSettings::Invariant()) + u"d";
      break;
    }
    case vaString:
    case vaLString:
    case vaWString:
    case vaUTF8String:
      AppendString(out, reader_.ReadString());
      break;
    case vaIdent:
    case vaFalse:
    case vaTrue:
    case vaNil:
    case vaNull:
      out += reader_.ReadIdent();
      break;
    case vaBinary:
      AppendBinary(out);
      break;
    case vaSet: {
      reader_.ReadValue();
      out += u"[";
      bool first = true;
      // Elements are read until the empty string that ends a set and joined with ", ".
      for (String element; !(element = reader_.ReadStr()).empty(); first = false) {
        if (!first) out += u", ";
        out += element;
      }
      out += u"]";
      break;
    }
    case vaCollection:
      // A skin line has no form for collections.
      if (layout_ == TValueTextLayout::kSkinLine) throw EReadError(u"Invalid property value");
      AppendCollection(out);
      break;
    default:
      reader_.ReadValue();  // raises "Invalid property value" for an unknown type
  }
  // Restored after every case so that nested values leave the caller's indent unchanged.
  level_ = saved_level;
}

void TValueTextFormatter::AppendFloat(String& out, double value, StringView suffix) const {
  // Infinities and NaN have no text form, so they are rejected.
  if (!std::isfinite(value)) throw EReadError(u"Invalid property value");  // no text form
  const TFormatSettings& invariant = TFormatSettings::Invariant();
  if (layout_ == TValueTextLayout::kObjectText) {
    out += FloatToStr(value, invariant);
  } else {
    // 16 significant digits, or 17 where 16 would read back as another
    // double: a look written and loaded again keeps its values exactly.
    out += FloatToStrF(value, TFloatFormat::ffFixed, ShortestDigits(value) > 16 ? 17 : 16, 18, invariant);
  }
  out += suffix;
}

void TValueTextFormatter::AppendString(String& out, StringView s) {
  // An empty string has no segments, so it is written as two apostrophes.
  if (s.empty()) {
    out += u"''";
    return;
  }
  // Continuation lines of a long string are indented one level deeper than the value.
  ++level_;
  // A string longer than one segment starts on a fresh line.
  if (s.size() > kSegmentLength) Break(out);
  size_t i = 0;
  size_t segment_start = 0;
  while (i < s.size()) {
    // Segments count source code units, with #code counting as one; 100 ASCII letters become 64
    // quoted, then " +", a break, and the remaining 36.
    const size_t quotable = QuotableUnits(layout_, s, i);
    // A new segment before a character (or pair) that would not fit.
    if (i > segment_start && i - segment_start + std::max<size_t>(quotable, 1) > kSegmentLength) {
      out += u" +";
      Break(out);
      segment_start = i;
    }
    if (quotable == 0) {
      out += u"#" + IntToStr(static_cast<int32_t>(s[i]));
      ++i;
      continue;
    }
    const size_t run = i;
    // The run stops before a character that must be #code or one that would overflow the segment,
    // so a surrogate pair is never split across segments.
    for (size_t units; i < s.size() && (units = QuotableUnits(layout_, s, i)) > 0 &&
                       i + units - segment_start <= kSegmentLength;) {
      i += units;
    }
    out += u"'";
    out += s.substr(run, i - run);
    out += u"'";
  }
  --level_;
}

void TValueTextFormatter::AppendBinary(String& out) {
  reader_.ReadValue();
  uint8_t count_bytes[4];
  reader_.Read(count_bytes, 4);
  // The four bytes form a little-endian 32-bit length.
  const int32_t count = static_cast<int32_t>(count_bytes[0] | count_bytes[1] << 8 | count_bytes[2] << 16 |
                                             static_cast<uint32_t>(count_bytes[3]) << 24);
  // The length is checked against the bytes left in the stream before anything is read.
  if (count < 0 || count > reader_.Stream().Size() - reader_.Stream().Position()) {
    throw EReadError(u"Stream read error");
  }
  // Object text puts every chunk on a line of its own; a skin line leads
  // chunks with two spaces only when there is more than one chunk's worth.
  const bool break_chunks = layout_ == TValueTextLayout::kObjectText || count >= kBytesPerChunk;
  // With 10 bytes on a skin line the output is inline like {0A0B...}; with 40 bytes each of the
  // two chunks is led by two spaces.
  out += u"{";
  ++level_;
  uint8_t chunk[kBytesPerChunk];
  for (int32_t done = 0; done < count;) {
    // The last chunk holds the remainder: 40 bytes give chunks of 32 and 8. A zero count writes
    // {}.
    const int32_t n = std::min<int32_t>(kBytesPerChunk, count - done);
    reader_.Read(chunk, n);
    if (break_chunks) Break(out);
    for (int32_t k = 0; k < n; ++k) out += IntToHex(static_cast<int32_t>(chunk[k]), 2);
    done += n;
  }
  --level_;
  out += u"}";
}

// Only reached outside a skin line, since AppendValue rejects collections there, so the CRLFs
// written here are always line breaks.
void TValueTextFormatter::AppendCollection(String& out) {
  reader_.ReadValue();
  out += u"<";
  Nest();
  ++level_;
  while (!reader_.EndOfList()) {
    Break(out);
    out += u"item";
    const TValueType next = reader_.NextValue();
    // An index of up to 32 bits is written as item [n].
    if (next == vaInt8 || next == vaInt16 || next == vaInt32) out += u" [" + IntToStr(reader_.ReadInteger()) + u"]";
    out += u"\r\n";
    // Each property line is indented one level below item and ends in CRLF, so end then starts at
    // the item's own indent.
    reader_.ReadListBegin();
    while (!reader_.EndOfList()) AppendPropertyLine(out, level_ + 1);
    reader_.ReadListEnd();
    out.append(static_cast<size_t>(level_) * 2, u' ');
    out += u"end";
  }
  reader_.ReadListEnd();
  --depth_;
  out += u">";
}
