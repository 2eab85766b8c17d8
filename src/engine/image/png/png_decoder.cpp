#include "engine/image/png/png_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "engine/image/png/png_errors.h"
#include "engine/image/png/png_format.h"
#include "engine/image/png/png_inflate.h"

namespace {

uint32_t ReadBigEndian32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

std::unique_ptr<uint8_t[]> AllocateBytes(uint64_t bytes, const TPngPixelTarget& t) {
  if (bytes > kMaxPngBufferBytes) RaisePngOutOfMemory(bytes, t.Width, t.Height);
  uint8_t* p = new (std::nothrow) uint8_t[size_t(bytes)];
  if (!p) RaisePngOutOfMemory(bytes, t.Width, t.Height);
  return std::unique_ptr<uint8_t[]>(p);
}

// Hands out the pieces of zlib data of a captured run, each after its CRC
// check (unless told that the run was checked before).
class TIdatPieces {
 public:
  TIdatPieces(const uint8_t* run, size_t size, uint32_t first_length, bool check_crc = true)
      : run_(run), size_(size), first_length_(first_length), check_crc_(check_crc) {}

  // The next piece's data, or false at the end of the run.
  bool Next(const uint8_t*& data, uint32_t& length) {
    static const uint8_t kIdat[4] = {'I', 'D', 'A', 'T'};
    size_t data_at;
    if (!started_) {
      started_ = true;
      length = first_length_;
      data_at = 0;
    } else {
      if (pos_ == size_) return false;
      if (size_ - pos_ < 8) RaisePng<EPngTruncated>(u"The PNG image data are truncated.");
      length = ReadBigEndian32(run_ + pos_);
      if (std::memcmp(run_ + pos_ + 4, kIdat, 4) != 0) RaisePng<EPngInvalidChunk>(u"The PNG image data are not framed as IDAT chunks.");
      data_at = pos_ + 8;
    }
    if (data_at > size_ || size_ - data_at < uint64_t(length) + 4) RaisePng<EPngTruncated>(u"The PNG image data are truncated.");
    if (check_crc_ && uint32_t(crc32(crc32(0, kIdat, 4), run_ + data_at, length)) != ReadBigEndian32(run_ + data_at + length))
      RaisePng<EPngInvalidCRC>(u"CRC error in the PNG image data (IDAT).");
    data = run_ + data_at;
    pos_ = data_at + length + 4;
    return true;
  }

 private:
  const uint8_t* run_;
  size_t size_;
  uint32_t first_length_;
  bool check_crc_;
  size_t pos_ = 0;
  bool started_ = false;
};

// The zlib data of a captured run in one piece of memory, every IDAT checked
// against its CRC: a lone piece is used where it stands, several are joined.
// zlib then works through one input; a piece boundary would force a return
// from inflate, and each return costs zlib a copy of its window.
class TImageData {
 public:
  TImageData(const uint8_t* run, size_t size, uint32_t first_length, const TPngPixelTarget& t) {
    TIdatPieces checked(run, size, first_length);
    const uint8_t* data;
    uint32_t length;
    int pieces = 0;
    while (checked.Next(data, length)) {
      if (length == 0) continue;
      data_ = data;
      size_ += length;
      ++pieces;
    }
    if (pieces < 2) return;
    joined_ = AllocateBytes(size_, t);
    uint8_t* to = joined_.get();
    TIdatPieces walked(run, size, first_length, false);
    while (walked.Next(data, length)) {
      std::memcpy(to, data, length);
      to += length;
    }
    data_ = joined_.get();
  }

  const uint8_t* Data() const { return data_; }
  uint64_t Size() const { return size_; }

 private:
  std::unique_ptr<uint8_t[]> joined_;
  const uint8_t* data_ = nullptr;
  uint64_t size_ = 0;
};

// The zlib stream of the image data. zlib inflates the deflate data raw; the
// two header bytes and the Adler-32 at the end are checked here, the sum with
// the codec's vector kernel instead of zlib's byte loop.
class TImageDataStream {
 public:
  TImageDataStream(const TImageData& data, const TPngKernels& kernels)
      : next_(data.Data()), left_(data.Size()), kernels_(kernels) {
    uint8_t cmf, flg;
    if (!NextByte(cmf) || !NextByte(flg)) RaisePng<EPngTruncated>(u"The PNG image data end before the last row.");
    const int window_bits = CheckZlibHeader(cmf, flg);
    if (inflateInit2(&z_, -window_bits) != Z_OK) RaisePng<EPNGZLIBError>(u"zlib could not start inflating.");
    open_ = true;
  }
  ~TImageDataStream() {
    if (open_) inflateEnd(&z_);
  }
  TImageDataStream(const TImageDataStream&) = delete;
  TImageDataStream& operator=(const TImageDataStream&) = delete;

  bool Ended() const { return ended_; }

  // Inflates into [out, out + size) until it is full, the stream ends or zlib
  // can go no further; returns the bytes written. Z_FINISH tells zlib that the
  // space holds all the rest, so that it keeps no window of its own.
  size_t Inflate(uint8_t* out, size_t size, int flush) {
    z_.next_out = out;
    z_.avail_out = uInt(size);
    while (z_.avail_out > 0 && !ended_) {
      // At the end of the data zlib may still hold output of the last match.
      if (z_.avail_in == 0) NextInput();
      const uInt in_before = z_.avail_in, out_before = z_.avail_out;
      const int rc = inflate(&z_, flush);
      if (rc == Z_STREAM_END) ended_ = true;
      else if (rc != Z_OK && rc != Z_BUF_ERROR) RaiseZlibError(z_.msg ? z_.msg : "unknown");
      if (z_.avail_in == in_before && z_.avail_out == out_before) break;
    }
    const size_t written = size - z_.avail_out;
    adler_ = kernels_.Adler32(adler_, out, written);
    return written;
  }

  // After the end of the deflate data: the stored Adler-32 must match. A
  // stream cut off before it is tolerated, as it is after the last row.
  void CheckAdler() {
    uint32_t stored = 0;
    for (int k = 0; k < 4; ++k) {
      uint8_t byte;
      if (!NextByte(byte)) return;
      stored = stored << 8 | byte;
    }
    if (stored != adler_) RaiseZlibError("incorrect data check");
  }

 private:
  // Hands zlib the next part of the data (its counts are 32-bit); false at the end.
  bool NextInput() {
    if (left_ == 0) return false;
    const uInt part = uInt(std::min<uint64_t>(left_, uint64_t(1) << 30));
    z_.next_in = const_cast<Bytef*>(next_);
    z_.avail_in = part;
    next_ += part;
    left_ -= part;
    return true;
  }

  bool NextByte(uint8_t& byte) {
    if (z_.avail_in == 0 && !NextInput()) return false;
    byte = *z_.next_in++;
    --z_.avail_in;
    return true;
  }

  const uint8_t* next_;
  uint64_t left_;
  const TPngKernels& kernels_;
  z_stream z_{};
  bool open_ = false;
  bool ended_ = false;
  uint32_t adler_ = 1;
};

// Yields unfiltered rows of the inflated run and undoes each row's filter in
// place against the previous row of the same pass. Image data of up to
// kWhole bytes (a 1024 x 1024 RGBA picture) are inflated in one go into one
// buffer by our own inflater, which is much faster than zlib and costs a
// small file little to start. Larger ones go through zlib in blocks into a
// working buffer that stays in the second-level cache while its rows are
// worked on: a whole second copy of a large filtered image would cost more
// memory than the faster inflater saves time.
class TRowInflater {
 public:
  TRowInflater(const TImageData& data, const TPngKernels& kernels, int bytes_per_pixel, size_t max_row_bytes,
               uint64_t total_bytes, const TPngPixelTarget& t)
      : kernels_(kernels), bpp_(bytes_per_pixel) {
    constexpr uint64_t kWhole = 4 << 20;
    constexpr uint64_t kBlock = 96 * 1024;
    zeros_ = AllocateBytes(uint64_t(max_row_bytes) + 16, t);
    std::memset(zeros_.get(), 0, max_row_bytes + 16);
    prior_ = zeros_.get();
    if (total_bytes <= kWhole) {
      // The room past the rows keeps the inflater on its fast loop to the
      // last row. Whatever the stream holds after the image is not wanted; a
      // stream cut off after the last row is tolerated.
      capacity_ = size_t(total_bytes);
      buffer_ = AllocateBytes(uint64_t(capacity_) + kInflateFastRoom + 16, t);
      filled_ = InflateZlib(data.Data(), size_t(data.Size()), buffer_.get(), capacity_ + kInflateFastRoom).Written;
      return;
    }
    const uint64_t stride = uint64_t(max_row_bytes) + 1;
    // Whole rows, so that (without interlacing) no row is left over to move.
    capacity_ = size_t(std::min<uint64_t>(total_bytes, std::max<uint64_t>(kBlock / stride, 2) * stride));
    flush_ = capacity_ == total_bytes ? Z_FINISH : Z_NO_FLUSH;
    buffer_ = AllocateBytes(uint64_t(capacity_) + kZlibSlack + 16, t);
    prior_store_ = AllocateBytes(uint64_t(max_row_bytes) + 16, t);
    stream_.emplace(data, kernels);
  }

  void StartPass() { prior_ = zeros_.get(); }

  const uint8_t* NextRow(size_t row_bytes) {
    const size_t stride = row_bytes + 1;
    while (filled_ - pos_ < stride) Refill();
    uint8_t* row = buffer_.get() + pos_;
    pos_ += stride;
    if (!UnfilterRow(kernels_, row[0], row + 1, prior_, row_bytes, bpp_))
      RaisePng<EPngInvalidChunk>(u"Unknown row filter in the PNG image data.");
    prior_ = row + 1;
    prior_bytes_ = row_bytes;
    return row + 1;
  }

  // After the last row: checks the end of a stream zlib inflates (its
  // Adler-32; the inflater in one go checked it already). Data after the
  // image and a stream cut off after the last row are tolerated.
  void Finish() {
    if (!stream_) return;
    if (!stream_->Ended()) {
      uint8_t sink[64];
      if (stream_->Inflate(sink, sizeof sink, Z_NO_FLUSH) > 0 || !stream_->Ended()) return;
    }
    stream_->CheckAdler();
  }

 private:
  [[noreturn]] static void RaiseTruncated() { RaisePng<EPngTruncated>(u"The PNG image data end before the last row."); }

  void Refill() {
    if (!stream_) RaiseTruncated();
    if (pos_ > 0) {
      if (prior_ != zeros_.get()) {
        std::memcpy(prior_store_.get(), prior_, prior_bytes_);
        prior_ = prior_store_.get();
      }
      std::memmove(buffer_.get(), buffer_.get() + pos_, filled_ - pos_);
      filled_ -= pos_;
      pos_ = 0;
    }
    const size_t space = capacity_ + kZlibSlack - filled_;
    const size_t written = stream_->Ended() ? 0 : stream_->Inflate(buffer_.get() + filled_, space, flush_);
    if (written == 0) RaiseTruncated();
    filled_ += written;
  }

  // zlib decodes with its fast loop only while at least 258 bytes of output
  // space are left, and byte by byte after that: room past the rows keeps a
  // block's last rows on the fast loop.
  static constexpr size_t kZlibSlack = 258;

  std::optional<TImageDataStream> stream_;  // large images only
  const TPngKernels& kernels_;
  int bpp_;
  int flush_ = Z_NO_FLUSH;
  std::unique_ptr<uint8_t[]> buffer_, zeros_, prior_store_;
  size_t capacity_ = 0, filled_ = 0, pos_ = 0;
  const uint8_t* prior_ = nullptr;
  size_t prior_bytes_ = 0;
};

void ZeroTarget(const TPngPixelTarget& t) {
  const size_t bytes = t.BytesPerRow * t.Height;
  if (t.Pixels) std::memset(t.Pixels, 0, bytes);
  if (t.Extra) std::memset(t.Extra, 0, bytes);
  if (t.Alpha) std::memset(t.Alpha, 0, size_t(t.Width) * t.Height);
}

void Decode(const uint8_t* run, size_t run_size, uint32_t first_length, bool interlaced, const TPngPixelTarget& t) {
  const TPngKernels& kernels = PngKernels();
  const int bits = PngBitsPerPixel(t.ColorType, t.BitDepth);
  const int bytes_per_pixel = std::max(1, bits / 8);
  const uint64_t row_bytes = PngRowBytes(t.Width, bits);
  const TImageData data(run, run_size, first_length, t);

  if (!interlaced) {
    TRowInflater rows(data, kernels, bytes_per_pixel, size_t(row_bytes), (row_bytes + 1) * t.Height, t);
    for (uint32_t y = 0; y < t.Height; ++y) ExpandRow(kernels, t, rows.NextRow(size_t(row_bytes)), y);
    rows.Finish();
    return;
  }

  uint64_t total = 0;
  for (const TAdam7Pass& p : kAdam7) {
    const uint32_t pw = Adam7Extent(t.Width, p.X0, p.DX), ph = Adam7Extent(t.Height, p.Y0, p.DY);
    if (pw && ph) total += (PngRowBytes(pw, bits) + 1) * ph;
  }
  auto full = AllocateBytes(row_bytes * t.Height + 16, t);
  std::memset(full.get(), 0, size_t(row_bytes * t.Height));
  TRowInflater rows(data, kernels, bytes_per_pixel, size_t(row_bytes), total, t);
  for (const TAdam7Pass& p : kAdam7) {
    const uint32_t pw = Adam7Extent(t.Width, p.X0, p.DX), ph = Adam7Extent(t.Height, p.Y0, p.DY);
    if (!pw || !ph) continue;
    rows.StartPass();
    const size_t pass_bytes = size_t(PngRowBytes(pw, bits));
    for (uint32_t j = 0; j < ph; ++j) {
      uint8_t* dst = full.get() + size_t(p.Y0 + j * p.DY) * row_bytes;
      ScatterPixels(rows.NextRow(pass_bytes), dst, pw, bits, p.X0, p.DX);
    }
  }
  rows.Finish();
  for (uint32_t y = 0; y < t.Height; ++y) ExpandRow(kernels, t, full.get() + size_t(y) * row_bytes, y);
}

}  // namespace

void DecodeIdatRun(const uint8_t* run, size_t run_size, uint32_t first_length, bool interlaced,
                   const TPngPixelTarget& target) {
  try {
    Decode(run, run_size, first_length, interlaced, target);
  } catch (...) {
    ZeroTarget(target);
    throw;
  }
}
