#pragma once
// Groups of published properties that many control classes share, for
// their RD_DEFINE_CLASS lists (rtti.h). Each takes the class being
// described; a class lists the groups it publishes and then its own
// properties, so that forms find every one of them by name.
//
//   RD_DEFINE_CLASS(TLabel, RD_ENABLED_VISIBLE_PROPS(TLabel), RD_COLOR_PROPS(TLabel, true), RD_FONT_PROPS(TLabel), ...)

#include "vcl/colors.h"
#include "vcl/control.h"

// Enabled, Visible, ShowHint, ParentShowHint.
#define RD_ENABLED_VISIBLE_PROPS(C)                                                                   \
  Prop(u"Enabled", &C::Enabled, &C::SetEnabled).Default(true),                                        \
      Prop(u"Visible", &C::Visible, &C::SetVisible).Default(true),                                    \
      Prop(u"ShowHint", &C::ShowHint, &C::SetShowHint).Stored([](const C& c) { return !c.ParentShowHint(); }), \
      Prop(u"ParentShowHint", &C::ParentShowHint, &C::SetParentShowHint).Default(true)

// Color, stored only while not inherited from the parent; ParentColor's
// default differs between classes (an edit box has its own colour).
#define RD_COLOR_PROPS(C, parent_color_default)                                                          \
  Prop(u"Color", &C::Color, &C::SetColor).Type(ColorTypeInfo()).Stored([](const C& c) { return !c.ParentColor(); }), \
      Prop(u"ParentColor", &C::ParentColor, &C::SetParentColor).Default(parent_color_default)

// Font, stored only while not inherited from the parent.
#define RD_FONT_PROPS(C)                                                                                 \
  Prop(u"Font", [](const C& c) { return &c.Font(); }, [](C& c, TFont* font) { if (font) c.SetFont(*font); }) \
      .Stored([](const C& c) { return !c.ParentFont(); }),                                               \
      Prop(u"ParentFont", &C::ParentFont, &C::SetParentFont).Default(true)

// The mouse events of every control.
#define RD_MOUSE_EVENT_PROPS(C)                                                                        \
  Prop(u"OnClick", &C::OnClick, &C::OnClick), Prop(u"OnDblClick", &C::OnDblClick, &C::OnDblClick),     \
      Prop(u"OnMouseDown", &C::OnMouseDown, &C::OnMouseDown),                                          \
      Prop(u"OnMouseEnter", &C::OnMouseEnter, &C::OnMouseEnter),                                       \
      Prop(u"OnMouseLeave", &C::OnMouseLeave, &C::OnMouseLeave),                                       \
      Prop(u"OnMouseMove", &C::OnMouseMove, &C::OnMouseMove), Prop(u"OnMouseUp", &C::OnMouseUp, &C::OnMouseUp)

// Tab order, focus and keyboard events of windowed controls.
#define RD_WINDOWED_PROPS(C)                                                                           \
  Prop(u"TabOrder", &C::TabOrder, &C::SetTabOrder).Default(-1),                                        \
      Prop(u"OnEnter", &C::OnEnter, &C::OnEnter), Prop(u"OnExit", &C::OnExit, &C::OnExit),             \
      Prop(u"OnKeyDown", &C::OnKeyDown, &C::OnKeyDown), Prop(u"OnKeyPress", &C::OnKeyPress, &C::OnKeyPress), \
      Prop(u"OnKeyUp", &C::OnKeyUp, &C::OnKeyUp)
