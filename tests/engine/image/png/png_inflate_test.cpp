// Our inflater against zlib: streams zlib makes at every level and strategy
// inflate to the same bytes, whole, cut short or into too little room;
// hand-made malformed streams are refused by both, and the unusual but valid
// ones zlib accepts are accepted with the same output.

#include <zlib.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/image/png/png_errors.h"
#include "engine/image/png/png_inflate.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Compress(const Bytes& raw, int level, int strategy) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, 15, 8, strategy), Z_OK);
  Bytes out(deflateBound(&z, uLong(raw.size())) + 16);
  z.next_in = const_cast<Bytef*>(raw.data());
  z.avail_in = uInt(raw.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Data like what PNG files compress: noise, words, pixel rows repeating
// with periods of 1 to 8 bytes, long runs.
Bytes Payload(int kind, size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  static const char* const kWords[] = {"skin ", "button ", "caption ", "glyph ", "nine-grid ", "alpha "};
  for (size_t i = 0; i < n; ++i) {
    switch (kind) {
      case 0: b[i] = uint8_t(rng()); break;
      case 1: {
        const char* w = kWords[rng() % 6];
        for (; *w && i < n; ++w, ++i) b[i] = uint8_t(*w);
        --i;
        break;
      }
      case 2: {
        const size_t period = 1 + (i / 997) % 8;
        b[i] = i >= period && rng() % 16 ? b[i - period] : uint8_t(rng() % 4);
        break;
      }
      default: b[i] = uint8_t(i / 5000); break;
    }
  }
  return b;
}

// Our verdict on `z` given exactly `capacity` bytes of room (an exact heap
// block, so that the sanitizers see any step outside it).
struct TOurs {
  TInflateResult Result;
  Bytes Out;
};
TOurs Ours(const Bytes& z, size_t capacity) {
  const std::unique_ptr<uint8_t[]> in(new uint8_t[z.size() + 1]), out(new uint8_t[capacity + 1]);
  std::copy(z.begin(), z.end(), in.get());
  TOurs o;
  o.Result = InflateZlib(in.get(), z.size(), out.get(), capacity);
  o.Out.assign(out.get(), out.get() + o.Result.Written);
  return o;
}

// A whole stream as a strict reader takes it: ended, Adler-32 checked, nothing after it.
std::optional<Bytes> OursWhole(const Bytes& z, size_t capacity = 1 << 16) {
  try {
    TOurs o = Ours(z, capacity);
    if (o.Result.Stop != TInflateStop::StreamEnd || !o.Result.AdlerChecked || o.Result.Read != z.size())
      return std::nullopt;
    return o.Out;
  } catch (const EPNGZLIBError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("2.671 zlib error in the PNG image data: ", 0), 0u) << e.what();
    return std::nullopt;
  }
}

std::optional<Bytes> ZlibWhole(const Bytes& z, size_t capacity = 1 << 16) {
  z_stream s{};
  EXPECT_EQ(inflateInit(&s), Z_OK);
  Bytes out(capacity + 1);
  s.next_in = const_cast<Bytef*>(z.data());
  s.avail_in = uInt(z.size());
  s.next_out = out.data();
  s.avail_out = uInt(capacity);
  const int rc = inflate(&s, Z_FINISH);
  inflateEnd(&s);
  if (rc != Z_STREAM_END || s.avail_in != 0) return std::nullopt;
  out.resize(s.total_out);
  return out;
}

TEST(PngInflate, ZlibStreamsOfEveryLevelAndStrategyInflateAlike) {
  const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
  const size_t sizes[] = {0, 1, 2, 7, 258, 259, 1000, 4096, 32768, 32769, 100000};
  uint32_t seed = 1;
  for (int kind = 0; kind < 4; ++kind)
    for (size_t n : sizes)
      for (int level = 0; level <= 9; ++level) {
        if (n >= 32768 && level != 1 && level != 9) continue;
        for (int strategy : strategies) {
          const Bytes raw = Payload(kind, n, seed++);
          const Bytes z = Compress(raw, level, strategy);
          SCOPED_TRACE("kind " + std::to_string(kind) + " size " + std::to_string(n) + " level " +
                       std::to_string(level) + " strategy " + std::to_string(strategy));
          // Exact room (the careful loop writes the last bytes), and ample room.
          for (size_t capacity : {n, n + kInflateFastRoom}) {
            const TOurs o = Ours(z, capacity);
            ASSERT_EQ(o.Result.Stop, TInflateStop::StreamEnd);
            ASSERT_TRUE(o.Result.AdlerChecked);
            ASSERT_EQ(o.Result.Read, z.size());
            ASSERT_EQ(o.Out, raw);
          }
          if (n == 0) continue;
          // One byte short: the output filled, up to its last byte.
          const TOurs short_one = Ours(z, n - 1);
          ASSERT_EQ(short_one.Result.Stop, TInflateStop::OutputFull);
          ASSERT_EQ(short_one.Out, Bytes(raw.begin(), raw.end() - 1));
        }
      }
}

// A stream cut anywhere stops at the input's end with a correct prefix
// written, never with an error or a read past the cut; cut inside the
// Adler-32 it ends unchecked.
TEST(PngInflate, StreamsCutAnywhereStopWithACorrectPrefix) {
  const Bytes raw = Payload(2, 3000, 5);
  const Bytes streams[] = {Compress(raw, 9, Z_DEFAULT_STRATEGY), Compress(raw, 6, Z_FIXED),
                           Compress(Payload(0, 300, 6), 0, Z_DEFAULT_STRATEGY),
                           Compress(Payload(3, 70000, 7), 0, Z_DEFAULT_STRATEGY)};
  for (const Bytes& z : streams) {
    const size_t step = z.size() > 4000 ? 97 : 1;
    const Bytes expected = *ZlibWhole(z, 1 << 17);
    for (size_t cut = 0; cut < z.size(); cut += step) {
      SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(z.size()));
      const Bytes part(z.begin(), z.begin() + cut);
      const TOurs o = Ours(part, 1 << 17);
      ASSERT_LE(o.Out.size(), expected.size());
      ASSERT_TRUE(std::equal(o.Out.begin(), o.Out.end(), expected.begin()));
      if (cut + 4 < z.size()) {
        ASSERT_EQ(o.Result.Stop, TInflateStop::InputEnd);
      } else {
        ASSERT_EQ(o.Result.Stop, TInflateStop::StreamEnd);
        ASSERT_FALSE(o.Result.AdlerChecked);
        ASSERT_EQ(o.Out, expected);
      }
    }
  }
}

// ---- hand-made streams ------------------------------------------------------------

class TBitWriter {
 public:
  // `bits` bits of `value`, lowest first (header fields, extra bits).
  void Put(uint32_t value, int bits) {
    for (int i = 0; i < bits; ++i) PutBit((value >> i) & 1);
  }
  // A Huffman code, its first bit first.
  void PutCode(uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) PutBit((code >> i) & 1);
  }
  void AlignToByte() { used_ = 0; }
  void PutByte(uint8_t b) {
    AlignToByte();
    bytes_.push_back(b);
    used_ = 8;
  }
  const Bytes& Data() const { return bytes_; }

 private:
  void PutBit(uint32_t bit) {
    if (used_ == 0 || used_ == 8) {
      bytes_.push_back(0);
      used_ = 0;
    }
    bytes_.back() |= uint8_t(bit << used_++);
  }
  Bytes bytes_;
  int used_ = 0;
};

// The canonical code of a set of lengths, to write symbols with.
struct TCode {
  std::vector<int> Lengths;
  std::vector<uint32_t> Codes;
  explicit TCode(std::vector<int> lengths) : Lengths(std::move(lengths)), Codes(Lengths.size()) {
    int count[16] = {};
    for (int l : Lengths) ++count[l];
    count[0] = 0;
    uint32_t next[16] = {}, code = 0;
    for (int len = 1; len < 16; ++len) next[len] = code = (code + count[len - 1]) << 1;
    for (size_t s = 0; s < Lengths.size(); ++s)
      if (Lengths[s]) Codes[s] = next[Lengths[s]]++;
  }
  void Put(TBitWriter& w, int symbol) const { w.PutCode(Codes[symbol], Lengths[symbol]); }
};

// Lengths with the given symbols set.
std::vector<int> LengthsOf(size_t count, std::initializer_list<std::pair<int, int>> symbols) {
  std::vector<int> l(count);
  for (auto [s, len] : symbols) l[s] = len;
  return l;
}

// The code-length code used here: 0-15 five bits, 16 two, 17 and 18 three.
const TCode kLengthCode(LengthsOf(19, {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {8, 5}, {9, 5},
                                       {10, 5}, {11, 5}, {12, 5}, {13, 5}, {14, 5}, {15, 5}, {16, 2}, {17, 3}, {18, 3}}));

struct TStep {
  int Symbol;
  uint32_t Extra = 0;
};

// A dynamic block's header: the counts, the code-length code (in its
// transmission order, all 19), then the steps.
void PutDynamicHeader(TBitWriter& w, bool final, int lit_count, int dist_count, const std::vector<TStep>& steps,
                      const TCode& length_code = kLengthCode) {
  static const int kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  w.Put(final, 1);
  w.Put(2, 2);
  w.Put(uint32_t(lit_count - 257), 5);
  w.Put(uint32_t(dist_count - 1), 5);
  w.Put(19 - 4, 4);
  for (int s : kOrder) w.Put(uint32_t(length_code.Lengths[s]), 3);
  for (const TStep& step : steps) {
    length_code.Put(w, step.Symbol);
    if (step.Symbol >= 16) w.Put(step.Extra, step.Symbol == 16 ? 2 : step.Symbol == 17 ? 3 : 7);
  }
}

// Every length sent as itself.
std::vector<TStep> Steps(const std::vector<int>& lit, const std::vector<int>& dist) {
  std::vector<TStep> steps;
  for (int l : lit) steps.push_back({l});
  for (int l : dist) steps.push_back({l});
  return steps;
}

// The zlib framing around deflate data, with the Adler-32 of `output`.
Bytes Framed(const Bytes& deflate, const std::string& output) {
  const uint32_t a = uint32_t(adler32(1, reinterpret_cast<const Bytef*>(output.data()), uInt(output.size())));
  Bytes z(deflate.size() + 6);
  z[0] = 0x78, z[1] = 0x01;
  std::copy(deflate.begin(), deflate.end(), z.begin() + 2);
  for (int k = 0; k < 4; ++k) z[deflate.size() + 2 + k] = uint8_t(a >> (24 - 8 * k));
  return z;
}

// Fixed codes: literals 0-143 eight bits from 0x30; lengths from 257 seven
// bits from 0; 280-287 eight bits from 0xC0; distances five bits.
void PutFixedLiteral(TBitWriter& w, int byte) { w.PutCode(0x30 + byte, 8); }
void PutFixedLength(TBitWriter& w, int symbol) {
  if (symbol < 280) w.PutCode(uint32_t(symbol - 256), 7);
  else w.PutCode(uint32_t(0xC0 + symbol - 280), 8);
}

struct TStreamCase {
  const char* What;
  Bytes Stream;
};

std::vector<TStreamCase> MalformedStreams() {
  std::vector<TStreamCase> cases;
  auto add = [&](const char* what, const TBitWriter& w) { cases.push_back({what, Framed(w.Data(), "")}); };
  {
    TBitWriter w;
    w.Put(1, 1), w.Put(3, 2), w.Put(0, 16);
    add("block type 3", w);
  }
  {
    TBitWriter w;
    w.Put(1, 1), w.Put(0, 2);
    for (uint8_t b : {5, 0, 5, 0, 1, 2, 3, 4, 5}) w.PutByte(b);
    add("stored length not matching its complement", w);
  }
  const std::vector<int> lit_ok = LengthsOf(257, {{'a', 1}, {256, 1}}), dist_ok = {1};
  // A final dynamic block's header, then padding.
  const auto dynamic = [&](const char* what, int lit_count, int dist_count, const std::vector<TStep>& steps,
                           const TCode& length_code = kLengthCode) {
    TBitWriter w;
    PutDynamicHeader(w, true, lit_count, dist_count, steps, length_code);
    w.Put(0, 32);
    add(what, w);
  };
  const auto block = [&](const char* what, const std::vector<int>& lit, const std::vector<int>& dist) {
    dynamic(what, int(lit.size()), int(dist.size()), Steps(lit, dist));
  };
  // Valid sets but for their counts; their data a run of literals that never ends.
  dynamic("287 literal/length codes", 287, 1, Steps(LengthsOf(287, {{'a', 1}, {256, 1}}), dist_ok));
  dynamic("31 distance codes", 257, 31, Steps(lit_ok, LengthsOf(31, {{0, 1}, {1, 1}})));
  dynamic("over-subscribed code-length code", 257, 1, Steps(lit_ok, dist_ok), TCode(std::vector<int>(19, 1)));
  dynamic("one-bit code-length code (incomplete)", 257, 1, {{0}, {0}}, TCode(LengthsOf(19, {{0, 1}})));
  dynamic("repeat with no length before it", 257, 1, {{16, 0}});
  dynamic("repeat past the last length", 257, 1, {{18, 127}, {18, 127}, {1}});
  block("no end-of-block code", LengthsOf(257, {{0, 1}, {1, 1}}), dist_ok);
  block("over-subscribed literal/length code", LengthsOf(257, {{0, 1}, {1, 1}, {256, 1}}), dist_ok);
  block("incomplete literal/length code", LengthsOf(257, {{0, 1}, {256, 2}}), dist_ok);
  block("over-subscribed distance code", lit_ok, {1, 1, 1});
  block("incomplete distance code", lit_ok, {1, 2});
  {
    TBitWriter w;
    PutDynamicHeader(w, true, 257, 1, Steps(LengthsOf(257, {{256, 1}}), {0}));
    w.Put(1, 1), w.Put(0, 16);
    add("the unused half of a one-bit literal/length code", w);
  }
  // A final fixed-code block: bytes (literals), symbols from 256 (lengths, or
  // the end of the block) and five-bit distance codes, padded unless it ends
  // its block; its Adler-32 that of `output`.
  struct TFixed {
    enum { Byte, Length, Distance } Kind;
    int Value;
  };
  const auto fixed = [&](const char* what, std::initializer_list<TFixed> symbols, const std::string& output = "") {
    TBitWriter w;
    w.Put(1, 1), w.Put(1, 2);
    for (const TFixed& f : symbols) {
      if (f.Kind == TFixed::Byte) PutFixedLiteral(w, f.Value);
      else if (f.Kind == TFixed::Length) PutFixedLength(w, f.Value);
      else w.PutCode(uint32_t(f.Value), 5);
    }
    const TFixed& last = *(symbols.end() - 1);
    if (last.Kind != TFixed::Length || last.Value != 256) w.Put(0, 16);
    cases.push_back({what, Framed(w.Data(), output)});
  };
  fixed("fixed literal/length code 286", {{TFixed::Byte, 'a'}, {TFixed::Length, 286}});
  fixed("fixed distance code 30", {{TFixed::Byte, 'a'}, {TFixed::Length, 257}, {TFixed::Distance, 30}});
  fixed("distance beyond the bytes written",
        {{TFixed::Byte, 'a'}, {TFixed::Length, 257}, {TFixed::Distance, 1}, {TFixed::Length, 256}});
  fixed("match before any byte", {{TFixed::Length, 257}, {TFixed::Distance, 0}, {TFixed::Length, 256}});
  fixed("Adler-32 not matching", {{TFixed::Byte, 'a'}, {TFixed::Length, 256}}, "b");
  cases.push_back({"unknown method", {0x79, 0xDA, 3, 0, 0, 0, 0, 1}});
  cases.push_back({"header check", {0x78, 0x02, 3, 0, 0, 0, 0, 1}});
  return cases;
}

TEST(PngInflate, MalformedStreamsAreRefusedAsZlibRefusesThem) {
  for (const TStreamCase& c : MalformedStreams()) {
    SCOPED_TRACE(c.What);
    EXPECT_FALSE(ZlibWhole(c.Stream).has_value());
    EXPECT_THROW(Ours(c.Stream, 1 << 16), EPNGZLIBError);
  }
}

// Codes the format allows though no usual encoder makes them.
TEST(PngInflate, UnusualValidStreamsInflateAsInZlib) {
  std::vector<std::pair<TStreamCase, std::string>> cases;
  {
    TBitWriter w;
    PutDynamicHeader(w, true, 257, 1, Steps(LengthsOf(257, {{256, 1}}), {0}));
    w.Put(0, 1);
    cases.push_back({{"only an end-of-block code of one bit, no distance code", Framed(w.Data(), "")}, ""});
  }
  {
    // 'a', then a match of 3 at distance 1 with a one-bit distance code.
    const TCode lit(LengthsOf(258, {{'a', 2}, {256, 2}, {257, 1}})), dist(std::vector<int>{1});
    TBitWriter w;
    PutDynamicHeader(w, true, 258, 1, Steps(lit.Lengths, dist.Lengths));
    lit.Put(w, 'a');
    lit.Put(w, 257);
    dist.Put(w, 0);
    lit.Put(w, 256);
    cases.push_back({{"a one-bit distance code", Framed(w.Data(), "aaaa")}, "aaaa"});
  }
  {
    // Three zeros in one repeat: the last literal/length and the first two distance lengths.
    const TCode lit(LengthsOf(259, {{'b', 1}, {256, 2}, {257, 2}})), dist(LengthsOf(4, {{2, 1}, {3, 1}}));
    TBitWriter w;
    PutDynamicHeader(w, true, 259, 4, {{18, 'b' - 11}, {1}, {18, 127}, {18, 8}, {2}, {2}, {17, 0}, {1}, {1}});
    for (int i = 0; i < 3; ++i) lit.Put(w, 'b');
    lit.Put(w, 257);  // 3 bytes from 3 back
    dist.Put(w, 2);
    lit.Put(w, 256);
    cases.push_back({{"a repeat running from literal/length into distance lengths", Framed(w.Data(), "bbbbbb")}, "bbbbbb"});
  }
  {
    TBitWriter w;
    w.Put(0, 1), w.Put(0, 2);
    for (uint8_t b : {0, 0, 0xFF, 0xFF}) w.PutByte(b);
    w.AlignToByte();
    w.Put(1, 1), w.Put(1, 2);
    PutFixedLiteral(w, 'c');
    PutFixedLength(w, 256);
    cases.push_back({{"an empty stored block, then a fixed one", Framed(w.Data(), "c")}, "c"});
  }
  for (const auto& [c, expected] : cases) {
    SCOPED_TRACE(c.What);
    const std::optional<Bytes> theirs = ZlibWhole(c.Stream), ours = OursWhole(c.Stream);
    ASSERT_TRUE(theirs.has_value());
    ASSERT_TRUE(ours.has_value());
    EXPECT_EQ(*ours, *theirs);
    EXPECT_EQ(*ours, Bytes(expected.begin(), expected.end()));
  }
}

// What follows the Adler-32 is left to the caller, who sees where it began.
TEST(PngInflate, BytesAfterTheStreamAreReportedNotRead) {
  const Bytes raw = Payload(1, 500, 9);
  Bytes z = Compress(raw, 6, Z_DEFAULT_STRATEGY);
  const size_t end = z.size();
  z.insert(z.end(), {1, 2, 3, 4, 5});
  const TOurs o = Ours(z, raw.size());
  EXPECT_EQ(o.Result.Stop, TInflateStop::StreamEnd);
  EXPECT_TRUE(o.Result.AdlerChecked);
  EXPECT_EQ(o.Result.Read, end);
  EXPECT_EQ(o.Out, raw);
  EXPECT_FALSE(OursWhole(z).has_value());
}

}  // namespace
