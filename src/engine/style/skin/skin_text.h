#pragma once
// Skin text: what a skin class writes of its owner's state, and the value
// form its value lines use. A section describes one object:
//
//   [Toolbar]
//   class=TRdPanel
//   Color=clBtnFace
//   Font.Style=[fsBold]
//   Hint='It'#39's a '  +  'long one'
//   Items[0].Width=10
//   Picture.Data={  89504E47...  0D0A1A0A...}
//
// UTF-8, lines ended by CR LF. Collections are flattened into one line per
// item property ("Items[i]."); the texts a user types (Caption, Text,
// Lines.Strings) and DesignSize are left out. Values keep to one line
// (rtl/value_text.h, kSkinLine) and numbers use "." whatever the locale.
// Portable.

#include "rtl/classes.h"
#include "rtl/streams.h"
#include "rtl/writer.h"

// Parses one value (rtl/value_text.h grammar) and writes its binary form to
// `stream`. Raises EParserError for text that is not a value.
void TextToBinary(StringView text, TStream& stream);

// The section text of a component image ("TPF0", header, properties, end
// of list; children are not read). The section is named after the object,
// or its class when the object has no name. Raises EReadError for a damaged
// image, "Error reading <section>.<path>: <type code>" for a value type the
// format does not know.
String BinaryToSkinText(TStream& binary);

// The framework writer with the skin's choice of properties.
class TSkinWriter : public TWriter {
 public:
  // References to components and published methods are written against
  // `root` (may be null).
  TSkinWriter(TStream& stream, TComponent* root) : TWriter(stream) {
    root_ = root;
    lookup_root_ = root;
  }
  // The stored published properties of `instance` in declaration order,
  // except skin classes (the skin describes them itself) and the place in
  // the parent (Left, Top, Width, Height, TabOrder); then its defined
  // properties. Nested objects are written whole by the framework writer.
  void WriteSkinProperties(const TPersistent& instance);
};

// A component image of `instance` as a skin section: `class_name` (the
// style group) and `object_name` in the header, then the skin properties.
void WriteSkinImage(TStream& stream, const String& class_name, const String& object_name,
                    const TPersistent& instance, TComponent* root);
