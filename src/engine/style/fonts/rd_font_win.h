#pragma once
// TRdFont: the font of every skinned control, form and control canvas. A
// framework font with
// - its own skin class (AllSkin, style group "font"), so that a skin can
//   set a control's font apart from the control's own look;
// - antialiasing (the font's output quality, so equal fonts still share
//   one handle), an alpha in the colour's high byte, and the shadow switch
//   ShadowGlow (the text redirection draws the shadow of text whose format
//   carries kTextShadowFlag: WithFontShadow adds it for such a font);
// - a parent font it may follow: one own flag per property says what is
//   the font's own (and stored) and what it takes from the parent;
// - cached text metrics (FontHeight, FontBaseLine, FontTopLine).
//
//   auto font = std::make_unique<TRdFont>(&control, &control_skin);
//   font->LinkParentFont(&parent_font, true);   // a copy, nothing its own
//   font->SetColor(clRed);                      // the colour is now its own
//   font->InheritParentFont();                  // the rest follows the parent again
//   control.ReplaceFont(std::move(font));
//
// BeginUpdate/EndUpdate gather the changes between them into one
// notification (OnChange).

#include "vcl/win_api.h"

#include <array>
#include <cstdint>
#include <memory>

#include "engine/style/skin/skin_class_win.h"
#include "vcl/graphics_objects.h"

class TControl;

// The properties a TRdFont may follow from its parent, in the order of its
// own flags; also the index OnIsStored receives.
enum TRdFontPart : int32_t {
  rfCharset,
  rfColor,
  rfHeight,
  rfName,
  rfStyle,
  rfAntialiased,
  rfAllSkin,
  rfShadowGlow,
};
inline constexpr int32_t kRdFontPartCount = 8;

// (Sender, Index, Stored): lets the owner overrule a stored decision.
using TRdFontStoredEvent = TEventOf<TObject*, int32_t, bool&>;

// What ApplyFontOverride changes: a size offset in points, a name, a
// character set, style bits (within StyleMask when there is one) and a skin
// colour reference resolved into its colour. Flags select the parts; a
// part whose pointer is null is left alone.
struct TFontOverride {
  int32_t Result = 0;  // written: ApplySizeOffset's result for the size part
  int32_t SizeOffset = 0;
  uint8_t Flags = 0;
  const char16_t* Name = nullptr;  // zero-terminated
  TFontCharset Charset = 0;
  uint8_t Style = 0;  // TFontStyles bits
  const uint8_t* StyleMask = nullptr;
};
inline constexpr uint8_t kFontOverrideSize = 0x01;
inline constexpr uint8_t kFontOverrideName = 0x02;
inline constexpr uint8_t kFontOverrideCharset = 0x04;
inline constexpr uint8_t kFontOverrideStyle = 0x08;
inline constexpr uint8_t kFontOverrideSkinColor = 0x10;

class TRdFont : public TFont {
  RD_CLASS(TRdFont, TFont)
  // `owner_control` (may be null) is the control the font belongs to;
  // `parent_skin` (may be null) is the skin class AllSkin is a child of
  // (the control's), so applying the control's skin reaches the font's.
  // Every property starts as the font's own.
  TRdFont(TControl* owner_control, TRdSkinClass* parent_skin);
  TRdFont() : TRdFont(nullptr, nullptr) {}
  ~TRdFont() override;

  // Each marks its property as the font's own when the value changes (or
  // while the owner control is being read, or without an owner control).
  // SetColor(clDefault) with a linked parent takes the parent's colour and
  // makes the colour followed again.
  void SetCharset(TFontCharset value) override;
  void SetColor(TColor value) override;
  void SetHeight(int32_t value) override;
  void SetName(const String& value) override;
  void SetStyle(TFontStyles value) override;

  bool Antialiased() const { return antialiased_; }
  // Through the font's output quality: antialiased (4) or default (0).
  void SetAntialiased(bool value);

  // The colour's alpha: clNone 0, clDefault 255, else the resolved colour's
  // high byte with 0 read as 255. Setting it puts the value in the high
  // byte of the resolved colour (255 as 0).
  uint8_t Alpha() const;
  void SetAlpha(uint8_t value);

  // The height of text in this font (measured on the owner control's canvas
  // while it has a context, else on a scratch surface), and the descent and
  // internal leading of the same measurement; cached until the next change.
  int32_t FontHeight() const;
  int32_t FontBaseLine() const;
  int32_t FontTopLine() const;

  TRdShadowGlow* ShadowGlow() const { return shadow_glow_.get(); }
  void SetShadowGlow(TRdShadowGlow* value) { shadow_glow_->Assign(value); }
  TRdSkinClass* AllSkin() const { return all_skin_.get(); }
  void SetAllSkin(TRdSkinClass* value) { all_skin_->Assign(value); }
  TControl* OwnerControl() const { return owner_control_; }

  // Following a parent font (not owned: whoever links it unlinks it before
  // it goes). Linking remembers the style of the first link, optionally
  // copies the parent, and makes every property followed; a framework
  // font cannot pass on antialiasing, skin class and shadow, which stay
  // the font's own. Null unlinks and makes everything the font's own.
  void LinkParentFont(TFont* parent, bool copy_now);
  TFont* LinkedParent() const { return parent_; }
  // Sets every followed property from `parent` (null: the linked one).
  virtual void InheritParentFont(TFont* parent = nullptr);
  // True when it follows a TRdFont and nothing is its own; setting it true
  // copies the linked parent, false makes everything the font's own.
  bool ParentFont() const;
  void SetParentFont(bool value);
  bool IsOwn(TRdFontPart part) const { return own_[part]; }

  // Whether a property is written when the font is streamed: the own flag
  // while a parent is linked (antialiasing, shadow and skin class: while a
  // TRdFont is), else whether it says anything. OnIsStored may overrule.
  virtual bool IsCharsetStored() const;
  virtual bool IsNameStored() const;
  virtual bool IsColorStored() const;
  virtual bool IsStyleStored() const;
  virtual bool IsAntialiasedStored() const;
  virtual bool IsShadowGlowStored() const;
  virtual bool IsAllSkinStored() const;
  virtual bool IsHeightStored() const;

  void BeginUpdate() { ++update_level_; }
  void EndUpdate();

  // A framework font: its attributes, everything the font's own. A
  // TRdFont: also its own flags, antialiasing, skin class and shadow. The
  // linked parent: the style keeps the first link's style, and the font
  // follows it again. A recorded default height comes along.
  void Assign(const TPersistent* source) override;
  // "Height_Default": the recorded default height (never while the form is
  // designed).
  void DefineProperties(TFiler& filer) override;

  // Applies the parts `record.Flags` selects and the stored decisions allow,
  // in one update.
  void ApplyFontOverride(TFontOverride& record);

  TRdFontStoredEvent OnIsStored;

 protected:
  void Changed() override;

 private:
  template <class Apply>
  void InUpdate(Apply&& apply);
  // Marks `part` own when the value differs or the rule says so anyway.
  void MarkOwn(TRdFontPart part, bool differs);
  void SetAllOwn(bool value) { own_.fill(value); }
  bool Decide(TRdFontPart part, bool stored) const;
  const TRdFont* RdParent() const;
  void AllSkinChanged(TObject*);
  void ShadowGlowChanged(TObject*);

  bool antialiased_ = false;
  // Set while the quality is put back after a change that lost it.
  bool quality_guard_ = false;
  std::unique_ptr<TRdShadowGlow> shadow_glow_;
  std::unique_ptr<TRdSkinClass> all_skin_;
  mutable int32_t font_height_ = 0;
  mutable TEXTMETRICW metrics_{};
  mutable bool metrics_read_ = false;
  TFontStyles saved_style_;
  TFont* parent_ = nullptr;
  bool linking_ = false;
  int32_t update_level_ = 0;
  int32_t pending_changes_ = 0;
  std::array<bool, kRdFontPartCount> own_{};
  TControl* owner_control_;
};

// `format` with kTextShadowFlag added when `font` is a TRdFont whose
// ShadowGlow is enabled: how text drawing asks for the font's shadow.
uint32_t WithFontShadow(const TFont& font, uint32_t format);
