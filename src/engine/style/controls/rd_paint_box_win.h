#pragma once
// TRdPaintBox: the framework's paint box with a skin class (AllSkin), a skin
// font (TRdFont) following it, an auto-align sub-component and hit testing that can be switched off. It has
// no children, no paint buffer of its own and no destroy guard; the program
// still paints it in OnPaint.

#include <memory>

#include "engine/style/skin/skin_class_win.h"
#include "vcl/image.h"

class TRdAutoAlign;

class TRdPaintBox : public TPaintBox {
  RD_CLASS(TRdPaintBox, TPaintBox)
  explicit TRdPaintBox(TComponent* owner);
  ~TRdPaintBox() override;

  TRdSkinClass* AllSkin() const { return all_skin_.get(); }
  void SetAllSkin(TRdSkinClass* value);
  TRdAutoAlign* AutoAlign() const { return auto_align_; }
  bool HitTest() const { return hit_test_; }
  void SetHitTest(bool value) { hit_test_ = value; }

  void Loaded() override;

 protected:
  void CMHitTest(TMessage& message) override;

 private:
  bool hit_test_ = true;
  std::unique_ptr<TRdSkinClass> all_skin_;
  TRdAutoAlign* auto_align_ = nullptr;  // owned as a sub-component
};
