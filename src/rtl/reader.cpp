/*
 * Reads the binary component format (signature, prefixed component headers, typed values, nested
 * lists) into live components. ReadRootComponent and ReadRootInto set up the per-image state.
 * ReadComponent creates or finds each component and hands it to the component's ReadState;
 * ReadData then reads the component's properties and children with owner and parent adjusted.
 * References to components are queued as fixups and resolved against the root once the image is
 * read, and then Loaded runs on every loaded component. On failure, the components created so far
 * are deleted again, last first. Depth counters bound the recursion on damaged input.
 */
#include "rtl/reader.h"

#include <algorithm>
#include <cstring>

#include "rtl/collections.h"
#include "rtl/extended80.h"
#include "rtl/numbers.h"
#include "rtl/sysutils.h"

RD_DEFINE_CLASS(TReader)

namespace {

// Deeper nesting of lists, collections or components than this is taken
// for a damaged stream (and keeps malformed input from exhausting the stack).
constexpr int kMaxDepth = 200;

[[noreturn]] void InvalidStream() { throw EReadError(u"Invalid stream format"); }

template <class T>
T ReadLittleEndian(TReader& r) {
  uint8_t bytes[sizeof(T)];
  r.Read(bytes, sizeof(T));
  std::make_unsigned_t<T> bits = 0;
  // Bytes are assembled low byte first, so the result does not depend on host byte order: the
  // bytes 0x34 0x12 give 0x1234 for an int16.
  for (size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<std::make_unsigned_t<T>>(bytes[i]) << (8 * i);
  return static_cast<T>(bits);
}

template <class F, class U>
F ReadFloatBits(TReader& r) {
  const U bits = ReadLittleEndian<U>(r);
  F value;
  // memcpy reinterprets the integer bits as the floating-point type of the same size.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

String ReadLatin1(TReader& r, int32_t count) {
  std::string bytes(static_cast<size_t>(count), '\0');
  r.Read(bytes.data(), count);
  String s(bytes.size(), u'\0');
  // Each byte becomes the code point of the same value. Casting through uint8_t keeps bytes above
  // 127 from turning negative.
  std::transform(bytes.begin(), bytes.end(), s.begin(), [](char c) { return static_cast<uint8_t>(c); });
  return s;
}

class DepthGuard {
 public:
  explicit DepthGuard(int& depth) : depth_(depth) {
    // The constructor undoes its own increment before throwing, because the destructor does not
    // run when a constructor throws.
    if (++depth_ > kMaxDepth) {
      --depth_;
      InvalidStream();
    }
  }
  ~DepthGuard() { --depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  int& depth_;
};

}  // namespace

void TReader::DefineProperty(const String& name, const TReaderProc& read, const TWriterProc&, bool) {
  // This answers only while ReadProperty is looking up the name it just read. Clearing prop_name_
  // afterwards tells ReadProperty that the value was consumed; other definitions are ignored.
  if (prop_name_.empty() || !read || !SameText(name, prop_name_)) return;
  read(*this);
  prop_name_.clear();
}

void TReader::DefineBinaryProperty(const String& name, const TStreamProc& read, const TStreamProc&, bool) {
  if (prop_name_.empty() || !read || !SameText(name, prop_name_)) return;
  // Binary data is stored as vaBinary, a 32-bit length and the raw bytes. The bytes are copied
  // into a memory stream, which is rewound before the callback runs.
  CheckValue(vaBinary);
  const int32_t count = ReadLength();
  TMemoryStream data;
  data.SetSize(count);
  Read(data.Memory(), count);
  data.SetPosition(0);
  read(data);
  prop_name_.clear();
}

// ---- Components

void TReader::ReadRootComponent(TComponent& root) { ReadRootInto(root); }

std::unique_ptr<TComponent> TReader::ReadRootComponent() {
  // The header is parsed here only to learn the class. The stream is then rewound, so ReadRootInto
  // reads the signature and header again for the new root.
  const int64_t start = Stream().Position();
  ReadSignature();
  TFilerFlags flags;
  int32_t child_pos;
  ReadPrefix(flags, child_pos);
  const String class_name = ReadStr();
  TClass cls = FindClass(class_name);
  // Non-component classes and abstract classes are treated as a damaged stream.
  if (!cls->InheritsFrom(&TComponent::StaticClass()) || !cls->CanCreate()) InvalidStream();
  std::unique_ptr<TObject> object = cls->Create();
  std::unique_ptr<TComponent> root(static_cast<TComponent*>(object.release()));
  Stream().SetPosition(start);
  ReadRootInto(*root);
  return root;
}

namespace {

// A second instance of a root (a form created twice by one owner) is named
// Name_1, Name_2, ...: component names are unique among an owner's.
String UniqueRootName(const TComponent& root, const String& name) {
  // For example, a root named Form1 whose owner already holds another Form1 becomes Form1_1, or
  // Form1_2 if that name is taken too. The root's own entry counts as free.
  const TComponent* owner = root.Owner();
  if (!owner || name.empty()) return name;
  String unique = name;
  for (int32_t n = 1;; ++n) {
    const TComponent* holder = owner->FindComponent(unique);
    if (!holder || holder == &root) return unique;
    unique = name + u"_" + IntToStr(n);
  }
}

}  // namespace

void TReader::ReadRootInto(TComponent& root) {
  ReadSignature();
  TFilerFlags flags;
  int32_t child_pos;
  ReadPrefix(flags, child_pos);
  ReadStr();  // the class name: the caller chose the root
  const String name = ReadStr();
  // All per-image state is reset. The root is both the lookup root and the owner of top-level
  // children, and top-level children get no parent.
  root_ = &root;
  lookup_root_ = &root;
  owner_ = &root;
  parent_ = nullptr;
  loaded_.clear();
  created_.clear();
  fixups_.clear();
  root.SetState(csLoading, true);
  root.SetState(csReading, true);
  // This tells ReadComponent that nested reads belong to this image, so they leave fixups and
  // Loaded calls to the end of this method.
  reading_root_ = true;
  try {
    root.SetName(UniqueRootName(root, name));
    TComponent* const saved_current = current_;
    current_ = &root;
    root.ReadState(*this);
    current_ = saved_current;
    root.SetState(csReading, false);
    // The root goes first in loaded_, so its Loaded runs before those of the components it
    // contains.
    loaded_.insert(loaded_.begin(), &root);
    ResolveFixups();
  } catch (...) {
    reading_root_ = false;
    DestroyCreatedFrom(0);
    fixups_.clear();
    loaded_.clear();
    root.SetState(csReading, false);
    root.SetState(csLoading, false);
    throw;
  }
  reading_root_ = false;
  FinishLoading();
}

void TReader::FinishLoading() {
  // Loaded runs over a local list, so changes made to loaded_ while the handlers run (for example
  // by a nested read) do not disturb the loop.
  std::vector<TComponent*> loaded = std::move(loaded_);
  loaded_.clear();
  created_.clear();
  for (TComponent* c : loaded) c->Loaded();
}

TComponent* TReader::ReadComponent(TComponent* component) {
  // Called on its own (not inside a root or another component), it also
  // resolves references and calls Loaded at the end.
  const bool outermost = depth_ == 0 && !reading_root_;
  DepthGuard depth(depth_);
  TFilerFlags flags;
  int32_t child_pos;
  ReadPrefix(flags, child_pos);
  const String class_name = ReadStr();
  const String name = ReadStr();
  // The number of components created before this call is recorded, so a failure deletes only those
  // created by this call and its nested reads.
  const size_t first_created = created_.size();
  TComponent* result = component;
  if (!result) {
    // Without a current owner, new components are owned by the root.
    TComponent* owner = owner_ ? owner_ : root_;
    if (!owner) throw EInvalidOperation(u"A component is read without owner");
    // An inherited entry names a component that already exists in the owner. It is looked up by
    // name, not created.
    if (flags.Contains(ffInherited)) {
      result = owner->FindComponent(name);
      if (!result) throw EReadError(Format(u"Ancestor for '%s' not found", {name}));
    } else {
      TClass cls = FindClass(class_name);
      if (!cls->InheritsFrom(&TComponent::StaticClass()) || !cls->CanCreate()) InvalidStream();
      result = CreateComponent(cls, *owner);
      created_.push_back(result);
    }
  }
  TComponent* const saved_current = current_;
  try {
    result->SetState(csLoading, true);
    result->SetState(csReading, true);
    // Inherited components keep the name they already have.
    if (!flags.Contains(ffInherited)) result->SetName(name);
    BindRootField(*result);
    if (flags.Contains(ffInline)) result->SetState(csInline, true);
    // parent_ comes from the enclosing ReadData. The child position is applied only when there is
    // a parent.
    if (parent_) {
      result->SetParentComponent(parent_);
      if (flags.Contains(ffChildPos)) parent_->SetChildOrder(result, child_pos);
    }
    current_ = result;
    result->ReadState(*this);
    current_ = saved_current;
    result->SetState(csReading, false);
    // A component read a second time (an inherited one) is listed only once, so its Loaded runs
    // once.
    if (std::find(loaded_.begin(), loaded_.end(), result) == loaded_.end()) loaded_.push_back(result);
    if (outermost) ResolveFixups();
  } catch (...) {
    current_ = saved_current;
    result->SetState(csReading, false);
    if (outermost) result->SetState(csLoading, false);
    DestroyCreatedFrom(first_created);
    if (outermost) {
      fixups_.clear();
      loaded_.clear();
    }
    throw;
  }
  if (outermost) FinishLoading();
  return result;
}

// Fills the root's published field named like a component the root owns directly: a field Button1
// receives the component named Button1. A field of an incompatible class raises EReadError.
void TReader::BindRootField(TComponent& component) {
  if (!root_ || component.Owner() != root_ || component.Name().empty()) return;
  const TFieldInfo* field = root_->ClassType()->FindField(component.Name());
  if (!field) return;
  if (!component.InheritsFrom(field->FieldClass)) {
    throw EReadError(Format(u"Field %s.%s is a %s and cannot hold a %s",
                            {root_->ClassName(), field->Name, field->FieldClass->ClassName(), component.ClassName()}));
  }
  field->Set(*root_, &component);
}

void TReader::DestroyCreatedFrom(size_t first) {
  // Last created first: a component is never owned by one created after it.
  while (created_.size() > first) {
    TComponent* c = created_.back();
    created_.pop_back();
    std::erase(loaded_, c);
    std::erase_if(fixups_, [c](const Fixup& f) { return f.component == c; });
    delete c;
  }
}

// Reads the component's property list, then its child components, with owner_ and parent_ switched
// for the children and restored on every exit, including failure.
void TReader::ReadData(TComponent& instance) {
  while (!EndOfList()) ReadProperty(instance);
  ReadListEnd();
  TComponent* const saved_owner = owner_;
  TComponent* const saved_parent = parent_;
  // A null GetChildOwner leaves the current owner in place.
  if (TComponent* child_owner = instance.GetChildOwner()) owner_ = child_owner;
  parent_ = instance.GetChildParent();
  try {
    while (!EndOfList()) ReadComponent(nullptr);
    ReadListEnd();
  } catch (...) {
    owner_ = saved_owner;
    parent_ = saved_parent;
    throw;
  }
  owner_ = saved_owner;
  parent_ = saved_parent;
}

// Each queued reference is looked up relative to the root: "Owner" is the root itself, a plain
// name is a component of the root, and "RootName.Child" is a component of this root. Without a
// root, the fixups are simply dropped.
void TReader::ResolveFixups() {
  if (!root_) {
    fixups_.clear();
    return;
  }
  for (const Fixup& f : fixups_) {
    TComponent* target = nullptr;
    StringView ref = f.reference;
    if (SameText(ref, u"Owner")) {
      target = root_;
    } else if (ref.find(u'.') == StringView::npos) {
      // A plain name is first looked up among the root's components and then compared with the
      // root's own name.
      target = root_->FindComponent(ref);
      if (!target && SameText(ref, root_->Name())) target = root_;
    } else {
      // "Form.Component": a component of this root named with the root's name.
      const size_t dot = ref.find(u'.');
      if (SameText(ref.substr(0, dot), root_->Name())) target = root_->FindComponent(ref.substr(dot + 1));
    }
    // References to components outside this image stay unset.
    if (target) SetObjectProp(*f.instance, *f.prop, target);
  }
  fixups_.clear();
}

// ---- Properties

void TReader::ReadProperty(TPersistent& instance) {
  // Only the outermost ReadProperty resets the wrap flag, so an error message is prefixed once
  // even when it comes from nested property reads.
  if (property_depth_ == 0) error_wrapped_ = false;
  DepthGuard depth(property_depth_);
  const String path = ReadStr();
  try {
    TPersistent* target = &instance;
    size_t start = 0;
    for (;;) {
      // A dotted path such as "Font.Name" walks through object-valued properties: Font is fetched
      // from the instance, and Name is then read on that object.
      const size_t dot = path.find(u'.', start);
      prop_name_ = path.substr(start, dot == String::npos ? String::npos : dot - start);
      const TPropInfo* prop = target->ClassType()->FindProperty(prop_name_);
      if (dot == String::npos) {
        if (prop) {
          ReadPropValue(*target, *prop);
        } else {
          // Not published: maybe one of the object's defined properties.
          target->DefineProperties(*this);
          // DefineProperties clears prop_name_ when one of its definitions consumed the value. If
          // the name is still set, nothing did.
          if (!prop_name_.empty()) PropertyError(prop_name_);
        }
        break;
      }
      // Each segment before the last must be a class-kind property that holds a TPersistent;
      // otherwise that segment is reported as a missing property.
      auto* next = prop && prop->Kind() == tkClass ? ObjectAs<TPersistent>(GetObjectProp(*target, *prop)) : nullptr;
      if (!next) {
        PropertyError(prop_name_);
        break;
      }
      target = next;
      start = dot + 1;
    }
  } catch (Exception& e) {
    // The resulting message looks like "Error reading Button1.Caption: Invalid property value".
    if (!error_wrapped_) {
      error_wrapped_ = true;
      const auto* component = ObjectAs<TComponent>(&instance);
      const String owner_name = component ? component->Name() : instance.ClassName();
      e.SetMessage(Format(u"Error reading %s%s%s: %s", {owner_name, u".", path, e.Message()}));
    }
    throw;
  }
}

void TReader::PropertyError(const String& name) {
  // The value is skipped first, so that when OnError handles the error, reading continues at the
  // next property.
  SkipValue();
  const String message = Format(u"Property %s does not exist", {name});
  if (!Error(message)) throw EReadError(message);
}

bool TReader::Error(const String& message) {
  bool handled = false;
  // The OnError handler can set handled to true to ignore the error.
  if (OnError) OnError(*this, message, handled);
  return handled;
}

void TReader::PropValueError() { throw EReadError(u"Invalid property value"); }

void TReader::ReadPropValue(TPersistent& instance, const TPropInfo& prop) {
  // A property without a setter is accepted only when it currently holds a component marked
  // csSubComponent.
  if (!prop.HasSetter()) {
    auto* sub = prop.Kind() == tkClass ? ObjectAs<TComponent>(GetObjectProp(instance, prop)) : nullptr;
    if (!sub || !sub->ComponentStyle().Contains(csSubComponent)) throw EReadError(u"Property is read-only");
  }
  const TTypeInfo& type = prop.PropType();
  switch (prop.Kind()) {
    case tkInteger:
      // An integer property may be stored as an identifier (a colour name, for instance), which is
      // translated by the identifier conversion registered for its type.
      if (NextValue() == vaIdent) {
        const String ident = ReadIdent();
        int32_t value;
        const TIdentToInt to_int = FindIdentToInt(type);
        if (!to_int || !to_int(ident, value)) PropValueError();
        SetOrdProp(instance, prop, value);
      } else {
        SetOrdProp(instance, prop, ReadInteger());
      }
      return;
    case tkChar:
    case tkWChar:
      SetOrdProp(instance, prop, ReadChar());
      return;
    case tkEnumeration: {
      const int32_t value = GetEnumValue(type, ReadIdent());
      // A negative result means the name is not a member of the enumeration.
      if (value < 0) PropValueError();
      SetOrdProp(instance, prop, value);
      return;
    }
    case tkSet:
      SetOrdProp(instance, prop, ReadSet(type));
      return;
    case tkFloat:
      SetFloatProp(instance, prop, ReadFloat());
      return;
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
      SetStrProp(instance, prop, ReadString());
      return;
    case tkInt64:
      SetInt64Prop(instance, prop, ReadInt64());
      return;
    case tkMethod:
      ReadMethodValue(instance, prop);
      return;
    case tkClass:
      ReadObjectValue(instance, prop);
      return;
    // Unsupported property kinds skip their value before failing.
    default:
      SkipValue();
      PropValueError();
  }
}

void TReader::ReadMethodValue(TPersistent& instance, const TPropInfo& prop) {
  if (NextValue() == vaNil) {
    ReadValue();
    SetMethodProp(instance, prop, {});
    return;
  }
  const String name = ReadIdent();
  // Handler names are looked up among the root's published methods, and the handler is bound to
  // the root object.
  const TMethodInfo* method = root_ ? root_->ClassType()->FindMethod(name) : nullptr;
  if (!method) throw EMethodNotFound(Format(u"Method %s not found", {name}));
  // The method's signature must match the signature of the event type.
  if (method->Signature != prop.PropType().MethodSignature()) PropValueError();
  SetMethodProp(instance, prop, {method->Code, root_});
}

void TReader::ReadObjectValue(TPersistent& instance, const TPropInfo& prop) {
  switch (NextValue()) {
    case vaNil:
      ReadValue();
      SetObjectProp(instance, prop, nullptr);
      return;
    case vaCollection: {
      ReadValue();
      auto* collection = ObjectAs<TCollection>(GetObjectProp(instance, prop));
      // vaCollection requires the property to already hold a TCollection, and the items are read
      // into it.
      if (!collection) PropValueError();
      ReadCollection(*collection);
      return;
    }
    case vaIdent: {
      // Without a root, the reference is read and dropped.
      String reference = ReadIdent();
      // Resolved once the whole image is read (the component may come later).
      if (root_) fixups_.push_back({current_, &instance, &prop, std::move(reference)});
      return;
    }
    default:
      PropValueError();
  }
}

void TReader::ReadCollection(TCollection& collection) {
  DepthGuard depth(depth_);
  // Updates are bracketed by BeginUpdate and EndUpdate, and EndUpdate also runs on failure.
  collection.BeginUpdate();
  try {
    // An empty stored list leaves the existing items untouched; a non-empty list replaces them.
    if (!EndOfList()) collection.Clear();
    while (!EndOfList()) {
      const TValueType next = NextValue();
      if (next == vaInt8 || next == vaInt16 || next == vaInt32) ReadInteger();  // stored order, not used
      // Items are appended in stream order, and each one reads its own property list.
      TCollectionItem* item = collection.Add();
      ReadListBegin();
      while (!EndOfList()) ReadProperty(*item);
      ReadListEnd();
    }
    ReadListEnd();
  } catch (...) {
    collection.EndUpdate();
    throw;
  }
  collection.EndUpdate();
}

// ---- Values

void TReader::ReadSignature() {
  // Every image starts with a four-byte signature.
  char signature[4];
  Read(signature, 4);
  if (std::memcmp(signature, "TPF0", 4) != 0) InvalidStream();
}

void TReader::ReadPrefix(TFilerFlags& flags, int32_t& child_pos) {
  flags = {};
  child_pos = 0;
  const int64_t at = Stream().Position();
  uint8_t prefix;
  Read(&prefix, 1);
  // A component prefix byte has its high four bits set and carries the flags in its low three
  // bits. Any other byte begins the class name, so it is put back.
  if ((prefix & 0xF0) != 0xF0) {
    Stream().SetPosition(at);
    return;
  }
  flags = TFilerFlags::FromBits(prefix & 0x07);
  // The child position follows the prefix as an ordinary integer value.
  if (flags.Contains(ffChildPos)) child_pos = ReadInteger();
}

TValueType TReader::ReadValue() {
  uint8_t type;
  Read(&type, 1);
  // Type bytes beyond the last known value type are rejected.
  if (type > kLastValueType) PropValueError();
  return static_cast<TValueType>(type);
}

TValueType TReader::NextValue() {
  // Not checked: a component prefix (0xF0 and up) may follow a list.
  uint8_t type;
  Read(&type, 1);
  // This peeks: it reads one byte and steps back over it.
  Stream().Seek(-1, soCurrent);
  return static_cast<TValueType>(type);
}

void TReader::CheckValue(TValueType type) {
  if (ReadValue() != type) {
    Stream().Seek(-1, soCurrent);
    SkipValue();
    PropValueError();
  }
}

int32_t TReader::ReadLength() {
  const int32_t count = ReadLittleEndian<int32_t>(*this);
  // A length past the end of the stream is a damaged stream, not a reason to
  // allocate whatever it says.
  if (count < 0 || count > Stream().Size() - Stream().Position()) throw EReadError(u"Stream read error");
  return count;
}

void TReader::SkipValue() {
  DepthGuard depth(depth_);
  // A seek may land past the end of the stream; the position check turns that into a read error.
  auto skip = [this](int64_t count) { Stream().Seek(count, soCurrent); if (Stream().Position() > Stream().Size()) throw EReadError(u"Stream read error"); };
  switch (ReadValue()) {
    case vaNull: case vaFalse: case vaTrue: case vaNil:
      return;
    case vaList:
      while (!EndOfList()) SkipValue();
      ReadListEnd();
      return;
    case vaInt8: skip(1); return;
    case vaInt16: skip(2); return;
    case vaInt32: case vaSingle: skip(4); return;
    case vaInt64: case vaDouble: case vaDate: case vaCurrency: skip(8); return;
    case vaExtended: skip(10); return;
    case vaString: case vaIdent: ReadStr(); return;
    case vaLString: case vaUTF8String: case vaBinary: skip(ReadLength()); return;
    case vaWString: {
      const int32_t count = ReadLength();
      // Wide strings hold two bytes per character.
      skip(int64_t{count} * 2);
      return;
    }
    case vaSet:
      // A set is a sequence of names ended by an empty name.
      while (!ReadStr().empty()) {}
      return;
    // This mirrors ReadCollection: each item may start with an order integer, followed by a list
    // of name and value pairs.
    case vaCollection:
      while (!EndOfList()) {
        const TValueType next = NextValue();
        if (next == vaInt8 || next == vaInt16 || next == vaInt32) SkipValue();
        ReadListBegin();
        while (!EndOfList()) {
          ReadStr();
          SkipValue();
        }
        ReadListEnd();
      }
      ReadListEnd();
      return;
  }
}

int32_t TReader::ReadInteger() {
  switch (ReadValue()) {
    case vaInt8: return ReadLittleEndian<int8_t>(*this);
    case vaInt16: return ReadLittleEndian<int16_t>(*this);
    case vaInt32: return ReadLittleEndian<int32_t>(*this);
    default:
      // Stepping back over the type byte lets SkipValue skip the whole unexpected value.
      Stream().Seek(-1, soCurrent);
      SkipValue();
      PropValueError();
  }
}

int64_t TReader::ReadInt64() {
  // Accepts the 8-byte form as well as any smaller integer form.
  if (NextValue() == vaInt64) {
    ReadValue();
    return ReadLittleEndian<int64_t>(*this);
  }
  return ReadInteger();
}

bool TReader::ReadBoolean() {
  const TValueType type = ReadValue();
  if (type != vaTrue && type != vaFalse) {
    Stream().Seek(-1, soCurrent);
    SkipValue();
    PropValueError();
  }
  return type == vaTrue;
}

char16_t TReader::ReadChar() {
  const String s = ReadString();
  // A char property must decode to exactly one UTF-16 unit.
  if (s.size() != 1) PropValueError();
  return s[0];
}

double TReader::ReadFloat() {
  switch (NextValue()) {
    case vaExtended: {
      ReadValue();
      uint8_t bytes[10];
      Read(bytes, 10);
      return Extended80ToDouble(bytes);
    }
    case vaSingle: ReadValue(); return ReadFloatBits<float, uint32_t>(*this);
    case vaDouble: case vaDate: ReadValue(); return ReadFloatBits<double, uint64_t>(*this);
    // Currency is a 64-bit integer scaled by 10000: a stored 12345 reads as 1.2345.
    case vaCurrency: ReadValue(); return static_cast<double>(ReadLittleEndian<int64_t>(*this)) / 10000.0;
    // Any other value is read as an integer and converted to double.
    default: return static_cast<double>(ReadInt64());
  }
}

String TReader::ReadString() {
  switch (ReadValue()) {
    case vaString: {
      uint8_t length;
      Read(&length, 1);
      // A short string has a one-byte length, so it holds at most 255 characters.
      return ReadLatin1(*this, length);
    }
    case vaLString:
      return ReadLatin1(*this, ReadLength());
    case vaUTF8String: {
      const int32_t count = ReadLength();
      std::string bytes(static_cast<size_t>(count), '\0');
      Read(bytes.data(), count);
      return Utf8ToString(bytes);
    }
    case vaWString: {
      const int32_t count = ReadLength();
      // The count is checked against the remaining bytes, at two bytes per character, before
      // allocating.
      if (count > (Stream().Size() - Stream().Position()) / 2) throw EReadError(u"Stream read error");
      String s(static_cast<size_t>(count), u'\0');
      for (char16_t& c : s) c = static_cast<char16_t>(ReadLittleEndian<uint16_t>(*this));
      return s;
    }
    default:
      Stream().Seek(-1, soCurrent);
      SkipValue();
      PropValueError();
  }
}

String TReader::ReadIdent() {
  switch (ReadValue()) {
    case vaIdent: return ReadStr();
    // True, false, nil and null are stored as value types of their own and are turned back into
    // identifier text here.
    case vaFalse: return u"False";
    case vaTrue: return u"True";
    case vaNil: return u"nil";
    case vaNull: return u"Null";
    default:
      Stream().Seek(-1, soCurrent);
      SkipValue();
      PropValueError();
  }
}

uint32_t TReader::ReadSet(const TTypeInfo& set_type) {
  CheckValue(vaSet);
  uint32_t bits = 0;
  for (;;) {
    const String name = ReadStr();
    if (name.empty()) return bits;
    const int32_t value = GetEnumValue(*set_type.CompType(), name);
    // Each member sets one bit, so only ordinal values 0 to 31 fit: members with values 0 and 2
    // give 0b101 = 5. On a bad member, the remaining names are consumed before the error is
    // raised.
    if (value < 0 || value >= 32) {
      while (!ReadStr().empty()) {}
      PropValueError();
    }
    bits |= 1u << value;
  }
}

String TReader::ReadStr() {
  uint8_t length;
  Read(&length, 1);
  // Names have a one-byte length, so at most 255 bytes, and are decoded as UTF-8.
  std::string bytes(length, '\0');
  Read(bytes.data(), length);
  return Utf8ToString(bytes);
}
