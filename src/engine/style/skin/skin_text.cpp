/*
 * Converts between a component image and the text of one skin section. SkinTextWriter reads the
 * image in the order WriteSkinImage writes it: signature, prefix, class name, object name,
 * properties. It names the section, flattens each collection into indexed paths and formats every
 * other value on one line through TValueTextFormatter. TextToBinary goes the other way for a
 * single value. TSkinWriter chooses which properties an image holds, and WriteSkinImage closes the
 * property list and then an empty child list, of which the reader takes only the first.
 */
#include "engine/style/skin/skin_text.h"

#include <array>

#include "rtl/parser.h"
#include "rtl/reader.h"
#include "rtl/sysutils.h"
#include "rtl/value_text.h"

namespace {

// Each Items call passes depth + 1, so an image nested deeper than this raises instead of
// recursing without bound.
constexpr int kMaxCollectionDepth = 32;

// What a user types and what the designer derives: never part of a look.
bool IsLeftOut(StringView name) {
  // Compared with SameText against the bare property name rather than the path, so a Caption
  // inside a collection item is left out too.
  static constexpr std::array<StringView, 4> kLeftOut = {u"Caption", u"Text", u"Lines.Strings", u"DesignSize"};
  for (StringView left_out : kLeftOut) {
    if (SameText(name, left_out)) return true;
  }
  return false;
}

// Where a skin class sits in its parent is the layout's business.
bool IsPlacement(StringView name) {
  // Only WriteSkinProperties consults this; BinaryToSkinText still prints such lines when an image
  // holds them.
  static constexpr std::array<StringView, 5> kPlacement = {u"Left", u"Top", u"Width", u"Height", u"TabOrder"};
  for (StringView placement : kPlacement) {
    if (SameText(name, placement)) return true;
  }
  return false;
}

class SkinTextWriter {
 public:
  // values_ reads through reader_, which is declared before it and so is built first.
  explicit SkinTextWriter(TStream& binary) : reader_(binary), values_(reader_, TValueTextLayout::kSkinLine) {}

  String Run() {
    reader_.ReadSignature();
    TFilerFlags flags;
    int32_t position;
    reader_.ReadPrefix(flags, position);
    const String class_name = reader_.ReadStr();
    const String object_name = reader_.ReadStr();
    // For example, an image of class TRdPanel named Toolbar starts with
    // "[Toolbar]\r\nclass=TRdPanel\r\n", and an unnamed one with "[TRdPanel]".
    section_ = object_name.empty() ? class_name : object_name;
    out_ = u"[" + section_ + u"]\r\nclass=" + class_name + u"\r\n";
    Properties(u"", 0);
    return std::move(out_);
  }

 private:
  void Properties(const String& prefix, int depth) {
    // depth counts collection levels: 0 for the top level, one more per nested collection.
    if (depth > kMaxCollectionDepth) throw EReadError(u"Invalid stream format");
    while (!reader_.EndOfList()) {
      const String name = reader_.ReadStr();
      const String path = prefix + name;
      const TValueType type = reader_.NextValue();
      // The message joins section and path, as in "Error reading Toolbar.Color: " followed by the
      // type code.
      if (type > kLastValueType) {
        throw EReadError(Format(u"Error reading %s%s%s: %s", {section_, u".", path, IntToStr(int32_t{type})}));
      }
      if (IsLeftOut(name)) {
        // SkipValue consumes the whole value, a collection included, so nothing of it reaches the
        // text.
        reader_.SkipValue();
      } else if (type == vaCollection) {
        Items(path, depth);
      } else {
        out_ += path + u"=";
        values_.AppendValue(out_, 0);
        out_ += u"\r\n";
      }
    }
    reader_.ReadListEnd();
  }

  // One line per item property; the items' stored order numbers are dropped.
  void Items(const String& path, int depth) {
    // Consumes the vaCollection marker that NextValue only peeked at.
    reader_.ReadValue();
    for (int32_t index = 0; !reader_.EndOfList(); ++index) {
      const TValueType next = reader_.NextValue();
      // An item may carry a stored order number; it is read and dropped, so items are numbered by
      // position from 0.
      if (next == vaInt8 || next == vaInt16 || next == vaInt32) reader_.ReadInteger();
      reader_.ReadListBegin();
      // For example, the Width of the second item of Items becomes the line "Items[1].Width=...".
      Properties(path + u"[" + IntToStr(index) + u"].", depth + 1);
    }
    reader_.ReadListEnd();
  }

  TReader reader_;
  TValueTextFormatter values_;
  String section_;
  String out_;
};

}  // namespace

void TextToBinary(StringView text, TStream& stream) {
  TParser parser{String(text)};
  TWriter writer(stream);
  ParseValueText(parser, writer, TValueTextLayout::kSkinLine);
}

String BinaryToSkinText(TStream& binary) { return SkinTextWriter(binary).Run(); }

void TSkinWriter::WriteSkinProperties(const TPersistent& instance) {
  for (const TPropInfo* prop : instance.ClassType()->Properties()) {
    // Matches only that exact class name (ignoring case), not classes derived from it.
    if (prop->Kind() == tkClass && SameText(prop->PropType().ClassType()->ClassName(), u"TRdSkinClass")) continue;
    if (IsPlacement(prop->Name()) || !prop->IsStored(instance)) continue;
    WriteProperty(instance, *prop);
  }
  // DefineProperties is not const, hence the cast; defined properties, such as the Left and Top
  // that TComponent defines, do not pass through IsPlacement.
  const_cast<TPersistent&>(instance).DefineProperties(*this);
}

void WriteSkinImage(TStream& stream, const String& class_name, const String& object_name,
                    const TPersistent& instance, TComponent* root) {
  TSkinWriter writer(stream, root);
  writer.WriteSignature();
  writer.WritePrefix({}, 0);
  writer.WriteStr(class_name);
  writer.WriteStr(object_name);
  writer.WriteSkinProperties(instance);
  // The first end closes the property list and the second an empty child list.
  writer.WriteListEnd();
  writer.WriteListEnd();
}
