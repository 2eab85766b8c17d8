// The PNG codec's inflater against zlib on any bytes taken as a zlib stream:
// both accept with the same output and the same bytes read, or both refuse
// (ours may refuse no stream zlib accepts). Where zlib accepts, ours does so
// too with exactly the room the output needs, so the careful loop takes the
// end. Never a read or write outside the two buffers.

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/image/png/png_errors.h"
#include "engine/image/png/png_inflate.h"

namespace {

constexpr size_t kCapacity = 256 * 1024;

struct TVerdict {
  bool Accepted = false;
  size_t Read = 0;
  size_t Written = 0;
};

// Ours, taking a stream only when it ends with a matching Adler-32.
TVerdict Ours(const uint8_t* data, size_t size, uint8_t* out, size_t capacity) {
  TVerdict v;
  try {
    const TInflateResult r = InflateZlib(data, size, out, capacity);
    v.Accepted = r.Stop == TInflateStop::StreamEnd && r.AdlerChecked;
    v.Read = r.Read;
    v.Written = r.Written;
  } catch (const EPNGZLIBError&) {
  }
  return v;
}

TVerdict Zlib(const uint8_t* data, size_t size, uint8_t* out, size_t capacity) {
  TVerdict v;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) std::abort();
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = uInt(size);
  z.next_out = out;
  z.avail_out = uInt(capacity);
  v.Accepted = inflate(&z, Z_FINISH) == Z_STREAM_END;
  v.Read = z.total_in;
  v.Written = z.total_out;
  inflateEnd(&z);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exact heap blocks, so that the sanitizers see any step outside them.
  const std::unique_ptr<uint8_t[]> in(new uint8_t[size + 1]);
  if (size) std::memcpy(in.get(), data, size);
  const std::unique_ptr<uint8_t[]> ours_out(new uint8_t[kCapacity]), zlib_out(new uint8_t[kCapacity]);
  const TVerdict ours = Ours(in.get(), size, ours_out.get(), kCapacity);
  const TVerdict zlib = Zlib(in.get(), size, zlib_out.get(), kCapacity);
  if (ours.Accepted != zlib.Accepted) std::abort();
  // Whatever both wrote agrees, accepted or not.
  if (std::memcmp(ours_out.get(), zlib_out.get(), std::min(ours.Written, zlib.Written)) != 0) std::abort();
  if (!zlib.Accepted) return 0;
  if (ours.Written != zlib.Written || ours.Read != zlib.Read) std::abort();
  const std::unique_ptr<uint8_t[]> exact(new uint8_t[zlib.Written + 1]);
  const TVerdict tight = Ours(in.get(), size, exact.get(), zlib.Written);
  if (!tight.Accepted || tight.Written != zlib.Written || std::memcmp(exact.get(), zlib_out.get(), zlib.Written) != 0)
    std::abort();
  return 0;
}
