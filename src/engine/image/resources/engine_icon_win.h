#pragma once
// The engine's icon: the framework's icon with one difference, its copy
// into a bitmap keeps the icon's alpha (and an icon without alpha gets it
// from its mask). It streams under the framework's class name "TIcon", so
// stored forms read the same with and without the engine.

#include "vcl/icon.h"

class TEngineIcon : public TIcon {
 public:
  using inherited = TIcon;
  static const TClassInfo& StaticClass();
  TClass ClassType() const override { return &StaticClass(); }

 protected:
  // A TBitmap only: 32 bits per pixel with defined alpha, the icon drawn on
  // transparent black. Other destinations raise the conversion error.
  void AssignTo(TPersistent* dest) const override;
};
