/*
 * Binds skin classes to the objects they style. A TRdSkinClass names a class within its owner's
 * style group; setting that name, or forcing skin pictures, looks up the matching skin values and
 * writes them into the owner through a TSkinReader, while SkinClassValues decides which pictures
 * may be replaced, tags the ones taken and keeps font defaults. Skin classes form a parent–child
 * tree whose children are applied after their parent. Every named one sits in a global registry
 * ordered by serial, so ReapplySkinClasses can apply all of them again. The draw settings object
 * keeps its alpha, scale and background blur in the owning skin class, which clamps them and
 * resizes a windowed owner for the scale.
 */
#include "engine/style/skin/skin_class_win.h"

#include "vcl/win_api.h"

#include <algorithm>
#include <atomic>
#include <exception>

#include "engine/image/picture/png_image_win.h"
#include "engine/image/rdg/rdg_image_win.h"
#include "engine/image/resources/picture_resolver_win.h"
#include "engine/style/colors/skin_colors.h"
#include "engine/style/fonts/font_size_offset_win.h"
#include "engine/style/fonts/rd_font_win.h"
#include "engine/style/skin/skin_reader.h"
#include "engine/style/skin/skin_style_table.h"
#include "engine/style/skin/skin_text.h"
#include "engine/support/pointer_quick.h"
#include "rtl/collections.h"
#include "rtl/sysutils.h"
#include "vcl/application_identity.h"
#include "vcl/control_access.h"
#include "vcl/message_boxes.h"
#include "vcl/picture.h"

// Describes TPngSmoothFilter to the property system as an enumeration; the function-local static
// is built on the first call and the same object is returned after it.
const TTypeInfo& TypeInfoOf(std::type_identity<TPngSmoothFilter>) {
  static const TTypeInfo info =
      TTypeInfo::Enumeration(u"TPngSmoothFilter", u"psfDefault, psfFastSmooth, psfSmooth");
  return info;
}

// The four integer properties reach the owner through Value and SetValue by index: 0 alpha, 1
// scale, 2 background blur, 3 blur. These indices must match the switches in Value and
// SetDrawValue, and the defaults must match IsDefault and Assign(nullptr).
RD_DEFINE_CLASS(TRdSkinClassDraw,
                Prop(u"DrawAlpha", [](const TRdSkinClassDraw& d) { return d.Value(0); },
                     [](TRdSkinClassDraw& d, int32_t v) { d.SetValue(0, v); }).Default(255),
                Prop(u"DrawScale", [](const TRdSkinClassDraw& d) { return d.Value(1); },
                     [](TRdSkinClassDraw& d, int32_t v) { d.SetValue(1, v); }).Default(100),
                Prop(u"DrawBkgBlur", [](const TRdSkinClassDraw& d) { return d.Value(2); },
                     [](TRdSkinClassDraw& d, int32_t v) { d.SetValue(2, v); }).Default(0),
                Prop(u"DrawBlur", [](const TRdSkinClassDraw& d) { return d.Value(3); },
                     [](TRdSkinClassDraw& d, int32_t v) { d.SetValue(3, v); }).Default(0),
                Prop(u"DrawGray", &TRdSkinClassDraw::DrawGray, &TRdSkinClassDraw::SetDrawGray).Default(false),
                Prop(u"SmoothFilter", &TRdSkinClassDraw::SmoothFilter, &TRdSkinClassDraw::SetSmoothFilter)
                    .Default(psfFastSmooth),
                Prop(u"MergeBkg", &TRdSkinClassDraw::MergeBkg, &TRdSkinClassDraw::SetMergeBkg).Default(false))

RD_DEFINE_CLASS(TRdSkinClass,
                Prop(u"SkinClass", &TRdSkinClass::SkinClass, &TRdSkinClass::SetSkinClass)
                    .Stored(&TRdSkinClass::IsSkinClassStored),
                Prop(u"IgnoreValues", &TRdSkinClass::IgnoreValues, &TRdSkinClass::SetIgnoreValues),
                // Read-only for the designer: what the last apply found.
                Prop(u"SkinValues", &TRdSkinClass::SkinValues, [](TRdSkinClass&, TStringListEx*) {}).Stored(false),
                Prop(u"ClearOwnerPic", &TRdSkinClass::ClearOwnerPic, &TRdSkinClass::SetClearOwnerPic).Default(false),
                Prop(u"ForceUseSkinPic", &TRdSkinClass::ForceUseSkinPic, &TRdSkinClass::SetForceUseSkinPic)
                    .Default(false),
                Prop(u"Draw", &TRdSkinClass::Draw, &TRdSkinClass::SetDraw))

RD_DEFINE_CLASS(TRdShadowGlow, Prop(u"Enabled", &TRdShadowGlow::Enabled, &TRdShadowGlow::SetEnabled).Default(false))

namespace {

// Each skin class takes the next serial at construction, so the first gets 1; the atomic increment
// keeps serials unique across threads, and the registry is ordered by them.
std::atomic<int32_t> g_serial{0};
// Holds raw pointers to the named skin classes, which it does not own; it is null until
// CreateSkinClassRegistry and again after FreeSkinClassRegistry.
TPointerQuick* g_registry = nullptr;
// The table generation whose missing-property warnings the designer chose
// to ignore; none at first, so that the first skin warns.
int32_t g_ignored_generation = -1;

// Orders registry entries, whose keys are skin class pointers, by serial: serials 3 and 7 give -1.
// Comparing rather than subtracting keeps the sign right for any pair of int32 values.
int32_t CompareSerials(void*, const TBaseQuickListItem& item, const TBaseQuickListItem& key, bool) {
  const int32_t a = reinterpret_cast<const TRdSkinClass*>(item.Key)->Serial();
  const int32_t b = reinterpret_cast<const TRdSkinClass*>(key.Key)->Serial();
  return a < b ? -1 : a > b ? 1 : 0;
}

// A null control counts as not designing.
bool IsDesigning(const TControl* control) {
  return control && control->ComponentState().Contains(csDesigning);
}

// A picture that came from the skin: an RDG picture marked with the
// resource root it was read under.
bool IsSkinPicture(const TPicture& picture) {
  const auto* rdg = ObjectAs<TRdgImage>(picture.Graphic());
  // IndexOfName gives -1 when the descriptor has no SkinRcc entry, so untagged RDG pictures are
  // not skin pictures.
  return rdg && rdg->Descriptor().Values.IndexOfName(u"SkinRcc") >= 0;
}

// Walks the stored class-typed published properties of an object and, where allowed, empties every
// picture it finds, descending into owned components, nested persistents and collection items.
void ClearPicturesOf(TPersistent& instance, bool only_skin_pictures, int depth) {
  if (depth > 32) return;  // object trees are shallow; a cycle is no reason to overflow the stack
  for (const TPropInfo* prop : instance.ClassType()->Properties()) {
    // Properties that are not stored are left alone, pictures included.
    if (prop->Kind() != tkClass || !prop->IsStored(instance)) continue;
    TObject* value = GetObjectProp(instance, *prop);
    if (auto* picture = ObjectAs<TPicture>(value)) {
      if (only_skin_pictures && !IsSkinPicture(*picture)) continue;
      // With a setter the property itself receives null, so the owner does whatever it does on
      // assignment; a picture without a setter is emptied in place.
      if (prop->HasSetter()) {
        SetObjectProp(instance, *prop, nullptr);
      } else {
        picture->Assign(nullptr);
      }
    } else if (auto* component = ObjectAs<TComponent>(value)) {
      // Only components this instance owns are searched; a reference to a component owned
      // elsewhere is left untouched.
      if (component->Owner() == &instance) ClearPicturesOf(*component, only_skin_pictures, depth + 1);
    } else if (auto* nested = ObjectAs<TPersistent>(value)) {
      ClearPicturesOf(*nested, only_skin_pictures, depth + 1);
      // A collection is walked twice over: once for its own properties and once item by item.
      if (auto* collection = ObjectAs<TCollection>(nested)) {
        for (int32_t i = 0; i < collection->Count(); ++i) {
          ClearPicturesOf(*collection->Items(i), only_skin_pictures, depth + 1);
        }
      }
    }
  }
}

// What a skin class tells its reader.
class SkinClassValues final : public TSkinValueHost {
 public:
  // Keeps a reference to the skin class, so the host must not outlive it; ApplyValueLines creates
  // it on the stack for one apply.
  explicit SkinClassValues(TRdSkinClass& skin) : skin_(skin) {}

  // The reader skips any value path that appears in the skin class's IgnoreValues list.
  bool IsIgnored(StringView path) const override { return skin_.IgnoreValues()->IndexOf(path) >= 0; }

  // A picture's data replaces only a picture that came from the skin,
  // unless the skin class forces the skin's pictures.
  bool MayTakeDefinedValue(TPersistent& instance) override {
    auto* picture = ObjectAs<TPicture>(&instance);
    // Objects that are not pictures, and pictures with no graphic, always take the skin's value.
    if (!picture || !picture->Graphic()) return true;
    // A forced skin class empties an RDG picture first and then takes the value; otherwise only a
    // picture tagged as coming from the skin is replaced.
    if (ObjectAs<TRdgImage>(picture->Graphic())) {
      if (skin_.ForceUseSkinPic()) {
        picture->Assign(nullptr);
        return true;
      }
      return IsSkinPicture(*picture);
    }
    // A graphic of another kind is replaced only when it is empty or skin pictures are forced.
    return picture->Graphic()->Empty() || skin_.ForceUseSkinPic();
  }

  // Tags an RDG picture with the current resource root, which makes IsSkinPicture true for it.
  // Later applies may then replace it, and ClearPictures with only_skin_pictures removes it.
  void DefinedValueTaken(TPersistent& instance) override {
    auto* picture = ObjectAs<TPicture>(&instance);
    auto* rdg = picture ? ObjectAs<TRdgImage>(picture->Graphic()) : nullptr;
    if (rdg) rdg->Values().SetValue(u"SkinRcc", PictureResourceRoot());
  }

  // A skin font size becomes the default size of a font that has one, and
  // the process-wide size offset goes on top of it.
  void PropertySet(TPersistent& instance, StringView name) override {
    auto* font = ObjectAs<TFont>(&instance);
    if (!font || !(SameText(name, u"Height") || SameText(name, u"Size"))) return;
    // Fonts without a default height keep the size the skin set, with no offset added.
    if (!HasDefaultHeight(*font)) return;
    font->SetDefaultHeight(font->Height());
    ApplySizeOffset(*font, SkinFontSizeOffset());
  }

  // Only the designer is told, once per skin unless it answers OK.
  void PropertyMissing(StringView name, bool last_segment) override {
    // Outside the designer nothing is shown; inside it, warnings stop once g_ignored_generation
    // equals the current SkinGeneration.
    const TControl* control = skin_.OwnerControl();
    if (!IsDesigning(control) || SkinGeneration() == g_ignored_generation) return;
    const String text = Format(u"Property %s does not exist", {control->Name() + u"." + String(name)});
    const int answer = ShowMessageBox({.owner = ApplicationIdentity().handle,
                                       .text = text,
                                       .caption = ApplicationTitle(),
                                       .icon = MB_ICONWARNING,
                                       .buttons = MB_OKCANCEL,
                                       .defaultButton = last_segment ? UINT{MB_DEFBUTTON2} : UINT{MB_DEFBUTTON1},
                                       .buttonCaptions = {u"OK", u"Ignore"}});
    // The second button, captioned Ignore, answers IDCANCEL; choosing it silences further warnings
    // until SkinGeneration changes.
    if (answer == IDCANCEL) g_ignored_generation = SkinGeneration();
  }

 private:
  TRdSkinClass& skin_;
};

}  // namespace

// ---- TRdSkinClassDraw

int32_t TRdSkinClassDraw::Value(int32_t index) const {
  // Alpha, scale and background blur are read from the owning skin class, and only blur is held
  // here; any other index reads 0.
  switch (index) {
    case 0: return owner_->DrawAlpha();
    case 1: return owner_->DrawScale();
    case 2: return owner_->DrawBkgBlur();
    case 3: return draw_blur_;
    default: return 0;
  }
}

// Every index, blur included, goes to the owner, which clamps the value, notifies and repaints.
void TRdSkinClassDraw::SetValue(int32_t index, int32_t value) { owner_->SetDrawValue(index, value); }

// Tells this object's listeners, then invalidates the owner control so it repaints with the new
// setting.
void TRdSkinClassDraw::SettingChanged() {
  OnChange(this);
  if (TControl* control = owner_->OwnerControl()) control->Invalidate();
}

// Each boolean or enum setter does nothing when the value is unchanged, so no change event or
// repaint follows.
void TRdSkinClassDraw::SetDrawGray(bool value) {
  if (value == draw_gray_) return;
  draw_gray_ = value;
  SettingChanged();
}

void TRdSkinClassDraw::SetSmoothFilter(TPngSmoothFilter value) {
  if (value == smooth_filter_) return;
  smooth_filter_ = value;
  SettingChanged();
}

void TRdSkinClassDraw::SetMergeBkg(bool value) {
  if (value == merge_bkg_) return;
  merge_bkg_ = value;
  SettingChanged();
}

// Null resets to the defaults and another draw object is copied; any other source goes to the base
// Assign. Each step notifies on its own, so one Assign can raise several change events, and
// setting the scale may resize the owner control.
void TRdSkinClassDraw::Assign(const TPersistent* source) {
  const auto* other = ObjectAs<TRdSkinClassDraw>(source);
  if (source && !other) {
    TPersistent::Assign(source);
    return;
  }
  SetValue(2, other ? other->DrawBkgBlur() : 0);
  SetValue(3, other ? other->DrawBlur() : 0);
  SetValue(0, other ? other->DrawAlpha() : 255);
  SetDrawGray(other ? other->DrawGray() : false);
  SetValue(1, other ? other->DrawScale() : 100);
  SetSmoothFilter(other ? other->SmoothFilter() : psfFastSmooth);
  SetMergeBkg(other ? other->MergeBkg() : false);
}

// A null or a different type never compares equal.
bool TRdSkinClassDraw::Equals(const TPersistent* other) const {
  const auto* draw = ObjectAs<TRdSkinClassDraw>(other);
  return draw && DrawAlpha() == draw->DrawAlpha() && DrawScale() == draw->DrawScale() &&
         draw_gray_ == draw->draw_gray_ && smooth_filter_ == draw->smooth_filter_ && merge_bkg_ == draw->merge_bkg_ &&
         DrawBkgBlur() == draw->DrawBkgBlur() && draw_blur_ == draw->draw_blur_;
}

// These are the same defaults that the property definitions and Assign(nullptr) use.
bool TRdSkinClassDraw::IsDefault() const {
  return draw_blur_ == 0 && DrawBkgBlur() == 0 && DrawAlpha() == 255 && DrawScale() == 100 && !draw_gray_ &&
         !merge_bkg_ && smooth_filter_ == psfFastSmooth;
}

// ---- TRdSkinClass

TRdSkinClass::TRdSkinClass(TPersistent* owner, TRdSkinClass* parent, TControl* owner_control)
    : current_values_(std::make_unique<TStringListEx>()),
      ignore_values_(std::make_unique<TStringValueList>()),
      skin_values_(std::make_unique<TStringListEx>()),
      serial_(++g_serial),
      draw_(std::make_unique<TRdSkinClassDraw>(*this)),
      owner_(owner),
      owner_control_(owner_control ? owner_control : ObjectAs<TControl>(owner)),
      parent_(parent) {
  // Changes to the ignore list are routed to IgnoreValuesChanged.
  ignore_values_->OnChange = TNotifyEvent::Bind<&TRdSkinClass::IgnoreValuesChanged>(this);
  // In the designer, the skin colours' diagnostics are switched on when they are not already on.
  if (IsDesigning(owner_control_) && SkinColors() && !SkinColors()->Diagnostics()) {
    SkinColors()->SetDiagnostics(true);
  }
  // Joins the parent's children so that the parent's recursive apply reaches it; the destructor
  // removes it again.
  if (parent_) parent_->children_.push_back(this);
}

// Leaves the registry first so that ReapplySkinClasses can no longer reach it. Its children
// survive with a null parent, and it removes itself from its parent's list.
TRdSkinClass::~TRdSkinClass() {
  if (Registered() && g_registry) g_registry->Remove(reinterpret_cast<intptr_t>(this));
  registry_index_ = -1;
  DetachChildren();
  if (parent_) std::erase(parent_->children_, this);
  owner_ = nullptr;
  owner_control_ = nullptr;
}

// Only children that still point here lose their parent pointer; the list is then emptied.
void TRdSkinClass::DetachChildren() {
  for (TRdSkinClass* child : children_) {
    if (child->parent_ == this) child->parent_ = nullptr;
  }
  children_.clear();
}

// Null clears the ignore list, empties the name, which unregisters the class, and resets draw
// settings. A skin class source copies only the parts that differ, so equal parts raise no change.
// The name is set last, so any apply it starts already sees the copied ignore list and draw
// settings.
void TRdSkinClass::Assign(const TPersistent* source) {
  if (!source) {
    ignore_values_->Clear();
    SetSkinClass(u"");
    draw_->Assign(nullptr);
    return;
  }
  if (const auto* other = ObjectAs<TRdSkinClass>(source)) {
    if (!ignore_values_->Equals(*other->ignore_values_)) ignore_values_->Assign(other->ignore_values_.get());
    if (!draw_->Equals(other->draw_.get())) draw_->Assign(other->draw_.get());
    SetSkinClass(other->skin_class_);
    return;
  }
  TPersistent::Assign(source);
}

void TRdSkinClass::SetSkinClass(const String& value) {
  const TComponentState state = owner_control_ ? owner_control_->ComponentState() : TComponentState{};
  // Names compare without regard to case, so a change in case alone keeps the stored spelling and
  // does not apply again. Without an owner control, a repeated name still reaches DoChange.
  if (SameText(value, skin_class_)) {
    // While streaming, a name read again still tells the owner.
    if (owner_control_ && !state.Contains(csReading)) return;
  } else {
    skin_class_ = value;
    // The class registers with its first non-empty name, but only while the registry exists; a
    // name set before CreateSkinClassRegistry stays unregistered until it changes.
    if (!skin_class_.empty() && !Registered() && g_registry) {
      registry_index_ = g_registry->Add(reinterpret_cast<intptr_t>(this));
    } else if (skin_class_.empty() && Registered()) {
      if (g_registry) g_registry->Remove(reinterpret_cast<intptr_t>(this));
      registry_index_ = -1;
    }
    // Values are applied, children included, only when the owner control is not loading, reading
    // or updating; without an owner control they are always applied.
    if (!owner_control_ || (state * TComponentState{csLoading, csReading, csUpdating}).Empty()) {
      ApplySkinValues(true);
    }
  }
  DoChange();
}

// A null list empties the ignore list.
void TRdSkinClass::SetIgnoreValues(TStringValueList* list) {
  if (list) {
    ignore_values_->Assign(list);
  } else {
    ignore_values_->Clear();
  }
}

// Switching this on empties every picture of the owner, not just skin ones; switching it off
// restores nothing.
void TRdSkinClass::SetClearOwnerPic(bool value) {
  if (value == clear_owner_pic_) return;
  clear_owner_pic_ = value;
  if (value && owner_) ClearPictures(*owner_, false);
}

// Switching this on applies the skin again, so its pictures replace the owner's under the same
// loading rule as SetSkinClass.
void TRdSkinClass::SetForceUseSkinPic(bool value) {
  if (value == force_use_skin_pic_) return;
  force_use_skin_pic_ = value;
  if (value && (!owner_control_ || (owner_control_->ComponentState() *
                                    TComponentState{csLoading, csReading, csUpdating}).Empty())) {
    ApplySkinValues(true);
  }
}

// Without an explicit group, the owner's class name is used; with no owner the group is empty.
String TRdSkinClass::StyleGroup() const {
  if (!style_group_.empty()) return style_group_;
  return owner_ ? owner_->ClassName() : String();
}

// Evaluated as (font && linked parent is a TRdFont) ? IsAllSkinStored : true, so only a font
// linked to another font can leave the name unstored.
bool TRdSkinClass::IsSkinClassStored() const {
  const auto* font = ObjectAs<TRdFont>(owner_);
  return font && ObjectAs<TRdFont>(font->LinkedParent()) ? font->IsAllSkinStored() : true;
}

// Empty means no name, no ignored values and default draw settings.
bool TRdSkinClass::IsEmpty() const { return skin_class_.empty() && ignore_values_->Count() == 0 && draw_->IsDefault(); }

// Draw settings are not compared; two classes with the same name (ignoring case) and equal ignore
// lists count as the same skin.
bool TRdSkinClass::SameSkin(const TRdSkinClass* other) const {
  if (other == this) return true;
  return other && SameText(other->skin_class_, skin_class_) && ignore_values_->Equals(*other->ignore_values_);
}

void TRdSkinClass::DoChange() { OnChange(this); }

// Clamps each value to its range: alpha 0–255, scale 1–2000, both blurs 0–100.
void TRdSkinClass::SetDrawValue(int32_t index, int32_t value) {
  switch (index) {
    case 0:
      if (value == draw_alpha_) return;
      draw_alpha_ = std::clamp(value, 0, 255);
      break;
    case 1: {
      if (value == draw_scale_) return;
      const int32_t old_scale = draw_scale_;
      draw_scale_ = std::clamp(value, 1, 2000);
      // The windowed owner is resized from the previous scale to the new one.
      ResizeForScale(old_scale);
      break;
    }
    case 2:
      if (value == draw_bkg_blur_) return;
      draw_bkg_blur_ = std::clamp(value, 0, 100);
      BackgroundStamp = 0;
      DirtyRect = TRect{};
      break;
    case 3:
      if (value == draw_->draw_blur_) return;
      draw_->draw_blur_ = std::clamp(value, 0, 100);
      break;
    default:
      // An unknown index changes nothing and notifies nobody.
      return;
  }
  // The sender is this skin class, not the draw object.
  draw_->OnChange(this);
  if (owner_control_) owner_control_->Invalidate();
}

// A windowed owner grows with the scale from the size it had at 100 %; a
// scale below 100 % draws smaller inside the same window.
void TRdSkinClass::ResizeForScale(int32_t old_scale) {
  // Only windowed controls are resized; for other owners the scale changes drawing alone.
  auto* control = ObjectAs<TWinControl>(owner_control_);
  if (!control) return;
  int32_t scale = draw_scale_;
  // Leaving 100 % records the current size as the unscaled size.
  if (old_scale == 100) {
    unscaled_width_ = control->Width();
    unscaled_height_ = control->Height();
  } else {
    // A size the scale did not make (the program or the layout resized the
    // control meanwhile) is the new unscaled size, seen at the old scale;
    // else the control would snap back to a stale one.
    if (control->Width() != scaled_width_ || control->Height() != scaled_height_) {
      // For example, a control now 300 wide at old scale 150 gets an unscaled width of 200; below
      // 100 % the control already has its unscaled size, so it is read at 100.
      const int32_t seen_at = std::max(old_scale, 100);
      unscaled_width_ = MulDiv(control->Width(), 100, seen_at);
      unscaled_height_ = MulDiv(control->Height(), 100, seen_at);
    }
    // Going from above 100 % to below it first returns the window to its unscaled size.
    if (old_scale > 100 && scale < 100) scale = 100;
  }
  // Below 100 % the current size is recorded as the scaled size, so the next change does not take
  // it for an outside resize, and the window is not resized.
  if (scale < 100) {
    scaled_width_ = control->Width();
    scaled_height_ = control->Height();
  }
  if (scale < 100) return;
  // For example, an unscaled width of 200 at scale 150 gives 300.
  const int32_t width = scale == 100 ? unscaled_width_ : MulDiv(unscaled_width_, scale, 100);
  const int32_t height = scale == 100 ? unscaled_height_ : MulDiv(unscaled_height_, scale, 100);
  scaled_width_ = width;
  scaled_height_ = height;
  // Alignment is disabled and csAligning set while the size is written straight into the bounds
  // fields and the window; both flags are cleared and alignment re-enabled before Realign lays out
  // the children at the new size.
  control->DisableAlign();
  control->SetControlState(control->ControlState() + TControlState{csAligning});
  TControlAccess::SetBoundsFields(*control, control->Left(), control->Top(), width, height);
  if (control->HandleAllocated()) {
    // The window keeps its position, activation and z-order, and is not sent WM_WINDOWPOSCHANGING.
    SetWindowPos(control->Handle(), nullptr, 0, 0, width, height,
                 SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSENDCHANGING);
  }
  control->SetControlState(control->ControlState() - TControlState{csAligning, csAlignmentNeeded});
  control->EnableAlign();
  control->Realign();
}

namespace {

// Makes a blank, premultiplied PNG image that the owner's buffers start from.
TGraphicPtr BlankBuffer() {
  auto image = std::make_unique<TPngImage>();
  image->CreateBlank(6, 8, true, false, 0, 0);
  image->SetAlphaMode(TPngAlphaMode::Premultiplied);
  return TGraphicPtr(image.release());
}

}  // namespace

// Both buffers are created together, so only paint_buffer_ needs testing.
void TRdSkinClass::EnsurePaintBuffers() {
  if (paint_buffer_) return;
  paint_buffer_ = BlankBuffer();
  background_ = BlankBuffer();
}

// The blurred background is created on first use, separately from the other buffers.
TPngImage& TRdSkinClass::EnsureBlurredBackground() {
  if (!blurred_background_) blurred_background_ = BlankBuffer();
  return *BlurredBackground();
}

// The casts hold because these members are only ever filled from BlankBuffer, which makes
// TPngImage objects.
TPngImage* TRdSkinClass::Background() const { return static_cast<TPngImage*>(background_.get()); }
TPngImage* TRdSkinClass::BlurredBackground() const { return static_cast<TPngImage*>(blurred_background_.get()); }
TPngImage* TRdSkinClass::PaintBuffer() const { return static_cast<TPngImage*>(paint_buffer_.get()); }

void TRdSkinClass::ApplySkinValues(bool recursive) {
  // The children are applied also when this one fails, and one child's
  // error does not keep its siblings from their values; the first error is
  // raised at the end (raising from a clean-up would end the program).
  std::exception_ptr first_error;
  try {
    ApplyOwnValues();
  } catch (...) {
    first_error = std::current_exception();
  }
  if (recursive) {
    const std::vector<TRdSkinClass*> children = children_;  // a child may go while another applies
    for (TRdSkinClass* child : children) {
      // A child that left the list while an earlier one applied is skipped, since its pointer may
      // already be gone.
      if (std::find(children_.begin(), children_.end(), child) == children_.end()) continue;
      try {
        child->ApplySkinValues(true);
      } catch (...) {
        if (!first_error) first_error = std::current_exception();
      }
    }
  }
  if (first_error) std::rethrow_exception(first_error);
}

void TRdSkinClass::ApplyOwnValues() {
  // Cleared first, so SkinValues shows only what this apply found, and is empty when nothing
  // applies.
  skin_values_->Clear();
  if (!owner_ || skin_class_.empty()) return;
  if (!FindSkinValues(StyleGroup(), skin_class_, *skin_values_)) return;

  // A skin font announces its values once, when all are set.
  auto* font = ObjectAs<TRdFont>(owner_);
  // The font's update bracket is closed even when applying throws; an error from EndUpdate is kept
  // only when there was none before it.
  if (font) font->BeginUpdate();
  std::exception_ptr error;
  try {
    ApplyValueLines();
  } catch (...) {
    error = std::current_exception();
  }
  if (font) {
    try {
      font->EndUpdate();
    } catch (...) {
      if (!error) error = std::current_exception();
    }
  }
  if (error) std::rethrow_exception(error);
}

void TRdSkinClass::ApplyValueLines() {
  TControl* const control = owner_control_;
  // A control that was already updating keeps its Updating/Updated pair with whoever started it.
  const bool was_updating = control && control->ComponentState().Contains(csUpdating);
  // In the designer, pictures made by the skin are removed first, so only pictures the current
  // skin defines come back.
  if (IsDesigning(control)) ClearPictures(*owner_, true);
  TMemoryStream stream;
  SkinClassValues host(*this);
  TSkinReader reader(stream, host);
  if (control && !was_updating) control->Updating();
  // The guard calls Updated on every exit, exceptions included, pairing the Updating call above.
  struct RestoreState {
    TControl* control;
    bool was_updating;
    ~RestoreState() {
      if (control && !was_updating) control->Updated();
    }
  } restore{control, was_updating};
  for (int32_t i = 0; i < skin_values_->Count(); ++i) {
    const String name = skin_values_->Names(i);
    // The class, parent and SkinRcc lines are never written to the owner.
    if (SameText(name, u"class") || SameText(name, u"parent") || SameText(name, u"SkinRcc")) continue;
    // Names listed whole in the ignore list are skipped here; deeper paths are checked by the
    // host's IsIgnored.
    if (ignore_values_->IndexOf(name) >= 0) continue;
    reader.ApplyValue(*owner_, name, skin_values_->ValueFromIndex(i));
  }
}

// Writes the owner's current state as skin text under its style group. A nested call during that
// write returns the empty list instead of recursing.
TStringListEx& TRdSkinClass::CurrentValues() {
  current_values_->Clear();
  if (busy_ || !owner_) return *current_values_;
  busy_ = true;
  struct ClearBusy {
    bool& busy;
    ~ClearBusy() { busy = false; }
  } clear_busy{busy_};
  String object_name = skin_class_;
  if (object_name.empty()) {
    // Without a skin class name, the control's name is used, or else the owner's class name less
    // its first character, so TRdFont becomes RdFont.
    object_name = owner_control_ ? owner_control_->Name() : owner_->ClassName().substr(1);
  }
  TMemoryStream image;
  WriteSkinImage(image, StyleGroup(), object_name, *owner_, owner_control_);
  // The image is rewound so the converter reads it from the start.
  image.SetPosition(0);
  current_values_->SetText(BinaryToSkinText(image));
  return *current_values_;
}

// ---- TRdShadowGlow

void TRdShadowGlow::SetEnabled(bool value) {
  // An unchanged value raises no change event.
  if (value == enabled_) return;
  enabled_ = value;
  OnChange(this);
}

// Null disables the glow, and another glow copies its state; any other source goes to the base
// Assign.
void TRdShadowGlow::Assign(const TPersistent* source) {
  if (!source) {
    SetEnabled(false);
  } else if (const auto* other = ObjectAs<TRdShadowGlow>(source)) {
    SetEnabled(other->enabled_);
  } else {
    TPersistent::Assign(source);
  }
}

// A null or a different type never compares equal.
bool TRdShadowGlow::Equals(const TPersistent* other) const {
  const auto* glow = ObjectAs<TRdShadowGlow>(other);
  return glow && glow->enabled_ == enabled_;
}

// ---- Pictures and the registry

void ClearPictures(TPersistent& instance, bool only_skin_pictures) { ClearPicturesOf(instance, only_skin_pictures, 0); }

// Returns false, keeping the current registry, when one already exists.
bool CreateSkinClassRegistry() {
  if (g_registry) return false;
  g_registry = new TPointerQuick();
  g_registry->SetCompareFunc(&CompareSerials);
  return true;
}

// The global is cleared before deletion; skin classes destroyed afterwards find no registry and
// skip Remove.
void FreeSkinClassRegistry() {
  TPointerQuick* registry = g_registry;
  g_registry = nullptr;
  delete registry;
}

// Returns a snapshot in registry order, so callers can apply entries while the registry changes.
std::vector<TRdSkinClass*> RegisteredSkinClasses() {
  std::vector<TRdSkinClass*> registered;
  for (int32_t i = 0; g_registry && i < g_registry->Count(); ++i) {
    registered.push_back(reinterpret_cast<TRdSkinClass*>(g_registry->Items(i)));
  }
  return registered;
}

namespace {

// Whether the skin class that had `serial` is still registered, found by
// its serial among the live entries (the pointer may be gone).
bool StillRegistered(const TRdSkinClass* skin, int32_t serial) {
  // A binary search that relies on the registry being ordered by serial. Only live entries are
  // dereferenced, never the possibly stale pointer; since serials are unique, a match is the same
  // object.
  int32_t low = 0;
  int32_t high = g_registry ? g_registry->Count() - 1 : -1;
  while (low <= high) {
    const int32_t middle = low + (high - low) / 2;
    const auto* entry = reinterpret_cast<const TRdSkinClass*>(g_registry->Items(middle));
    if (entry->Serial() == serial) return entry == skin;
    if (entry->Serial() < serial) {
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return false;
}

}  // namespace

// Applies every registered skin class once, from a snapshot of pointers and serials, and raises
// the first error only after all have been tried.
void ReapplySkinClasses() {
  std::vector<std::pair<TRdSkinClass*, int32_t>> registered;
  for (TRdSkinClass* skin : RegisteredSkinClasses()) registered.emplace_back(skin, skin->Serial());
  std::exception_ptr first_error;
  for (const auto& [skin, serial] : registered) {
    // One that left the registry while another applied is gone or unnamed.
    if (!StillRegistered(skin, serial)) continue;
    try {
      // Not recursive: a named child is reached through its own registry entry, and an unnamed one
      // has nothing to apply.
      skin->ApplySkinValues(false);
    } catch (...) {
      if (!first_error) first_error = std::current_exception();
    }
  }
  if (first_error) std::rethrow_exception(first_error);
}
