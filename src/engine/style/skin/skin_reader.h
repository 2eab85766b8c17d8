#pragma once
// TSkinReader: applies one skin value line (property path "=" value) to an
// object through its published properties. Portable; what depends on the
// kind of object (pictures that came from the skin, font heights, the
// designer's warning) the skin class answers through TSkinValueHost.
//
//   TMemoryStream stream;
//   TSkinReader reader(stream, host);
//   reader.ApplyValue(control, u"Font.Color", u"clRed");
//   reader.ApplyValue(control, u"Items[2].Width", u"10");
//
// The path walks published object properties ("Font.Color"); a collection
// segment takes an item index ("Items[2]"). A path that leads nowhere (an
// index out of range, negative or not a 32-bit integer, an ignored prefix,
// a property that is not an object) applies nothing. A value starting with
// one of # ' ( < [ { is parsed (rtl/value_text.h); any other value is plain
// text converted by the property's kind. Errors that end a skin class's
// lines: EReadError "Invalid Ident value: <path>=<value>" for an integer
// property given a name its type does not know, the parser's errors for a
// malformed value, and the errors of the setters.

#include "rtl/reader.h"
#include "rtl/streams.h"

class TSkinValueHost {
 public:
  virtual ~TSkinValueHost() = default;
  // Paths (and collection names) that must never be set from the skin.
  virtual bool IsIgnored(StringView path) const = 0;
  // The last segment is no published property of `instance`: false keeps
  // its defined properties (a picture's data) from taking the value.
  virtual bool MayTakeDefinedValue(TPersistent& /*instance*/) { return true; }
  // A defined property of `instance` took the value.
  virtual void DefinedValueTaken(TPersistent& /*instance*/) {}
  // The published property `name` of `instance` was set.
  virtual void PropertySet(TPersistent& /*instance*/, StringView /*name*/) {}
  // Nothing took the value for `name` (not a comment: never starting with
  // "#" or "/"); `last_segment` tells whether the missing name ended the path.
  virtual void PropertyMissing(StringView /*name*/, bool /*last_segment*/) {}
};

class TSkinReader : public TReader {
  RD_CLASS(TSkinReader, TReader)
  TSkinReader(TMemoryStream& stream, TSkinValueHost& host);

  void ApplyValue(TPersistent& instance, StringView path, StringView value);

  // The steps of ApplyValue: the walk along the path, and the value set
  // into the property the path ends at.
  void ReadPropPath(TPersistent& instance);
  void ReadPropValue(TPersistent& instance, const TPropInfo& prop) override;

 private:
  void ReadPlainValue(TPersistent& instance, const TPropInfo& prop);
  void ReadBinaryValue(TPersistent& instance, const TPropInfo& prop);
  void SetIntegerIdent(TPersistent& instance, const TPropInfo& prop, StringView ident);
  // Offers the value to the defined properties of `instance` under the
  // reader's property name.
  void OfferDefinedValue(TPersistent& instance);
  void ReportMissing(bool last_segment);

  TMemoryStream& stream_;
  TSkinValueHost& host_;
  String path_;
  String value_;
  bool plain_ = true;
};
