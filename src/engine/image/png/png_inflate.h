#pragma once
// Inflating a zlib stream held whole in memory into one output buffer: the
// image data of every PNG file but the large ones. Decoding straight into
// the final buffer, with no window of its own, no return per input piece and
// tables built on the stack, costs a small file far less than a streaming
// inflater does.

#include <cstddef>
#include <cstdint>

enum class TInflateStop {
  StreamEnd,   // the final block ended
  OutputFull,  // the stream has more to write than the output holds (the output is then full)
  InputEnd,    // the input ends inside the deflate data
};

struct TInflateResult {
  TInflateStop Stop = TInflateStop::InputEnd;
  size_t Written = 0;         // bytes written from the start of the output
  size_t Read = 0;            // after a stream end: input bytes up to the deflate data's end, Adler-32 included if checked
  bool AdlerChecked = false;  // the stream ended, its Adler-32 followed and matched
};

// Output room past what a caller wants that keeps InflateZlib on its fast
// loop to the end (the slower careful loop takes the last bytes otherwise).
inline constexpr size_t kInflateFastRoom = 258 + 8;

// Checks the two-byte header of a zlib stream and returns the window's bits
// (8..15). Raises EPNGZLIBError for another method, a window above 32 KB, a
// wrong check value or a preset dictionary.
int CheckZlibHeader(uint8_t cmf, uint8_t flg);

// Raises EPNGZLIBError, its message "zlib error in the PNG image data: " + `message`.
[[noreturn]] void RaiseZlibError(const char* message);

// Inflates the zlib stream in[0, size) into out[0, capacity), reading and
// writing nothing outside either. After the final block the Adler-32 is
// checked when its four bytes are there. Raises EPNGZLIBError for a bad
// header, malformed deflate data (an unknown block type, a stored block's
// length not matching its complement, an over-subscribed or incomplete code
// set, a code that is not in its set, a repeat with no length before it or
// beyond the code lengths, a distance beyond the bytes written so far) and
// for an Adler-32 that does not match. As in zlib, a literal/length or
// distance set of one single one-bit code, and an empty distance set, are
// allowed: only the codes they lack are refused, where they occur. What a
// caller makes of a stream cut short, one that writes more than it asked for
// or bytes after the Adler-32 is its own choice: the result tells.
TInflateResult InflateZlib(const uint8_t* in, size_t size, uint8_t* out, size_t capacity);
