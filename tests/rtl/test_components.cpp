/*
 * Publishes the test classes' properties, methods and fields to the framework's type information.
 * It also gives them the copying, child, binary-property, loading and removal behaviour that the
 * streaming tests exercise. TestColorTypeInfo pairs an integer type with the two conversion
 * functions below, so 0 and 0xFF map to their identifiers. Control children are found through each
 * control's parent pointer, not through ownership. Notification clears that pointer, and Buddy,
 * when their component is removed.
 */
#include "test_components.h"

#include "rtl/reader.h"
#include "rtl/writer.h"

namespace {

// Returns false for every value except the two named ones, and leaves ident untouched in that
// case.
bool ColorToIdent(int32_t value, String& ident) {
  if (value == 0) ident = u"clBlack";
  else if (value == 0xFF) ident = u"clRed";
  else return false;
  return true;
}

// Works as the inverse of ColorToIdent: an unknown identifier returns false and leaves value
// untouched.
bool IdentToColor(StringView ident, int32_t& value) {
  if (ident == u"clBlack") value = 0;
  else if (ident == u"clRed") value = 0xFF;
  else return false;
  return true;
}

}  // namespace

const TTypeInfo& TestColorTypeInfo() {
  static const TTypeInfo info = [] {
    TTypeInfo t = TTypeInfo::Integer(u"TTestColor", otSLong, INT32_MIN, INT32_MAX);
    return t;
  }();
  // A function-local static runs the registration once, on the first call, so later calls never
  // register the maps again.
  static const bool registered = (RegisterIntegerConsts(info, IdentToColor, ColorToIdent), true);
  (void)registered;
  return info;
}

// Color takes TestColorTypeInfo so its identifiers apply; the defaults match the header's
// initializers, for example a Size of 8.
RD_DEFINE_CLASS(TTestFont,
                Prop(u"Color", &TTestFont::Color, &TTestFont::Color).Type(TestColorTypeInfo()).Default(0),
                Prop(u"Name", &TTestFont::Name, &TTestFont::Name),
                Prop(u"Style", &TTestFont::Style, &TTestFont::Style).Default(TTestStyles{}),
                Prop(u"Size", &TTestFont::Size, &TTestFont::Size).Default(8))

void TTestFont::Assign(const TPersistent* source) {
  // When ObjectAs yields a TTestFont, all four published fields are copied; any other source goes
  // to the base Assign.
  if (const auto* font = ObjectAs<TTestFont>(source)) {
    Color = font->Color;
    Name = font->Name;
    Style = font->Style;
    Size = font->Size;
    return;
  }
  TPersistent::Assign(source);
}

RD_DEFINE_CLASS(TTestItem,
                Prop(u"Width", &TTestItem::Width, &TTestItem::Width).Default(0),
                Prop(u"Caption", &TTestItem::Caption, &TTestItem::Caption))

void TTestItem::Assign(const TPersistent* source) {
  if (const auto* item = ObjectAs<TTestItem>(source)) {
    Width = item->Width;
    Caption = item->Caption;
    return;
  }
  TCollectionItem::Assign(source);
}

// Caption is stored only while IsCaptionStored holds, that is, unless it reads "skip".
// ReadOnlyValue has a getter only.
RD_DEFINE_CLASS(TTestControl,
                Prop(u"Width", &TTestControl::Width, &TTestControl::SetWidth).Default(0),
                Prop(u"Align", &TTestControl::Align, &TTestControl::Align).Default(taNone),
                Prop(u"Visible", &TTestControl::Visible, &TTestControl::Visible).Default(true),
                Prop(u"Style", &TTestControl::Style, &TTestControl::Style).Default(TTestStyles{}),
                Prop(u"Letter", &TTestControl::Letter, &TTestControl::Letter).Default(u'A'),
                Prop(u"Ratio", &TTestControl::Ratio, &TTestControl::Ratio),
                Prop(u"Scale", &TTestControl::Scale, &TTestControl::Scale),
                Prop(u"Price", &TTestControl::Price, &TTestControl::Price).Type(CurrencyTypeInfo()),
                Prop(u"When", &TTestControl::When, &TTestControl::When).Type(DateTimeTypeInfo()),
                Prop(u"Big", &TTestControl::Big, &TTestControl::Big),
                Prop(u"Caption", &TTestControl::caption_, &TTestControl::caption_)
                    .Stored(&TTestControl::IsCaptionStored),
                Prop(u"Font", &TTestControl::Font, &TTestControl::SetFont),
                Prop(u"Items", &TTestControl::Items, &TTestControl::SetItems),
                Prop(u"Buddy", &TTestControl::Buddy, &TTestControl::Buddy),
                Prop(u"OnClick", &TTestControl::OnClick, &TTestControl::OnClick),
                Prop(u"ReadOnlyValue", &TTestControl::ReadOnlyValue))

RD_DEFINE_CLASS(TTestForm,
                Method<&TTestForm::ButtonClick>(u"ButtonClick"),
                Method<&TTestForm::OtherClick>(u"OtherClick"),
                Method<&TTestForm::WrongSignature>(u"WrongSignature"),
                Field<&TTestForm::Panel1>(u"Panel1"),
                Field<&TTestForm::Button1>(u"Button1"))

RD_DEFINE_CLASS(TTestMistypedForm, Field<&TTestMistypedForm::Button1>(u"Button1"))

TTestControl::TTestControl(TComponent* owner) : TComponent(owner) {}

void TTestControl::GetChildren(const TGetChildProc& proc, TComponent* root) {
  // Children are looked up among root's components, so without a root there is nothing to report.
  if (!root) return;
  for (int32_t i = 0; i < root->ComponentCount(); ++i) {
    auto* child = ObjectAs<TTestControl>(root->Components(i));
    // Ownership alone does not make a child: only controls whose parent is this one are passed to
    // proc, in root's component order.
    if (child && child->parent == this) proc(child);
  }
}

void TTestControl::DefineProperties(TFiler& filer) {
  TComponent::DefineProperties(filer);
  // With an ancestor, Data is stored only when it differs from the ancestor's Data; without one,
  // it is stored only when non-empty.
  const auto* ancestor = ObjectAs<TTestControl>(filer.Ancestor());
  filer.DefineBinaryProperty(
      u"Data",
      [this](TStream& s) {
        // Data is sized from the whole stream and then filled in one read, so a zero-size stream
        // leaves Data empty.
        Data.assign(static_cast<size_t>(s.Size()), '\0');
        s.ReadBuffer(Data.data(), static_cast<int32_t>(Data.size()));
      },
      [this](TStream& s) { s.WriteBuffer(Data.data(), static_cast<int32_t>(Data.size())); },
      ancestor ? Data != ancestor->Data : !Data.empty());
}

void TTestControl::Loaded() {
  TComponent::Loaded();
  // The counter is bumped after the base Loaded, so a test can see how many times loading finished
  // for this control.
  ++loaded_calls;
}

void TTestControl::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // Dropping both references on removal keeps Buddy and parent from pointing at a component that
  // is going away.
  if (operation == opRemove) {
    if (component == Buddy) Buddy = nullptr;
    if (component == parent) parent = nullptr;
  }
}

RD_DEFINE_CLASS(TTestHost, Prop(u"Inner", &TTestHost::Inner))

TTestHost::TTestHost(TComponent* owner) : TComponent(owner), inner_(new TTestControl(this)) {
  // The control is named and flagged as a sub-component of the host, which creates and owns it, so
  // it streams as Inner.<property>.
  inner_->SetName(u"Inner");
  inner_->SetSubComponent(true);
}

void RegisterTestClasses() {
  // Registers the classes a reader must find by name. TTestFont, TTestHost and TTestMistypedForm
  // are not registered here.
  RegisterClasses({&TTestControl::StaticClass(), &TTestForm::StaticClass(), &TTestItem::StaticClass()});
}
