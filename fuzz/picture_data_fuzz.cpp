// Pictures stored in forms ("Data" properties): any bytes read as a stored
// picture give a class name or a read error, and the graphic data after it
// is read the way the picture would read it: PNG data (whatever the name
// says, once the signature is seen) through the PNG codec, an RDG picture's
// descriptor through the descriptor, and the descriptor's picture rectangle
// copied out of PNG pictures of each kind of pixel layout the way an RDG
// picture is copied into a PNG. Never a crash, a leak, a hang or a read past
// the property's end.

#include <cstddef>
#include <cstdint>

#include "engine/image/png/png_errors.h"
#include "engine/image/png/png_gamma.h"
#include "engine/image/png/png_io.h"
#include "engine/image/picture/png_picture.h"
#include "engine/image/rdg/rdg_descriptor.h"
#include "engine/image/resources/picture_data_header.h"
#include "rtl/exceptions.h"
#include "rtl/textutils.h"

namespace {

// Headers of up to this many pixels are decoded (more only costs time).
constexpr uint64_t kMaxPixels = uint64_t(1) << 18;

bool IsPngClassName(StringView name) {
  return SameText(name, u"TPngImage") || SameText(name, u"TPNGGraphic") || SameText(name, u"TRaZuvePng");
}

void DecodeStoredPng(TStream& stream) {
  uint8_t identity[256];
  SetIdentityGamma(identity);
  try {
    TPNGList list = ReadPng(stream);
    const TChunkIHDR& header = *list.Header();
    if (uint64_t(header.Width) * uint64_t(header.Height) <= kMaxPixels) DecodePngPixels(list, true, identity);
  } catch (const EPngError&) {
  }
}

// Copies the rectangle out of a small picture of each layout: the new size is
// the rectangle's, its top left corner the origin in the old picture, as an
// RDG picture's copy into a PNG does.
void CopyRectangleIntoPngs(const TRdgRect& rect) {
  if (rect.IsZero() || uint64_t(rect.Width()) * uint64_t(rect.Height()) > kMaxPixels) return;
  struct TLayout {
    uint8_t ColorType, BitDepth;
    bool Want32Bit;
  };
  static constexpr TLayout kLayouts[] = {{6, 8, true}, {2, 8, false}, {3, 4, false}, {0, 1, false}, {4, 16, false}};
  for (const TLayout& layout : kLayouts) {
    TPngPicture picture;
    picture.CreateBlank(layout.ColorType, layout.BitDepth, layout.Want32Bit, 5, 7);
    try {
      picture.ResizeEx(rect.Width(), rect.Height(), rect.Top, rect.Left, 0);
    } catch (const EPngError&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The property's bytes, as the form reader hands them over: nothing past
  // them can be reached.
  TResourceStream stream(data, int64_t(size));
  TPictureDataHeader header;
  try {
    header = ReadPictureDataHeader(stream);
  } catch (const EReadError&) {
    return 0;
  }
  if (header.PngFollows || IsPngClassName(header.ClassName)) {
    DecodeStoredPng(stream);
  } else if (header.ClassName == u"TRdgImage") {
    TStringValueList lines;
    lines.LoadFromStream(stream);
    TRdgDescriptor rdg;
    rdg.ApplyValues(&lines, false, true);
    CopyRectangleIntoPngs(rdg.ImgRect);
  }
  return 0;
}
