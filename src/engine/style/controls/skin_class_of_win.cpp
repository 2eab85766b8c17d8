#include "engine/style/controls/skin_class_of_win.h"

#include "engine/style/controls/graphic_control_win.h"
#include "engine/style/controls/rd_paint_box_win.h"

TRdSkinClass* SkinClassOf(const TControl* control) {
  if (const auto* windowless = ObjectAs<TRdGraphicControl>(control)) return windowless->AllSkin();
  if (const auto* paint_box = ObjectAs<TRdPaintBox>(control)) return paint_box->AllSkin();
  return nullptr;
}
