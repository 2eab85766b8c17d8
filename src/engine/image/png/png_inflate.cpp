#include "engine/image/png/png_inflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "engine/image/png/png_errors.h"
#include "engine/image/png/png_kernels.h"

namespace {

// ---- Decoding tables ---------------------------------------------------------
//
// A code is decoded by looking up its next bits (the stream packs codes from
// their first bit, so tables are indexed by bit-reversed codes) in a primary
// table; codes longer than its index hold a link to a subtable there, indexed
// by the bits that follow. An entry packs:
//   bits 0-4    the bits to drop for the code (a link: the primary bits; an
//               invalid entry: the bits looked at to find it invalid)
//   bits 8-12   the extra bits after the code (a link: the subtable's index bits)
//   bits 13-15  the kind
//   bits 16-31  the value: literal byte, base length or distance, subtable start

constexpr uint32_t kLiteral = 1u << 13;
constexpr uint32_t kLink = 1u << 14;
constexpr uint32_t kStop = 1u << 15;  // value 0: end of block; 1: a code outside the set
constexpr uint32_t kEndOfBlock = kStop, kInvalidCode = 1u << 16 | kStop;

constexpr uint32_t MakeEntry(uint32_t value, uint32_t kind, uint32_t extra) { return value << 16 | kind | extra << 8; }
constexpr uint32_t CodeBits(uint32_t e) { return e & 31; }
constexpr uint32_t ExtraBits(uint32_t e) { return (e >> 8) & 31; }
constexpr uint32_t Value(uint32_t e) { return e >> 16; }
constexpr uint64_t LowBits(uint64_t v, uint32_t n) { return v & ((uint64_t(1) << n) - 1); }

constexpr int kMaxCodeBits = 15;
constexpr int kLitSymbols = 288, kDistSymbols = 32, kLengthSymbols = 19;
constexpr int kLitBits = 11, kDistBits = 8, kLengthBits = 7;
// Subtables hold the codes longer than the primary index. A subtable of s
// index bits is made only for a complete subtree with a leaf s levels down,
// which has at least s + 1 leaves: so at most (codes) × 2^s / (s + 1) entries.
constexpr size_t kLitTableSize = (1 << kLitBits) + 286 * 16 / 5;     // s <= 4
constexpr size_t kDistTableSize = (1 << kDistBits) + 30 * 128 / 8;  // s <= 7
constexpr size_t kLengthTableSize = 1 << kLengthBits;

// What each symbol means, without its code's bits.
constexpr std::array<uint32_t, kLitSymbols> MakeLitSymbols() {
  std::array<uint32_t, kLitSymbols> s{};
  for (int i = 0; i < 256; ++i) s[i] = MakeEntry(uint32_t(i), kLiteral, 0);
  s[256] = kEndOfBlock;
  uint32_t base = 3;
  for (int i = 0; i < 28; ++i) {
    const uint32_t extra = i < 8 ? 0 : uint32_t(i - 4) / 4;
    s[257 + i] = MakeEntry(base, 0, extra);
    base += 1u << extra;
  }
  s[285] = MakeEntry(258, 0, 0);
  s[286] = s[287] = kInvalidCode;
  return s;
}

constexpr std::array<uint32_t, kDistSymbols> MakeDistSymbols() {
  std::array<uint32_t, kDistSymbols> s{};
  uint32_t base = 1;
  for (int i = 0; i < 30; ++i) {
    const uint32_t extra = i < 4 ? 0 : uint32_t(i - 2) / 2;
    s[i] = MakeEntry(base, 0, extra);
    base += 1u << extra;
  }
  s[30] = s[31] = kInvalidCode;
  return s;
}

constexpr std::array<uint32_t, kLengthSymbols> MakeLengthSymbols() {
  std::array<uint32_t, kLengthSymbols> s{};
  for (int i = 0; i < kLengthSymbols; ++i) s[i] = MakeEntry(uint32_t(i), 0, 0);
  return s;
}

constexpr auto kLitSymbolEntries = MakeLitSymbols();
constexpr auto kDistSymbolEntries = MakeDistSymbols();
constexpr auto kLengthSymbolEntries = MakeLengthSymbols();

constexpr std::array<uint8_t, 256> MakeByteReversal() {
  std::array<uint8_t, 256> r{};
  for (int i = 0; i < 256; ++i)
    for (int b = 0; b < 8; ++b)
      if (i & (1 << b)) r[i] |= uint8_t(0x80 >> b);
  return r;
}
constexpr auto kByteReversal = MakeByteReversal();

constexpr uint32_t Reversed(uint32_t code, int bits) {
  const uint32_t r16 = uint32_t(kByteReversal[code & 0xFF]) << 8 | kByteReversal[(code >> 8) & 0xFF];
  return r16 >> (16 - bits);
}

enum class TCodeSet { Complete, MayBeSparse };  // sparse: one-bit codes may leave room, the set may be empty

// Fills `table` for the code of `count` lengths (0 = symbol unused).
// Returns false for an over-subscribed set, and for an incomplete or empty
// one unless `sparse` allows it: a set whose longest code has one bit may
// leave the other code unused, and a distance set may be empty. Unused codes
// decode as kInvalidCode.
constexpr bool BuildTable(const uint8_t* lengths, int count, const uint32_t* symbols, int primary, TCodeSet sparse,
                          uint32_t* table, size_t table_size) {
  int per_length[kMaxCodeBits + 1] = {};
  for (int s = 0; s < count; ++s) ++per_length[lengths[s]];
  per_length[0] = 0;
  int longest = kMaxCodeBits;
  while (longest > 0 && per_length[longest] == 0) --longest;
  int left = 1;  // codes still free at the current length
  for (int len = 1; len <= kMaxCodeBits; ++len) {
    left = left * 2 - per_length[len];
    if (left < 0) return false;
  }
  const bool sparse_ok = sparse == TCodeSet::MayBeSparse && longest <= 1;
  if (left > 0 && !sparse_ok) return false;
  const size_t primary_size = size_t(1) << primary;
  if (left > 0)
    for (size_t i = 0; i < primary_size; ++i) table[i] = kInvalidCode | uint32_t(primary);
  if (longest == 0) return true;

  // The symbols in code order: by length, then by symbol.
  int start[kMaxCodeBits + 2] = {};
  for (int len = 1; len <= kMaxCodeBits; ++len) start[len + 1] = start[len] + per_length[len];
  uint16_t sorted[kLitSymbols] = {};
  for (int s = 0; s < count; ++s)
    if (lengths[s]) sorted[start[lengths[s]]++] = uint16_t(s);

  int unplaced[kMaxCodeBits + 1] = {};
  for (int len = 0; len <= kMaxCodeBits; ++len) unplaced[len] = per_length[len];
  const int codes = start[kMaxCodeBits];  // every symbol with a length, now at its end
  uint32_t code = 0;
  int len = 1;
  size_t next_subtable = primary_size;
  uint32_t open_prefix = ~0u, sub_start = 0;
  for (int k = 0; k < codes; ++k) {
    const int sym = sorted[k];
    while (lengths[sym] > len) {
      code <<= 1;
      ++len;
    }
    const uint32_t reversed = Reversed(code, len);
    const uint32_t entry = symbols[sym] | uint32_t(len);
    if (len <= primary) {
      for (size_t i = reversed; i < primary_size; i += size_t(1) << len) table[i] = entry;
    } else {
      const uint32_t prefix = reversed & uint32_t(primary_size - 1);
      if (prefix != open_prefix) {
        // The subtable must reach as deep as the last code under this prefix:
        // the subtree fills in code order, from this code on.
        int sub_bits = len - primary, room = 1 << sub_bits;
        for (int depth = len;; ++depth) {
          room -= unplaced[depth];
          if (room <= 0 || depth == kMaxCodeBits) break;
          room *= 2;
          ++sub_bits;
        }
        if (next_subtable + (size_t(1) << sub_bits) > table_size) return false;
        open_prefix = prefix;
        sub_start = uint32_t(next_subtable);
        next_subtable += size_t(1) << sub_bits;
        table[prefix] = MakeEntry(sub_start, kLink, uint32_t(sub_bits)) | uint32_t(primary);
      }
      const uint32_t sub_bits = ExtraBits(table[prefix]);
      for (size_t i = reversed >> primary; i < (size_t(1) << sub_bits); i += size_t(1) << (len - primary))
        table[sub_start + i] = entry;
    }
    --unplaced[len];
    ++code;
  }
  return true;
}

constexpr std::array<uint32_t, kLitTableSize> MakeFixedLitTable() {
  uint8_t lengths[kLitSymbols] = {};
  for (int s = 0; s < kLitSymbols; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
  std::array<uint32_t, kLitTableSize> t{};
  BuildTable(lengths, kLitSymbols, kLitSymbolEntries.data(), kLitBits, TCodeSet::Complete, t.data(), t.size());
  return t;
}

constexpr std::array<uint32_t, kDistTableSize> MakeFixedDistTable() {
  uint8_t lengths[kDistSymbols] = {};
  for (uint8_t& l : lengths) l = 5;
  std::array<uint32_t, kDistTableSize> t{};
  BuildTable(lengths, kDistSymbols, kDistSymbolEntries.data(), kDistBits, TCodeSet::Complete, t.data(), t.size());
  return t;
}

constexpr auto kFixedLitTable = MakeFixedLitTable();
constexpr auto kFixedDistTable = MakeFixedDistTable();

// ---- Bits ------------------------------------------------------------------------

// The input's bits, lowest first, in a 64-bit buffer. Bits above `count` are
// zero or the next input byte's (the wide refill loads a whole word), never
// anything else, so a careful refill may OR bytes over them.
struct TBitReader {
  const uint8_t* in;
  const uint8_t* end;
  uint64_t bits = 0;
  uint32_t count = 0;

  // Needs at least 8 input bytes left: loads a word and takes its whole bytes.
  void RefillWide() {
    uint64_t word;
    std::memcpy(&word, in, 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    bits |= word << count;
    const uint32_t taken = (63 - count) >> 3;
    in += taken;
    count += taken * 8;
  }
  // Byte by byte up to 57 bits or the input's end.
  void RefillCareful() {
    while (count <= 56 && in < end) {
      bits |= uint64_t(*in++) << count;
      count += 8;
    }
  }
  void Refill() {
    if (end - in >= 8) RefillWide();
    else RefillCareful();
  }
  void Drop(uint32_t n) {
    bits >>= n;
    count -= n;
  }
  // Drops the bits up to the next byte boundary and hands the buffered whole
  // bytes back to the input, for byte-wise reading.
  void AlignToInput() {
    Drop(count & 7);
    in -= count / 8;
    bits = 0;
    count = 0;
  }
};

// ---- Inflating ------------------------------------------------------------------------

// Output room the wide loop keeps: a longest match plus the overshoot of its
// 8-byte copies.
constexpr size_t kWideRoom = kInflateFastRoom;

void Copy8(uint8_t* to, const uint8_t* from) {
  uint64_t v;
  std::memcpy(&v, from, 8);
  std::memcpy(to, &v, 8);
}

// Copies a match whose bytes may overlap its source, 8 bytes at a time; may
// write up to 7 bytes past its end, so wants that much room after it.
void CopyMatchWide(uint8_t* out, size_t distance, size_t length) {
  uint8_t* const stop = out + length;
  const uint8_t* from = out - distance;
  if (distance < 8) {
    if (distance == 1) {
      const uint64_t v = from[0] * 0x0101010101010101ull;
      for (; out < stop; out += 8) std::memcpy(out, &v, 8);
      return;
    }
    // The pattern repeats every `distance` bytes, so also every multiple of
    // it: write one period of at least 8 bytes, then copy words from that far back.
    const size_t period = distance * ((8 + distance - 1) / distance);
    const size_t first = std::min(length, period);
    for (size_t i = 0; i < first; ++i) out[i] = from[i];
    if (first == length) return;
    out += first;
    from = out - period;
  }
  for (; out < stop; out += 8, from += 8) Copy8(out, from);
}

enum class TBlockEnd { EndOfBlock, NearEdge, OutputFull, InputEnd };

class TInflater {
 public:
  TInflater(const uint8_t* in, size_t size, uint8_t* out, size_t capacity)
      : reader_{in, in + size}, in_begin_(in), out_begin_(out), out_(out), out_end_(out + capacity) {}

  TInflateStop Run() {
    for (;;) {
      reader_.Refill();
      if (reader_.count < 3) return TInflateStop::InputEnd;
      const bool final = reader_.bits & 1;
      const uint32_t type = (reader_.bits >> 1) & 3;
      reader_.Drop(3);
      TBlockEnd end;
      if (type == 0) end = StoredBlock();
      else if (type == 1) end = CodedBlock(kFixedLitTable.data(), kFixedDistTable.data());
      else if (type == 2) end = DynamicBlock();
      else RaiseZlibError("invalid block type");
      if (end == TBlockEnd::OutputFull) return TInflateStop::OutputFull;
      if (end == TBlockEnd::InputEnd) return TInflateStop::InputEnd;
      if (final) {
        reader_.AlignToInput();
        return TInflateStop::StreamEnd;
      }
    }
  }

  size_t Written() const { return size_t(out_ - out_begin_); }
  size_t Read() const { return size_t(reader_.in - in_begin_); }

 private:
  TBlockEnd StoredBlock() {
    reader_.AlignToInput();
    const uint8_t* in = reader_.in;
    if (reader_.end - in < 4) return TBlockEnd::InputEnd;
    const size_t length = size_t(in[0] | in[1] << 8);
    if (length != size_t(~(in[2] | in[3] << 8) & 0xFFFF)) RaiseZlibError("invalid stored block lengths");
    in += 4;
    const size_t input_left = size_t(reader_.end - in), output_left = size_t(out_end_ - out_);
    const size_t n = std::min({length, input_left, output_left});
    if (n) std::memcpy(out_, in, n);
    out_ += n;
    reader_.in = in + n;
    if (n == length) return TBlockEnd::EndOfBlock;
    return n == output_left ? TBlockEnd::OutputFull : TBlockEnd::InputEnd;
  }

  TBlockEnd DynamicBlock() {
    reader_.Refill();
    if (reader_.count < 14) return TBlockEnd::InputEnd;
    const int lit_count = 257 + int(reader_.bits & 31);
    const int dist_count = 1 + int((reader_.bits >> 5) & 31);
    const int length_count = 4 + int((reader_.bits >> 10) & 15);
    reader_.Drop(14);
    if (lit_count > 286 || dist_count > 30) RaiseZlibError("too many length or distance symbols");

    static constexpr uint8_t kLengthOrder[kLengthSymbols] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    uint8_t length_lengths[kLengthSymbols] = {};
    for (int i = 0; i < length_count; ++i) {
      reader_.Refill();
      if (reader_.count < 3) return TBlockEnd::InputEnd;
      length_lengths[kLengthOrder[i]] = uint8_t(reader_.bits & 7);
      reader_.Drop(3);
    }
    uint32_t length_table[kLengthTableSize];
    if (!BuildTable(length_lengths, kLengthSymbols, kLengthSymbolEntries.data(), kLengthBits, TCodeSet::Complete,
                    length_table, kLengthTableSize))
      RaiseZlibError("invalid code lengths set");

    uint8_t lengths[286 + 30];
    const int total = lit_count + dist_count;
    for (int i = 0; i < total;) {
      reader_.Refill();
      const uint32_t e = length_table[reader_.bits & (kLengthTableSize - 1)];
      const uint32_t code_bits = CodeBits(e), sym = Value(e);
      if (code_bits > reader_.count) return TBlockEnd::InputEnd;
      if (sym < 16) {
        reader_.Drop(code_bits);
        lengths[i++] = uint8_t(sym);
        continue;
      }
      // 16: the previous length 3-6 times; 17: 3-10 zeros; 18: 11-138 zeros.
      const uint32_t extra = sym == 16 ? 2 : sym == 17 ? 3 : 7;
      if (code_bits + extra > reader_.count) return TBlockEnd::InputEnd;
      const int repeat = (sym == 18 ? 11 : 3) + int(LowBits(reader_.bits >> code_bits, extra));
      reader_.Drop(code_bits + extra);
      if (sym == 16 && i == 0) RaiseZlibError("invalid bit length repeat");
      if (repeat > total - i) RaiseZlibError("invalid bit length repeat");
      const uint8_t value = sym == 16 ? lengths[i - 1] : 0;
      for (int r = 0; r < repeat; ++r) lengths[i++] = value;
    }
    if (lengths[256] == 0) RaiseZlibError("invalid code -- missing end-of-block");
    if (!BuildTable(lengths, lit_count, kLitSymbolEntries.data(), kLitBits, TCodeSet::MayBeSparse, lit_table_,
                    kLitTableSize))
      RaiseZlibError("invalid literal/lengths set");
    if (!BuildTable(lengths + lit_count, dist_count, kDistSymbolEntries.data(), kDistBits, TCodeSet::MayBeSparse,
                    dist_table_, kDistTableSize))
      RaiseZlibError("invalid distances set");
    return CodedBlock(lit_table_, dist_table_);
  }

  TBlockEnd CodedBlock(const uint32_t* lit, const uint32_t* dist) {
    const TBlockEnd end = DecodeCodes<true>(lit, dist);
    return end == TBlockEnd::NearEdge ? DecodeCodes<false>(lit, dist) : end;
  }

  // Decodes literals and matches up to the end of the block. The wide loop
  // (kWide) runs while 8 input bytes and kWideRoom output bytes are left, so
  // that it needs no check of either: one refill gives the 48 bits of a
  // longest length and distance. The careful loop checks every bit and byte
  // (and still copies a match 8 bytes at a time where the room allows).
  template <bool kWide>
  TBlockEnd DecodeCodes(const uint32_t* lit, const uint32_t* dist) {
    // Locals, not members: stores through the output pointer could alias them.
    TBitReader r = reader_;
    uint8_t* out = out_;
    uint8_t* const out_end = out_end_;
    uint8_t* const out_begin = out_begin_;
    TBlockEnd result;
    for (;;) {
      if constexpr (kWide) {
        if (r.end - r.in < 8 || size_t(out_end - out) < kWideRoom) {
          result = TBlockEnd::NearEdge;
          break;
        }
        r.RefillWide();
      } else {
        r.Refill();
      }
      uint32_t e = lit[r.bits & ((1u << kLitBits) - 1)];
      if (e & kLink) e = lit[Value(e) + LowBits(r.bits >> kLitBits, ExtraBits(e))];
      const uint32_t code_bits = CodeBits(e);
      if (!kWide && code_bits > r.count) {
        result = TBlockEnd::InputEnd;
        break;
      }
      if (e & kLiteral) {
        if (!kWide && out == out_end) {
          result = TBlockEnd::OutputFull;
          break;
        }
        *out++ = uint8_t(Value(e));
        r.Drop(code_bits);
        if constexpr (kWide) {
          // A refill leaves bits for three literals (links carry no literal flag).
          for (int more = 0; more < 2; ++more) {
            e = lit[r.bits & ((1u << kLitBits) - 1)];
            if (!(e & kLiteral)) break;
            *out++ = uint8_t(Value(e));
            r.Drop(CodeBits(e));
          }
        }
        continue;
      }
      if (e == (kEndOfBlock | code_bits)) {
        r.Drop(code_bits);
        result = TBlockEnd::EndOfBlock;
        break;
      }
      if (e & kStop) RaiseZlibError("invalid literal/length code");
      const uint32_t length_bits = code_bits + ExtraBits(e);
      if (!kWide && length_bits > r.count) {
        result = TBlockEnd::InputEnd;
        break;
      }
      const size_t length = Value(e) + size_t(LowBits(r.bits >> code_bits, ExtraBits(e)));
      r.Drop(length_bits);

      if constexpr (!kWide) r.Refill();
      uint32_t d = dist[r.bits & ((1u << kDistBits) - 1)];
      if (d & kLink) d = dist[Value(d) + LowBits(r.bits >> kDistBits, ExtraBits(d))];
      const uint32_t dist_code_bits = CodeBits(d), dist_bits = dist_code_bits + ExtraBits(d);
      if (!kWide && (dist_code_bits > r.count || (!(d & kStop) && dist_bits > r.count))) {
        result = TBlockEnd::InputEnd;
        break;
      }
      if (d & kStop) RaiseZlibError("invalid distance code");
      const size_t distance = Value(d) + size_t(LowBits(r.bits >> dist_code_bits, ExtraBits(d)));
      r.Drop(dist_bits);
      if (distance > size_t(out - out_begin)) RaiseZlibError("invalid distance too far back");

      if (kWide || size_t(out_end - out) >= length + 8) {
        CopyMatchWide(out, distance, length);
        out += length;
      } else {
        const size_t n = std::min(length, size_t(out_end - out));
        const uint8_t* from = out - distance;
        for (size_t i = 0; i < n; ++i) out[i] = from[i];
        out += n;
        if (n < length) {
          result = TBlockEnd::OutputFull;
          break;
        }
      }
    }
    reader_ = r;
    out_ = out;
    return result;
  }

  TBitReader reader_;
  const uint8_t* const in_begin_;
  uint8_t* const out_begin_;
  uint8_t* out_;
  uint8_t* const out_end_;
  uint32_t lit_table_[kLitTableSize];
  uint32_t dist_table_[kDistTableSize];
};

}  // namespace

void RaiseZlibError(const char* message) {
  String text = u"zlib error in the PNG image data: ";
  text += Utf8ToString(message);
  RaisePng<EPNGZLIBError>(text);
}

int CheckZlibHeader(uint8_t cmf, uint8_t flg) {
  if ((cmf & 0x0F) != 8) RaiseZlibError("unknown compression method");
  const int window_bits = (cmf >> 4) + 8;
  if (window_bits > 15) RaiseZlibError("invalid window size");
  if ((cmf << 8 | flg) % 31 != 0) RaiseZlibError("incorrect header check");
  if (flg & 0x20) RaiseZlibError("a preset dictionary is not allowed");
  return window_bits;
}

TInflateResult InflateZlib(const uint8_t* in, size_t size, uint8_t* out, size_t capacity) {
  TInflateResult result;
  if (size < 2) return result;
  CheckZlibHeader(in[0], in[1]);
  TInflater inflater(in + 2, size - 2, out, capacity);
  result.Stop = inflater.Run();
  result.Written = inflater.Written();
  result.Read = 2 + inflater.Read();
  if (result.Stop != TInflateStop::StreamEnd || size - result.Read < 4) return result;
  const uint8_t* a = in + result.Read;
  const uint32_t stored = uint32_t(a[0]) << 24 | uint32_t(a[1]) << 16 | uint32_t(a[2]) << 8 | a[3];
  if (stored != PngKernels().Adler32(1, out, result.Written)) RaiseZlibError("incorrect data check");
  result.AdlerChecked = true;
  result.Read += 4;
  return result;
}
