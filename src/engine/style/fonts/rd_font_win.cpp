/*
 * Implements TRdFont's own flags, update bracketing, parent following, stored decisions and
 * metrics. Every setter marks its flag through MarkOwn before delegating to TFont. Every change
 * passes through Changed, which drops the cached metrics and, inside BeginUpdate/EndUpdate or
 * InUpdate, counts changes instead of announcing them. LinkParentFont, InheritParentFont and
 * Assign cooperate through parent_, saved_style_ and linking_, so copying the linked parent leaves
 * every property followed. FontHeight measures lazily on the owner's canvas or on a scratch
 * surface, and the other metrics reuse that measurement.
 */
#include "engine/style/fonts/rd_font_win.h"

#include <cstdlib>
#include <exception>

#include "engine/image/picture/scratch_images_win.h"
#include "engine/style/fonts/font_size_offset_win.h"
#include "engine/style/redirection/text_replacements_win.h"
#include "rtl/reader.h"
#include "rtl/scoped_flag.h"
#include "rtl/writer.h"
#include "vcl/colors.h"
#include "vcl/custom_controls.h"

// Charset, colour, height, name and style are published again without
// defaults: whether they are written is the stored decision alone (a value
// equal to the framework's default may still be the font's own).
RD_DEFINE_CLASS(TRdFont,
                Prop(u"ParentFont", &TRdFont::ParentFont, &TRdFont::SetParentFont).Stored(false),
                Prop(u"Charset", &TFont::Charset, &TRdFont::SetCharset)
                    .Type(CharsetTypeInfo())
                    .Stored(&TRdFont::IsCharsetStored),
                Prop(u"Color", &TFont::Color, &TRdFont::SetColor).Type(ColorTypeInfo()).Stored(&TRdFont::IsColorStored),
                Prop(u"Height", &TFont::Height, &TRdFont::SetHeight).Stored(&TRdFont::IsHeightStored),
                Prop(u"Name", &TFont::Name, &TRdFont::SetName).Stored(&TRdFont::IsNameStored),
                Prop(u"Style", &TFont::Style, &TRdFont::SetStyle).Stored(&TRdFont::IsStyleStored),
                // Antialiasing is the quality it gives: Antialiased says it.
                Prop(u"Quality", &TFont::Quality, &TFont::SetQuality)
                    .Default(fqDefault)
                    .Stored([](const TRdFont& font) { return font.Quality() != fqAntialiased; }),
                Prop(u"Antialiased", &TRdFont::Antialiased, &TRdFont::SetAntialiased)
                    .Stored(&TRdFont::IsAntialiasedStored),
                Prop(u"Alpha", &TRdFont::Alpha, &TRdFont::SetAlpha).Stored(false),
                Prop(u"FontHeight", &TRdFont::FontHeight),
                Prop(u"FontBaseLine", &TRdFont::FontBaseLine),
                Prop(u"FontTopLine", &TRdFont::FontTopLine),
                Prop(u"ShadowGlow", &TRdFont::ShadowGlow, &TRdFont::SetShadowGlow)
                    .Stored(&TRdFont::IsShadowGlowStored),
                Prop(u"AllSkin", &TRdFont::AllSkin, &TRdFont::SetAllSkin).Stored(&TRdFont::IsAllSkinStored))

namespace {

// A null component counts as not designing.
bool IsDesigning(const TComponent* component) {
  return component && component->ComponentState().Contains(csDesigning);
}

// The context text is measured on: the owner control's canvas while it has
// one (the control's own mapping), else a scratch surface held until the
// measurement ends.
class TMeasuringDc {
 public:
  // Only a graphic or custom control's canvas is used, and only while its handle is allocated.
  // Otherwise a 1x1 scratch image with a device context is acquired, and dc_ stays null if that
  // fails.
  explicit TMeasuringDc(TControl* control) {
    TCanvas* canvas = nullptr;
    if (auto* graphic = ObjectAs<TGraphicControl>(control)) canvas = &graphic->Canvas();
    if (auto* custom = ObjectAs<TCustomControl>(control)) canvas = &custom->Canvas();
    if (canvas && canvas->HandleAllocated()) {
      dc_ = canvas->Handle();
      return;
    }
    scratch_ = AcquireScratch32({.Width = 1, .Height = 1, .WithDc = true});
    dc_ = scratch_ ? scratch_->DeviceContext() : nullptr;
  }
  HDC Dc() const { return dc_; }

 private:
  // Held as a member so the scratch surface and its context live exactly as long as the
  // measurement.
  TPngImagePtr scratch_;
  HDC dc_ = nullptr;
};

}  // namespace

TRdFont::TRdFont(TControl* owner_control, TRdSkinClass* parent_skin)
    : shadow_glow_(std::make_unique<TRdShadowGlow>(this, owner_control)),
      all_skin_(std::make_unique<TRdSkinClass>(this, parent_skin, owner_control)),
      owner_control_(owner_control) {
  // A change of the shadow, the skin class or its Draw part marks that part as the font's own and
  // announces through Changed.
  shadow_glow_->OnChange = TNotifyEvent::Bind<&TRdFont::ShadowGlowChanged>(this);
  all_skin_->SetStyleGroup(u"font");
  all_skin_->OnChange = TNotifyEvent::Bind<&TRdFont::AllSkinChanged>(this);
  all_skin_->Draw()->OnChange = TNotifyEvent::Bind<&TRdFont::AllSkinChanged>(this);
  // own_ starts all false, so this makes the new font's every property its own.
  SetAllOwn(true);
}

TRdFont::~TRdFont() {
  // The skin class and shadow must not announce into a font that is going.
  all_skin_->OnChange = nullptr;
  all_skin_->Draw()->OnChange = nullptr;
  shadow_glow_->OnChange = nullptr;
}

// ---- Changes

template <class Apply>
void TRdFont::InUpdate(Apply&& apply) {
  BeginUpdate();
  try {
    apply();
  } catch (...) {
    // The first error is the one to report; the announcement of what did
    // change must not replace it.
    try {
      EndUpdate();
    } catch (...) {
    }
    throw;
  }
  // On success, the closing EndUpdate announces everything the call changed, all at once.
  EndUpdate();
}

void TRdFont::EndUpdate() {
  // An unmatched EndUpdate must not leave the next update unbracketed.
  if (update_level_ > 0) --update_level_;
  // Announces only when something changed inside the bracket; nested brackets announce once, at
  // the outermost EndUpdate.
  if (update_level_ <= 0 && pending_changes_ > 0) Changed();
}

void TRdFont::Changed() {
  // Any change makes the cached height and metrics stale, so the next FontHeight call measures
  // again.
  font_height_ = 0;
  metrics_ = {};
  metrics_read_ = false;
  ++pending_changes_;
  // Inside an update only the count grows; EndUpdate calls Changed again once the level reaches
  // zero.
  if (update_level_ > 0) return;
  pending_changes_ = 0;
  // The quality put back below announces through the change that lost it.
  if (quality_guard_) return;
  // For instance, assigning a default-quality framework font to an antialiased font resets
  // Quality. Any Changed call that SetQuality makes returns early at the guard, so the change and
  // the restored quality go out as one TFont::Changed.
  if (antialiased_ && Quality() != fqAntialiased) {
    TScopedFlag guard(quality_guard_);
    SetQuality(fqAntialiased);
  }
  TFont::Changed();
}

void TRdFont::AllSkinChanged(TObject*) {
  own_[rfAllSkin] = true;
  Changed();
}

void TRdFont::ShadowGlowChanged(TObject*) {
  own_[rfShadowGlow] = true;
  Changed();
}

// ---- Setters

void TRdFont::MarkOwn(TRdFontPart part, bool differs) {
  // Own flags are only set here, never cleared. An unchanged value leaves a followed property
  // followed, except without an owner control or while the owner is read from a stream, when every
  // set value counts as own.
  if (differs || !all_skin_->OwnerControl() || all_skin_->OwnerControl()->ComponentState().Contains(csReading)) {
    own_[part] = true;
  }
}

void TRdFont::SetCharset(TFontCharset value) {
  MarkOwn(rfCharset, value != Charset());
  TFont::SetCharset(value);
}

void TRdFont::SetColor(TColor value) {
  // clDefault is never kept as the colour while a parent is linked: the parent's current colour is
  // copied, and the colour follows again.
  if (value == clDefault && parent_) {
    TFont::SetColor(parent_->Color());
    own_[rfColor] = false;
    return;
  }
  MarkOwn(rfColor, value != Color());
  TFont::SetColor(value);
}

void TRdFont::SetHeight(int32_t value) {
  MarkOwn(rfHeight, value != Height());
  TFont::SetHeight(value);
}

void TRdFont::SetName(const String& value) {
  MarkOwn(rfName, value != Name());
  TFont::SetName(value);
}

void TRdFont::SetStyle(TFontStyles value) {
  MarkOwn(rfStyle, value != Style());
  TFont::SetStyle(value);
}

void TRdFont::SetAntialiased(bool value) {
  // Marked before the early return, so that without an owner control, or while reading, even an
  // unchanged value becomes own.
  MarkOwn(rfAntialiased, value != antialiased_);
  if (value == antialiased_) return;
  antialiased_ = value;
  const TFontQuality quality = value ? fqAntialiased : fqDefault;
  // When the quality already matches, SetQuality would change nothing, so the change is announced
  // directly.
  if (Quality() != quality) {
    SetQuality(quality);  // announces
  } else {
    Changed();
  }
}

// ---- Alpha

uint8_t TRdFont::Alpha() const {
  if (Color() == clNone) return 0;
  if (Color() == clDefault) return 255;
  // A resolved colour of 0x800000FF gives 128; a zero high byte reads as fully opaque.
  const uint8_t alpha = static_cast<uint32_t>(ColorToRGB(Color())) >> 24;
  return alpha == 0 ? 255 : alpha;
}

void TRdFont::SetAlpha(uint8_t value) {
  if (value == Alpha()) return;
  // Only the resolved RGB is kept, so a system colour becomes its current RGB value. Alpha 128 on
  // 0x0000FF gives 0x800000FF, and alpha 255 gives plain 0x0000FF.
  const uint32_t rgb = static_cast<uint32_t>(ColorToRGB(Color())) & 0xFFFFFF;
  SetColor(static_cast<TColor>(rgb | (value == 255 ? 0u : uint32_t(value) << 24)));
}

// ---- Metrics

int32_t TRdFont::FontHeight() const {
  if (font_height_ != 0) return font_height_;
  // Used when no context can be had: a Height of -16 gives 19.
  const int32_t fallback = std::abs(Height()) + 3;
  TMeasuringDc measuring(all_skin_->OwnerControl());
  const HDC dc = measuring.Dc();
  if (!dc) return fallback;
  const HGDIOBJ old_font = SelectObject(dc, Handle());
  SIZE extent{};
  // The sample string's extent is preferred; tmHeight, and then the fallback, are used when a call
  // fails.
  const int32_t text_height = GetTextExtentPoint32W(dc, L"`ghj_", 5, &extent) ? extent.cy : 0;
  TEXTMETRICW metrics{};
  metrics_read_ = GetTextMetricsW(dc, &metrics) != FALSE;
  metrics_ = metrics_read_ ? metrics : TEXTMETRICW{};
  // The previous font is selected back, so a borrowed canvas context is left as it was.
  SelectObject(dc, old_font);
  font_height_ = text_height != 0 ? text_height : metrics_read_ ? metrics_.tmHeight : fallback;
  return font_height_;
}

int32_t TRdFont::FontBaseLine() const {
  // Called for its side effect of filling metrics_ after a change; with no context metrics_ stays
  // zeroed, and this returns 0.
  FontHeight();
  return metrics_.tmDescent;
}

int32_t TRdFont::FontTopLine() const {
  FontHeight();
  return metrics_.tmInternalLeading;
}

// ---- Parent font

const TRdFont* TRdFont::RdParent() const { return ObjectAs<TRdFont>(parent_); }

void TRdFont::LinkParentFont(TFont* parent, bool copy_now) {
  // Only the first link's style is remembered, and relinking while linked keeps it; Assign adds it
  // back on top of the copied parent's style.
  if (!parent_) saved_style_ = Style();
  parent_ = parent;
  if (!parent) {
    SetAllOwn(true);
    return;
  }
  if (copy_now && !linking_) {
    // linking_ stops Assign, which sees its source as the linked parent, from linking again; the
    // flags are settled right after the copy.
    TScopedFlag linking(linking_);
    Assign(parent);
  }
  SetAllOwn(false);
  if (!RdParent()) {
    own_[rfAntialiased] = true;
    own_[rfAllSkin] = true;
    own_[rfShadowGlow] = true;
  }
}

bool TRdFont::ParentFont() const {
  // A framework parent never counts, whatever the flags say.
  if (!RdParent()) return false;
  for (bool own : own_) {
    if (own) return false;
  }
  return true;
}

void TRdFont::SetParentFont(bool value) {
  if (!value) {
    SetAllOwn(true);
  } else if (parent_) {
    // With no parent linked, true does nothing. Assign sees the source as parent_ and relinks,
    // which makes everything followed again.
    Assign(parent_);
  }
}

void TRdFont::InheritParentFont(TFont* parent) {
  TFont* from = parent ? parent : parent_;
  if (!from) return;
  InUpdate([&] {
    // set() goes through the setters, which may mark the part own, so the flag is put back to
    // followed afterwards.
    const auto follow = [&](TRdFontPart part, auto&& set) {
      if (own_[part]) return;
      set();
      own_[part] = false;
    };
    follow(rfCharset, [&] { SetCharset(from->Charset()); });
    follow(rfColor, [&] { SetColor(from->Color()); });
    follow(rfHeight, [&] { SetHeight(from->Height()); });
    follow(rfName, [&] { SetName(from->Name()); });
    follow(rfStyle, [&] { SetStyle(from->Style()); });
    const auto* rd = ObjectAs<TRdFont>(from);
    // A framework source has no antialiasing, shadow or skin class to give; returning here still
    // ends the update normally.
    if (!rd) return;
    follow(rfAntialiased, [&] { SetAntialiased(rd->antialiased_); });
    follow(rfShadowGlow, [&] { shadow_glow_->Assign(rd->shadow_glow_.get()); });
    if (!own_[rfAllSkin]) {
      // Applying the parent's skin class may set the other properties
      // through their setters; they stay followed.
      const auto kept = own_;
      all_skin_->Assign(rd->all_skin_.get());
      own_ = kept;
    }
  });
}

// ---- Stored decisions

bool TRdFont::Decide(TRdFontPart part, bool stored) const {
  // OnIsStored receives the decision by reference and may change it before it is returned;
  // const_cast supplies the event's non-const sender.
  if (OnIsStored) OnIsStored(const_cast<TRdFont*>(this), part, stored);
  return stored;
}

// While a parent is linked, a property is stored only when it is the font's own; without one, it
// is always stored.
bool TRdFont::IsCharsetStored() const { return Decide(rfCharset, !parent_ || own_[rfCharset]); }
bool TRdFont::IsNameStored() const { return Decide(rfName, !parent_ || own_[rfName]); }
bool TRdFont::IsColorStored() const { return Decide(rfColor, !parent_ || own_[rfColor]); }
bool TRdFont::IsStyleStored() const { return Decide(rfStyle, !parent_ || own_[rfStyle]); }
bool TRdFont::IsHeightStored() const { return Decide(rfHeight, !parent_ || own_[rfHeight]); }

bool TRdFont::IsAntialiasedStored() const {
  // Without a TRdFont parent, antialiasing is stored only when true, the shadow only when not
  // default, and the skin class only when not empty.
  return Decide(rfAntialiased, RdParent() ? own_[rfAntialiased] : antialiased_);
}

bool TRdFont::IsShadowGlowStored() const {
  return Decide(rfShadowGlow, RdParent() ? own_[rfShadowGlow] : !shadow_glow_->IsDefault());
}

bool TRdFont::IsAllSkinStored() const {
  return Decide(rfAllSkin, RdParent() ? own_[rfAllSkin] : !all_skin_->IsEmpty());
}

// ---- Copies and streaming

void TRdFont::Assign(const TPersistent* source) {
  if (source == this) return;
  InUpdate([&] {
    // All changes from the copy, including the setters below, go out as one announcement.
    TFont::Assign(source);
    const auto* font = ObjectAs<TFont>(source);
    if (!font) return;
    SetAllOwn(true);
    if (const auto* rd = ObjectAs<TRdFont>(font)) {
      SetAntialiased(rd->antialiased_);
      all_skin_->Assign(rd->all_skin_.get());
      shadow_glow_->Assign(rd->shadow_glow_.get());
      // Last: a copy follows what its source follows, whatever the calls
      // above marked.
      own_ = rd->own_;
      // Cached metrics are copied only when the source has measured and the attributes match,
      // since they belong to those attributes.
      if (rd->font_height_ != 0 && Attributes() == rd->Attributes()) {
        font_height_ = rd->font_height_;
        metrics_ = rd->metrics_;
        metrics_read_ = rd->metrics_read_;
      }
    }
    if (font == parent_) {
      // Example: a bold first link over an italic parent gives bold italic.
      SetStyle(Style() + saved_style_);
      // When called from LinkParentFont, linking_ is set and LinkParentFont settles the flags
      // itself.
      if (!linking_) LinkParentFont(parent_, false);
    }
    // A source without a recorded default leaves this font's default as it was.
    if (HasDefaultHeight(*font)) SetDefaultHeight(font->DefaultHeight());
  });
}

void TRdFont::DefineProperties(TFiler& filer) {
  TFont::DefineProperties(filer);
  bool has_data = false;
  // While the root or lookup root is being designed, has_data stays false and nothing is written.
  // Otherwise it is written when the ancestor, or this font without one, has a recorded default.
  if (!IsDesigning(filer.Root()) && !IsDesigning(filer.LookupRoot())) {
    const auto* ancestor = ObjectAs<TFont>(filer.Ancestor());
    has_data = ancestor ? HasDefaultHeight(*ancestor) : HasDefaultHeight(*this);
  }
  filer.DefineProperty(
      u"Height_Default", [this](TReader& reader) { SetDefaultHeight(reader.ReadInteger()); },
      [this](TWriter& writer) { writer.WriteInteger(GetDefaultHeight(*this)); }, has_data);
}

// ---- Override record

void TRdFont::ApplyFontOverride(TFontOverride& record) {
  InUpdate([&] {
    // Each part applies only where the stored decision allows it, that is, where the property is
    // the font's own or OnIsStored says so.
    if ((record.Flags & kFontOverrideSize) && IsHeightStored()) {
      record.Result = ApplySizeOffset(*this, record.SizeOffset);
    }
    if ((record.Flags & kFontOverrideName) && record.Name && IsNameStored()) SetName(String(record.Name));
    if ((record.Flags & kFontOverrideCharset) && IsCharsetStored()) SetCharset(record.Charset);
    if ((record.Flags & kFontOverrideStyle) && IsStyleStored()) {
      // Without a mask the style is replaced outright. With one, bits outside it survive:
      // bold+italic with an italic mask and underline requested gives bold+underline.
      const uint32_t kept = record.StyleMask ? Style().Bits() & ~uint32_t(*record.StyleMask) : 0;
      SetStyle(TFontStyles::FromBits(kept | record.Style));
    }
    if ((record.Flags & kFontOverrideSkinColor) && IsColorStored()) {
      const auto color = static_cast<uint32_t>(Color());
      if ((color >> 24) == 0xFF && (color & 0xFFFFFF) > 255) SetColor(ColorToRGB(Color()));
    }
  });
}

uint32_t WithFontShadow(const TFont& font, uint32_t format) {
  const auto* rd = ObjectAs<TRdFont>(&font);
  // Any other font returns the format unchanged.
  return rd && rd->ShadowGlow()->Enabled() ? format | kTextShadowFlag : format;
}
