/*
 * Tests class ancestry by class name instead of identity. The two index functions scan the list in
 * order and return the first match, and differ only in the test they use.
 */
#include "engine/style/controls/class_by_name.h"

bool InheritsFromByName(TClass cls, TClass target) {
  if (!cls || !target) return false;
  if (cls == target) return true;
  const TClass target_parent = target->ClassParent();
  for (TClass c = cls; c; c = c->ClassParent()) {
    if (c->ClassName() == target->ClassName()) return true;
    // Example: target B derives from A, and cls C derives from A; walking C then A meets A, the
    // parent's name, first, so the result is false.
    if (target_parent && c->ClassName() == target_parent->ClassName()) return false;
  }
  return false;
}

int32_t ClassIndexByName(TClass cls, std::span<const TClass> classes) {
  for (size_t i = 0; i < classes.size(); ++i) {
    if (InheritsFromByName(cls, classes[i])) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t ClassIndex(TClass cls, std::span<const TClass> classes) {
  for (size_t i = 0; i < classes.size(); ++i) {
    if (cls && cls->InheritsFrom(classes[i])) return static_cast<int32_t>(i);
  }
  return -1;
}
