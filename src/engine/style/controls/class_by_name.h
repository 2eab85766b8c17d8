#pragma once
// Class tests by name, for classes that may come from another copy of the
// class tables (a module holding its own copy of the framework): two
// classes of one name are the same class there.
//
//   InheritsFromByName(their_button_class, &TRdGraphicControl::StaticClass());

#include <cstdint>
#include <span>

#include "rtl/objects.h"

// True when `cls` is `target`, or when, walking up from `cls`, a class named
// exactly like `target` comes before one named like `target`'s parent (a
// class of the parent's name first means `cls` only shares an ancestor).
bool InheritsFromByName(TClass cls, TClass target);

// The index of the first of `classes` that `cls` inherits from by name
// (ClassIndexByName) or by identity (ClassIndex); -1 when none.
int32_t ClassIndexByName(TClass cls, std::span<const TClass> classes);
int32_t ClassIndex(TClass cls, std::span<const TClass> classes);
