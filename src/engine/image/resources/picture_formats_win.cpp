/*
 * Maps class names and file extensions to graphic classes. The PNG aliases and "TIcon" are checked
 * first; other names go to the framework's format list. Registering rewrites that list to use the
 * engine's PNG, RDG and icon classes, and unregistering takes the engine's classes out again.
 */
#include "engine/image/resources/picture_formats_win.h"

#include <algorithm>

#include "engine/image/picture/png_image_win.h"
#include "engine/image/rdg/rdg_image_win.h"
#include "engine/image/resources/engine_icon_win.h"
#include "rtl/textutils.h"
#include "vcl/file_formats.h"

TClass FindGraphicClass(StringView class_name) {
  for (StringView png : {u"TPngImage", u"TPNGGraphic", u"TRaZuvePng"}) {
    if (SameText(class_name, png)) return &TPngImage::StaticClass();
  }
  if (SameText(class_name, u"TIcon")) return &TEngineIcon::StaticClass();
  return GraphicFileFormats().FindClassName(class_name);
}

TClass FindGraphicClassByExtension(StringView extension) {
  if (SameText(extension, u"png")) return &TPngImage::StaticClass();
  // An empty extension gives null without a lookup.
  return extension.empty() ? nullptr : GraphicFileFormats().FindExt(extension);
}

void RegisterEnginePictureFormats() {
  TFileFormatsList& formats = GraphicFileFormats();
  std::vector<TFileFormat> entries = formats.Entries();
  // Entries without an extension, and the framework's png entry, are dropped. The PNG entry added
  // below is then the only one for "png".
  std::erase_if(entries, [](const TFileFormat& f) { return f.Extension.empty() || SameText(f.Extension, u"png"); });
  for (TFileFormat& entry : entries) {
    // The icon class is swapped in place, keeping each entry's extension and description.
    if (entry.GraphicClass == &TIcon::StaticClass()) entry.GraphicClass = &TEngineIcon::StaticClass();
  }
  formats.SetEntries(std::move(entries));
  formats.Add(u"PNG", u"Png Image", &TPngImage::StaticClass());
  formats.Add(u"RDG", u"Rdg Image", &TRdgImage::StaticClass());
}

void UnregisterEnginePictureFormats() {
  TFileFormatsList& formats = GraphicFileFormats();
  std::vector<TFileFormat> entries = formats.Entries();
  std::erase_if(entries, [](const TFileFormat& f) {
    // This also removes the icon entries swapped in on registering. That is why "ICO" is added
    // back with the framework's icon below.
    return f.GraphicClass == &TPngImage::StaticClass() || f.GraphicClass == &TRdgImage::StaticClass() ||
           f.GraphicClass == &TEngineIcon::StaticClass();
  });
  formats.SetEntries(std::move(entries));
  formats.Add(u"ICO", u"Icons", &TIcon::StaticClass());
}
