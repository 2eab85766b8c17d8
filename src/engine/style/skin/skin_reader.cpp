/*
 * Applies one skin value line to an object. ApplyValue stores the path and value and converts a
 * parsed value into the shared stream. ReadPropPath then walks the dotted segments through object
 * properties and collection items, asking the host about ignored prefixes. The last segment is set
 * by ReadPropValue, which converts plain text or reads the binary by property kind. A name that is
 * no published property is offered to the object's defined properties, and the host hears what was
 * set, taken or missing.
 */
#include "engine/style/skin/skin_reader.h"

#include "engine/style/skin/skin_text.h"
#include "rtl/collections.h"
#include "rtl/sysutils.h"

RD_DEFINE_CLASS(TSkinReader)

namespace {

bool IsParsedValue(StringView value) {
  return !value.empty() && StringView(u"#'(<[{").find(value[0]) != StringView::npos;
}

// "Items[2]" -> "Items" and 2; false (segment unchanged) when it holds no
// 32-bit integer index.
bool SplitIndex(String& segment, int32_t& index) {
  // For "Items[2]": open is 5, the text between is "2", and the segment becomes "Items". "Items[]"
  // fails because an empty text is no integer.
  if (segment.size() <= 1 || segment.back() != u']') return false;
  const size_t open = segment.rfind(u'[');
  if (open == String::npos) return false;
  if (!TryStrToInt(StringView(segment).substr(open + 1, segment.size() - open - 2), index)) return false;
  segment.resize(open);
  return true;
}

}  // namespace

TSkinReader::TSkinReader(TMemoryStream& stream, TSkinValueHost& host)
    : TReader(stream), stream_(stream), host_(host) {}

void TSkinReader::ApplyValue(TPersistent& instance, StringView path, StringView value) {
  // Assigned, not rebuilt: one reader serves a skin class's lines and keeps
  // their buffers.
  path_.assign(path);
  value_.assign(value);
  plain_ = !IsParsedValue(value);
  // Cleared for every line so a plain value never sees the previous line's binary.
  stream_.Clear();
  if (!plain_) {
    TextToBinary(value_, stream_);
    stream_.SetPosition(0);
  }
  ReadPropPath(instance);
}

void TSkinReader::ReadPropPath(TPersistent& start) {
  TPersistent* instance = &start;
  size_t from = 0;
  for (;;) {
    const size_t dot = path_.find(u'.', from);
    String segment = path_.substr(from, dot == String::npos ? String::npos : dot - from);
    // Set for each segment, so after the loop PropName holds the last segment.
    SetPropName(segment);
    if (dot == String::npos) break;

    int32_t index = 0;
    const bool indexed = SplitIndex(segment, index);
    // For "Items[2].Width" both "Items" and "Items[2]" are checked against the ignore list.
    if (indexed && host_.IsIgnored(segment)) return;
    if (host_.IsIgnored(StringView(path_).substr(0, dot))) return;
    const TPropInfo* prop = instance->ClassType()->FindProperty(segment);
    // An intermediate name that is no property: the whole path becomes the name, a parsed value is
    // offered to the object's defined properties, and what is left is reported as missing with
    // last_segment false.
    if (!prop) {
      SetPropName(path_);
      if (!plain_) OfferDefinedValue(*instance);
      ReportMissing(false);
      return;
    }
    auto* next = prop->Kind() == tkClass ? ObjectAs<TPersistent>(GetObjectProp(*instance, *prop)) : nullptr;
    if (!next) return;
    // An index on an object that is not a collection is dropped and the walk continues into the
    // object itself.
    if (auto* collection = indexed ? ObjectAs<TCollection>(next) : nullptr) {
      // A negative index is as far out of range as one past the end.
      if (index < 0 || index >= collection->Count()) return;
      next = collection->Items(index);
    }
    instance = next;
    from = dot + 1;
  }

  if (const TPropInfo* prop = instance->ClassType()->FindProperty(PropName())) {
    ReadPropValue(*instance, *prop);
    host_.PropertySet(*instance, prop->Name());
    return;
  }
  // Not published: maybe one of the object's defined properties (a
  // picture's data). An empty name ("Font.") names none.
  if (PropName().empty() || !host_.MayTakeDefinedValue(*instance)) return;
  // Defined properties read from the stream, so plain text has to be converted first.
  if (plain_) {
    try {
      TextToBinary(value_, stream_);
    } catch (const EParserError&) {
      // Plain text that is no value at all: no defined property can take it.
      ReportMissing(true);
      return;
    }
    stream_.SetPosition(0);
  }
  OfferDefinedValue(*instance);
  // An empty name after the offer means a defined property consumed the value.
  if (PropName().empty()) host_.DefinedValueTaken(*instance);
  ReportMissing(true);
}

void TSkinReader::OfferDefinedValue(TPersistent& instance) { instance.DefineProperties(*this); }

void TSkinReader::ReportMissing(bool last_segment) {
  const String& name = PropName();
  if (name.empty() || name[0] == u'#' || name[0] == u'/') return;  // consumed, or a comment
  host_.PropertyMissing(name, last_segment);
}

void TSkinReader::ReadPropValue(TPersistent& instance, const TPropInfo& prop) {
  // Without a setter only a subcomponent object goes on; every other read-only property is
  // skipped.
  if (!prop.HasSetter()) {
    auto* sub = prop.Kind() == tkClass ? ObjectAs<TComponent>(GetObjectProp(instance, prop)) : nullptr;
    if (!sub || !sub->ComponentStyle().Contains(csSubComponent)) return;
  }
  if (plain_) {
    ReadPlainValue(instance, prop);
  } else {
    ReadBinaryValue(instance, prop);
  }
}

void TSkinReader::SetIntegerIdent(TPersistent& instance, const TPropInfo& prop, StringView ident) {
  int32_t value;
  const TIdentToInt to_int = FindIdentToInt(prop.PropType());
  if (!to_int || !to_int(ident, value)) throw EReadError(u"Invalid Ident value: " + path_ + u"=" + value_);
  SetOrdProp(instance, prop, value);
}

void TSkinReader::ReadPlainValue(TPersistent& instance, const TPropInfo& prop) {
  const TTypeInfo& type = prop.PropType();
  switch (prop.Kind()) {
    case tkInteger: {
      int32_t value;
      // A number is tried first, then a name such as "clRed" through the type's identifier map.
      if (TryStrToInt(value_, value)) {
        SetOrdProp(instance, prop, value);
      } else {
        SetIntegerIdent(instance, prop, value_);
      }
      return;
    }
    case tkChar:
    case tkWChar:
      // No character to take: the property keeps its value.
      if (!value_.empty()) SetOrdProp(instance, prop, value_[0]);
      return;
    case tkEnumeration: {
      // An unknown name applies nothing (like an unreadable number) rather
      // than failing the lines after it.
      const int32_t value = GetEnumValue(type, value_);
      if (value >= 0) SetOrdProp(instance, prop, value);
      return;
    }
    case tkFloat: {
      double value;
      // The invariant format means "1.5" is read with a dot whatever the locale.
      if (TryStrToFloat(value_, value, TFormatSettings::Invariant())) SetFloatProp(instance, prop, value);
      return;
    }
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
      SetStrProp(instance, prop, value_);
      return;
    case tkSet:
      SetOrdProp(instance, prop, StringToSet(type, value_));
      return;
    case tkClass:
      // An empty value clears an object property that has a setter, unless that property holds a
      // collection.
      if (value_.empty() && prop.HasSetter() && !ObjectAs<TCollection>(GetObjectProp(instance, prop))) {
        SetObjectProp(instance, prop, nullptr);
      }
      return;
    case tkInt64: {
      int64_t value;
      if (TryStrToInt64(value_, value)) SetInt64Prop(instance, prop, value);
      return;
    }
    default:
      return;
  }
}

void TSkinReader::ReadBinaryValue(TPersistent& instance, const TPropInfo& prop) {
  switch (prop.Kind()) {
    case tkInteger:
      // A name goes through SetIntegerIdent, so an unknown one raises the same "Invalid Ident
      // value" error as plain text.
      if (NextValue() == vaIdent) {
        SetIntegerIdent(instance, prop, ReadIdent());
      } else {
        TReader::ReadPropValue(instance, prop);
      }
      return;
    case tkEnumeration: {
      const int32_t value = GetEnumValue(prop.PropType(), ReadIdent());
      if (value >= 0) SetOrdProp(instance, prop, value);
      return;
    }
    case tkClass:
      // Only "nil" has a meaning here: references and collections are no skin's business.
      if (NextValue() == vaNil && prop.HasSetter()) {
        // Consumes the nil marker before the property is cleared.
        ReadValue();
        SetObjectProp(instance, prop, nullptr);
      }
      return;
    case tkChar:
    case tkWChar:
    case tkFloat:
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
    case tkSet:
    case tkInt64:
      TReader::ReadPropValue(instance, prop);
      return;
    default:
      return;
  }
}
