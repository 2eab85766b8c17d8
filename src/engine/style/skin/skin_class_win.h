#pragma once
// TRdSkinClass: how one skinned object (a control, a form, a skin font)
// takes its look from the skin. It names a skin class, whose value lines
// the skin style table holds under the owner's style group; applying it
// sets each line's property path on the owner (TSkinReader), except the
// paths in IgnoreValues, then applies the child skin classes (a control's
// font's). It also carries the owner's drawing settings (Draw) and paint
// caches.
//
//   TRdSkinClass skin(&panel, nullptr, nullptr);     // owner control: the panel
//   skin.SetSkinClass(u"Toolbar");                   // applies "TPanel"/"Toolbar"
//   skin.CurrentValues();                            // the panel's look as skin text
//
// TRdSkinClassDraw holds the drawing settings; TRdShadowGlow is the shadow
// switch of a skin font. The skin class registry lists every skin class
// with a name (ReapplySkinClasses applies them all after a new skin is
// loaded); the engine's start-up creates it.

#include <memory>
#include <vector>

#include "engine/image/pixels/compose_picture.h"
#include "engine/support/value_lists.h"
#include "rtl/classes.h"
#include "vcl/geometry.h"
#include "vcl/graphic.h"

class TControl;
class TFont;
class TPngImage;
class TRdSkinClass;

const TTypeInfo& TypeInfoOf(std::type_identity<TPngSmoothFilter>);

class TRdSkinClassDraw : public TPersistent {
  RD_CLASS(TRdSkinClassDraw, TPersistent)
  explicit TRdSkinClassDraw(TRdSkinClass& owner) : owner_(&owner) {}

  // None: the defaults; a TRdSkinClassDraw: its seven settings.
  void Assign(const TPersistent* source) override;
  bool Equals(const TPersistent* other) const;
  bool IsDefault() const;

  // Index 0 DrawAlpha, 1 DrawScale, 2 DrawBkgBlur, 3 DrawBlur; set through
  // the owner's SetDrawValue (which clamps).
  int32_t Value(int32_t index) const;
  void SetValue(int32_t index, int32_t value);
  int32_t DrawAlpha() const { return Value(0); }
  int32_t DrawScale() const { return Value(1); }
  int32_t DrawBkgBlur() const { return Value(2); }
  int32_t DrawBlur() const { return draw_blur_; }

  bool DrawGray() const { return draw_gray_; }
  void SetDrawGray(bool value);
  TPngSmoothFilter SmoothFilter() const { return smooth_filter_; }
  void SetSmoothFilter(TPngSmoothFilter value);
  bool MergeBkg() const { return merge_bkg_; }
  void SetMergeBkg(bool value);

  TNotifyEvent OnChange;

 private:
  friend class TRdSkinClass;
  void SettingChanged();

  TRdSkinClass* owner_;
  bool draw_gray_ = false;
  bool merge_bkg_ = false;
  TPngSmoothFilter smooth_filter_ = psfFastSmooth;
  int32_t draw_blur_ = 0;
};

class TRdSkinClass : public TPersistent {
  RD_CLASS(TRdSkinClass, TPersistent)
  // `owner` takes the values; `parent` (may be null) re-applies this one
  // after itself; `owner_control` is consulted for its state and name and
  // invalidated (the owner itself when it is a control).
  TRdSkinClass(TPersistent* owner, TRdSkinClass* parent, TControl* owner_control);
  ~TRdSkinClass() override;

  // None: no skin class, no ignore entries, default drawing. A skin class:
  // its ignore list, drawing settings and name.
  void Assign(const TPersistent* source) override;

  const String& SkinClass() const { return skin_class_; }
  // Stores, registers and applies the skin class (not while the owner
  // control loads, reads or updates: its Loaded applies it). The same name
  // again (any case) does nothing, or only notifies while streaming.
  void SetSkinClass(const String& value);
  TStringValueList* IgnoreValues() const { return ignore_values_.get(); }
  void SetIgnoreValues(TStringValueList* list);
  TRdSkinClassDraw* Draw() const { return draw_.get(); }
  void SetDraw(TRdSkinClassDraw* value) { draw_->Assign(value); }
  // The value lines found by the last ApplySkinValues.
  TStringListEx* SkinValues() const { return skin_values_.get(); }
  bool ClearOwnerPic() const { return clear_owner_pic_; }
  void SetClearOwnerPic(bool value);
  bool ForceUseSkinPic() const { return force_use_skin_pic_; }
  void SetForceUseSkinPic(bool value);

  // The owner's state as skin text (one section); the same list every time,
  // emptied when called from inside itself.
  TStringListEx& CurrentValues();

  // The owner's class name unless SetStyleGroup gave another ("font").
  String StyleGroup() const;
  void SetStyleGroup(const String& group) { style_group_ = group; }
  bool IsEmpty() const;
  // Not written for a skin font that follows another skin font's skin
  // class (TRdFont::IsAllSkinStored decides); else always.
  bool IsSkinClassStored() const;
  // This one, or one with the same name (any case) and ignore list.
  bool SameSkin(const TRdSkinClass* other) const;

  // Index 0 DrawAlpha (0..255), 1 DrawScale (1..2000, resizes a windowed
  // owner control), 2 DrawBkgBlur (0..100, drops the captured background),
  // 3 DrawBlur (0..100). An unchanged value does nothing.
  void SetDrawValue(int32_t index, int32_t value);
  int32_t DrawAlpha() const { return draw_alpha_; }
  int32_t DrawScale() const { return draw_scale_; }
  int32_t DrawBkgBlur() const { return draw_bkg_blur_; }

  // Applies the skin class's value lines to the owner, then (recursive)
  // every child skin class; a child's error does not stop its siblings,
  // and the first error is raised once all ran.
  void ApplySkinValues(bool recursive = true);
  void EnsurePaintBuffers();

  TPersistent* Owner() const { return owner_; }
  TControl* OwnerControl() const { return owner_control_; }
  TRdSkinClass* Parent() const { return parent_; }
  const std::vector<TRdSkinClass*>& Children() const { return children_; }
  int32_t Serial() const { return serial_; }
  bool Registered() const { return registry_index_ >= 0; }

  // The owner's paint caches (filled by the paint interception).
  bool Transparent = false;
  uint32_t BackgroundStamp = 0;
  uint32_t PaintStamp = 0;
  TRect DirtyRect;
  bool NoBackgroundCapture = false;
  int32_t BackgroundLevel = 1;
  // Null until EnsurePaintBuffers (the blurred one until a blur is painted).
  TPngImage* Background() const;
  TPngImage* BlurredBackground() const;
  TPngImage* PaintBuffer() const;
  // The blurred background, made (empty) when there is none yet.
  TPngImage& EnsureBlurredBackground();
  // A windowed owner's size at scale 100, which its children are laid out
  // in while the scale is another.
  int32_t UnscaledWidth() const { return unscaled_width_; }
  int32_t UnscaledHeight() const { return unscaled_height_; }

  TNotifyEvent OnChange;
  void DoChange();

 private:
  void IgnoreValuesChanged(TObject*) { DoChange(); }
  void DetachChildren();
  void ApplyOwnValues();
  void ApplyValueLines();
  void ResizeForScale(int32_t old_scale);

  String skin_class_;
  std::unique_ptr<TStringListEx> current_values_;
  std::unique_ptr<TStringValueList> ignore_values_;
  std::unique_ptr<TStringListEx> skin_values_;
  int32_t serial_;
  String style_group_;
  bool clear_owner_pic_ = false;
  bool force_use_skin_pic_ = false;
  int32_t draw_alpha_ = 255;
  int32_t draw_scale_ = 100;
  int32_t draw_bkg_blur_ = 0;
  std::unique_ptr<TRdSkinClassDraw> draw_;
  int32_t unscaled_width_ = 0;
  int32_t unscaled_height_ = 0;
  // The size the control had when the scale last left it (resized or not).
  int32_t scaled_width_ = 0;
  int32_t scaled_height_ = 0;
  TGraphicPtr background_;
  TGraphicPtr blurred_background_;
  TGraphicPtr paint_buffer_;
  int32_t registry_index_ = -1;
  TPersistent* owner_;
  TControl* owner_control_;
  TRdSkinClass* parent_;
  std::vector<TRdSkinClass*> children_;
  bool busy_ = false;
};

class TRdShadowGlow : public TPersistent {
  RD_CLASS(TRdShadowGlow, TPersistent)
  TRdShadowGlow(TFont* owner_font, TControl* owner_control) : owner_font_(owner_font), owner_control_(owner_control) {}

  void Assign(const TPersistent* source) override;
  bool Equals(const TPersistent* other) const;
  bool IsDefault() const { return !enabled_; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  TFont* OwnerFont() const { return owner_font_; }
  TControl* OwnerControl() const { return owner_control_; }

  TNotifyEvent OnChange;

 private:
  TFont* owner_font_;
  TControl* owner_control_;
  bool enabled_ = false;
};

// Removes a picture held by a published property of `instance` (and of its
// nested objects, collections' items and owned components): every one, or
// with `only_skin_pictures` those that came from the skin.
void ClearPictures(TPersistent& instance, bool only_skin_pictures);

// The registry of named skin classes (ordered by creation): created and
// freed by the style engine's start-up.
bool CreateSkinClassRegistry();
void FreeSkinClassRegistry();
// The registered skin classes in creation order.
std::vector<TRdSkinClass*> RegisteredSkinClasses();
// Applies every registered skin class (after the skin style table changed).
// Each one's error is kept; the first is raised after all were applied.
void ReapplySkinClasses();
