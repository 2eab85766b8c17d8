/*
 * Keeps at most one graphic in a picture, replacing it as a whole. Copying, type forcing,
 * streaming and file loading all end in TakeGraphic, which attaches the picture's change and
 * progress events and fires OnChange. The "Data" stream holds a length byte, the graphic's class
 * name, then the graphic's own data. Reading that stream looks the name up among the registered
 * formats. File loading picks the class from the extension and hands the new graphic over only
 * after it has loaded.
 */
#include "vcl/picture.h"

#include "vcl/win_api.h"

#include "rtl/filenames.h"
#include "rtl/filer.h"
#include "rtl/sysutils.h"
#include "rtl/wide_string.h"
#include "vcl/bitmap.h"
#include "vcl/file_formats.h"
#include "vcl/icon.h"
#include "vcl/replaceable.h"

RD_DEFINE_CLASS(TPicture)

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

// Fires Changed even when `graphic` is null, so clearing the picture is announced as well.
void TPicture::TakeGraphic(TGraphicPtr graphic) {
  graphic_ = std::move(graphic);
  if (graphic_) {
    graphic_->OnChange = MakeEvent<&TPicture::Changed>(this);
    graphic_->OnProgress = MakeEvent<&TPicture::GraphicProgress>(this);
  }
  Changed(this);
}

void TPicture::SetGraphic(const TGraphic* graphic) {
  if (!graphic) {
    TakeGraphic(nullptr);
    return;
  }
  // The source stays with the caller. The picture owns a new instance of the same class, filled by
  // Assign.
  TGraphicPtr copy = CreateGraphic(graphic->ClassType());
  copy->Assign(graphic);
  TakeGraphic(std::move(copy));
}

template <class T>
T& TPicture::ForceType() {
  // When the current graphic is not a T, or there is none, it is replaced by an empty T, which
  // fires Changed. Otherwise the existing graphic is returned unchanged.
  if (!ObjectAs<T>(graphic_.get())) TakeGraphic(std::make_unique<T>());
  return static_cast<T&>(*graphic_);
}

TBitmap& TPicture::Bitmap() { return ForceType<TBitmap>(); }
TIcon& TPicture::Icon() { return ForceType<TIcon>(); }

void TPicture::Assign(const TPersistent* source) {
  if (!source) {
    SetGraphic(nullptr);
  } else if (auto* picture = ObjectAs<TPicture>(source)) {
    // Assigning a picture to itself leaves the graphic as it is and fires no change.
    if (picture != this) SetGraphic(picture->graphic_.get());
  } else if (auto* graphic = ObjectAs<TGraphic>(source)) {
    SetGraphic(graphic);
  } else {
    inherited::Assign(source);
  }
}

void TPicture::AssignTo(TPersistent* dest) const {
  if (ObjectAs<TGraphic>(dest)) {
    // The destination receives null when the picture has no graphic.
    dest->Assign(graphic_.get());
  } else {
    inherited::AssignTo(dest);
  }
}

void TPicture::LoadFromFile(const String& file_name) { PictureLoadFromFileSlot(*this, file_name); }

void TPicture::SaveToFile(const String& file_name) const {
  if (graphic_) graphic_->SaveToFile(file_name);
}

void TPicture::DefineProperties(TFiler& filer) { PictureDefinePropertiesSlot(*this, filer); }

// The graphic's OnChange arrives here, and it is reported with the picture as sender.
void TPicture::Changed(TObject*) { OnChange(this); }

void TPicture::ForwardProgressOf(TGraphic& graphic) { graphic.OnProgress = MakeEvent<&TPicture::GraphicProgress>(this); }

void TPicture::GraphicProgress(TObject* sender, TProgressStage stage, uint8_t percent_done, bool redraw_now,
                               const TRect& rect, const String& message) {
  OnProgress(sender, stage, percent_done, redraw_now, rect, message);
}

namespace {

void ReadPictureData(TPicture& picture, TStream& stream) {
  uint8_t length = 0;
  // Reads the length byte first. A length of 0 gives an empty name, and the picture ends up
  // without a graphic.
  stream.ReadBuffer(&length, 1);
  std::string name(length, '\0');
  if (length > 0) stream.ReadBuffer(name.data(), length);
  const String class_name = Utf8ToString(name);
  TGraphicPtr graphic;
  if (TClass graphic_class = GraphicFileFormats().FindClassName(class_name)) {
    graphic = CreateGraphic(graphic_class);
    graphic->ReadData(stream);
  } else if (!class_name.empty()) {
    // The picture stays empty; say why, since the stored picture is lost.
    const String text = u"TPicture: graphic class " + class_name + u" is not registered";
    OutputDebugStringW(WideCStr(text));
  }
  // The old graphic is replaced even when no graphic was read.
  picture.TakeGraphic(std::move(graphic));
}

void WritePictureData(const TPicture& picture, TStream& stream) {
  const TGraphic* graphic = picture.Graphic();
  // Class names are identifiers: ASCII, well below 256 characters.
  const std::string name = graphic ? StringToUtf8(graphic->ClassName()).substr(0, 255) : std::string();
  const uint8_t length = static_cast<uint8_t>(name.size());
  stream.WriteBuffer(&length, 1);
  if (length > 0) stream.WriteBuffer(name.data(), length);
  if (graphic) graphic->WriteData(stream);
}

}  // namespace

void DefinePictureData(TPicture& picture, TFiler& filer, const TStreamProc& read, const TStreamProc& write) {
  const TGraphic* graphic = picture.Graphic();
  bool has_data = graphic != nullptr;
  if (auto* ancestor = ObjectAs<TPicture>(filer.Ancestor())) {
    const TGraphic* theirs = ancestor->Graphic();
    // The property is written only when the graphic differs from the ancestor's. Both null, the
    // same object, or equal content write nothing.
    has_data = !(graphic == theirs || (graphic && theirs && graphic->Equals(theirs)));
  }
  filer.DefineBinaryProperty(u"Data", read, write, has_data);
}

void DefaultPictureDefineProperties(TPicture& picture, TFiler& filer) {
  DefinePictureData(
      picture, filer, [&picture](TStream& stream) { ReadPictureData(picture, stream); },
      [&picture](TStream& stream) { WritePictureData(picture, stream); });
}

void LoadPictureByExtension(TPicture& picture, const String& file_name, TClass (*find_class)(StringView extension)) {
  String extension = ExtractFileExt(file_name);
  // Drops the leading dot, so "photo.bmp" looks up "bmp". A name without an extension looks up an
  // empty string, and the message then reads "(.)".
  if (!extension.empty()) extension.erase(0, 1);
  const TClass graphic_class = find_class(extension);
  if (!graphic_class) throw EInvalidGraphic(Format(u"Unknown picture file extension (.%s)", {extension}));
  TGraphicPtr graphic = CreateGraphic(graphic_class);
  // Progress events reach OnProgress during loading, although the picture does not hold the
  // graphic yet.
  picture.ForwardProgressOf(*graphic);
  graphic->LoadFromFile(file_name);
  // Reached only when loading did not throw. On an exception the new graphic is discarded and the
  // picture keeps its old one.
  picture.TakeGraphic(std::move(graphic));
}

void DefaultPictureLoadFromFile(TPicture& picture, const String& file_name) {
  LoadPictureByExtension(picture, file_name, [](StringView extension) { return GraphicFileFormats().FindExt(extension); });
}
