/*
 * Finds a control's skin class by testing it against the engine's skinned control kinds in turn
 * and returning that kind's AllSkin, or null for any other control or for null. The two windowed
 * kinds share one lookup, which also decides whether a windowed skinned control is transparent.
 */
#include "engine/style/controls/skin_class_of_win.h"

#include "engine/style/controls/graphic_control_win.h"
#include "engine/style/controls/rd_custom_control_win.h"
#include "engine/style/controls/rd_paint_box_win.h"
#include "engine/style/controls/rd_panel_win.h"
#include "engine/style/forms/rd_layer_form_win.h"

namespace {

TRdSkinClass* SkinnedWindowClass(const TControl* control) {
  if (const auto* custom = ObjectAs<TRdCustomControl>(control)) return custom->AllSkin();
  if (const auto* panel = ObjectAs<TRdPanel>(control)) return panel->AllSkin();
  return nullptr;
}

}  // namespace

TRdSkinClass* SkinClassOf(const TControl* control) {
  if (const auto* windowless = ObjectAs<TRdGraphicControl>(control)) return windowless->AllSkin();
  if (const auto* paint_box = ObjectAs<TRdPaintBox>(control)) return paint_box->AllSkin();
  if (const auto* layer_form = ObjectAs<TRdLayerForm>(control)) return layer_form->AllSkin();
  return SkinnedWindowClass(control);
}

bool IsTransparentSkinnedWindow(const TControl* control) {
  const TRdSkinClass* skin = SkinnedWindowClass(control);
  // A control with no skin class counts as not transparent.
  return skin && skin->Transparent;
}
