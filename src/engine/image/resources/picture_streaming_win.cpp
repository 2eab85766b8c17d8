/*
 * Puts the engine's versions into the framework's picture DefineProperties and LoadFromFile slots,
 * and takes them out again. When a form is read, a "Text" property goes to an RDG picture. When it
 * is written, a picture holding an RDG picture writes through that picture's own properties. Every
 * other case uses the binary picture data: a header with the class name, then the graphic's own
 * data.
 */
#include "engine/image/resources/picture_streaming_win.h"

#include "engine/image/picture/png_image_win.h"
#include "engine/image/rdg/rdg_image_win.h"
#include "engine/image/resources/picture_data_header.h"
#include "engine/image/resources/picture_formats_win.h"
#include "rtl/exceptions.h"
#include "rtl/reader.h"
#include "rtl/sysutils.h"
#include "rtl/textutils.h"
#include "rtl/wide_string.h"
#include "rtl/writer.h"
#include "vcl/bitmap.h"
#include "vcl/picture.h"
#include "vcl/replaceable.h"

namespace {

// A class other than TBitmap and TPngImage becomes TPngImage when the header says PNG data follow,
// and so does a class name for which no class is found. With no class, no graphic is read, and a
// non-empty name only yields a debug line.
void ReadPictureData(TPicture& picture, TStream& stream) {
  const TPictureDataHeader header = ReadPictureDataHeader(stream);
  TClass graphic_class = FindGraphicClass(header.ClassName);
  if (graphic_class != &TBitmap::StaticClass() && graphic_class != &TPngImage::StaticClass() && header.PngFollows) {
    graphic_class = &TPngImage::StaticClass();
  }
  TGraphicPtr graphic;
  if (graphic_class) {
    graphic = CreateGraphic(graphic_class);
    graphic->ReadData(stream);
  } else if (!header.ClassName.empty()) {
    const String text = u"RaZuve\\GraphicClass not finded: " + header.ClassName + u".";
    OutputDebugStringW(WideCStr(text));
  }
  picture.TakeGraphic(std::move(graphic));
}

// With no graphic, only a header with an empty class name is written, and no data follow it.
void WritePictureData(const TPicture& picture, TStream& stream) {
  const TGraphic* graphic = picture.Graphic();
  WritePictureDataHeader(stream, graphic ? graphic->ClassName() : String());
  if (graphic) graphic->WriteData(stream);
}

// The descriptor read as the picture's "Text" property, into the picture's
// RDG picture or a new one.
void ReadRdgText(TPicture& picture, TReader& reader) {
  if (auto* rdg = ObjectAs<TRdgImage>(picture.Graphic())) {
    rdg->DefineProperties(reader);
    return;
  }
  // The new RDG picture reaches the picture only after its descriptor was read. A failure leaves
  // the picture's graphic as it was and rethrows with "rdg:" in front of the message.
  TGraphicPtr image(CreateObject<TRdgImage>());
  try {
    image->DefineProperties(reader);
  } catch (Exception& error) {
    error.SetMessage(u"rdg:" + error.Message());
    throw;
  }
  picture.TakeGraphic(std::move(image));
}

void EnginePictureDefineProperties(TPicture& picture, TFiler& filer) {
  if (auto* reader = dynamic_cast<TReader*>(&filer); reader && SameText(reader->PropName(), u"Text")) {
    ReadRdgText(picture, *reader);
    return;
  }
  TGraphic* graphic = picture.Graphic();
  if (dynamic_cast<TWriter*>(&filer) && ObjectAs<TRdgImage>(graphic)) {
    graphic->DefineProperties(filer);
    return;
  }
  DefinePictureData(
      picture, filer, [&picture](TStream& stream) { ReadPictureData(picture, stream); },
      [&picture](TStream& stream) { WritePictureData(picture, stream); });
}

void EnginePictureLoadFromFile(TPicture& picture, const String& file_name) {
  LoadPictureByExtension(picture, file_name, FindGraphicClassByExtension);
}

}  // namespace

bool InstallPictureStreaming() {
  // When the second slot cannot be replaced, the first is restored, so a false result leaves both
  // slots as they were.
  if (!PictureDefinePropertiesSlot.Replace(&EnginePictureDefineProperties)) return false;
  if (!PictureLoadFromFileSlot.Replace(&EnginePictureLoadFromFile)) {
    PictureDefinePropertiesSlot.Restore();
    return false;
  }
  return true;
}

void RemovePictureStreaming() {
  PictureLoadFromFileSlot.Restore();
  PictureDefinePropertiesSlot.Restore();
}
