#pragma once
// Where a control puts its text: horizontally (TAlignment), vertically in
// a label (TTextLayout) and vertically in a panel (TVerticalAlignment).

#include "rtl/rtti.h"

RD_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter)
RD_ENUM(TTextLayout, tlTop, tlCenter, tlBottom)
RD_ENUM(TVerticalAlignment, taAlignTop, taAlignBottom, taVerticalCenter)
