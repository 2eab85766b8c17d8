// Class tests by name across two copies of one class tree.

#include <gtest/gtest.h>

#include <vector>

#include "engine/style/controls/class_by_name.h"

namespace {

// Our tree: TRoot <- TBase <- TDerived; a second copy of it (as another
// module would hold) with the same names; and odd trees around it.
const TClassInfo kRoot(u"TRoot", nullptr, nullptr, nullptr);
const TClassInfo kBase(u"TBase", &kRoot, nullptr, nullptr);
const TClassInfo kDerived(u"TDerived", &kBase, nullptr, nullptr);
const TClassInfo kOtherRoot(u"TRoot", nullptr, nullptr, nullptr);
const TClassInfo kOtherBase(u"TBase", &kOtherRoot, nullptr, nullptr);
const TClassInfo kOtherDerived(u"TDerived", &kOtherBase, nullptr, nullptr);
const TClassInfo kSibling(u"TSibling", &kRoot, nullptr, nullptr);
const TClassInfo kShortName(u"TBas", &kRoot, nullptr, nullptr);
const TClassInfo kLongName(u"TBaseX", &kShortName, nullptr, nullptr);
// A tree where a class named like TBase's parent comes before one named
// TBase: it only shares the ancestor.
const TClassInfo kUpsideTop(u"TBase", nullptr, nullptr, nullptr);
const TClassInfo kUpsideMiddle(u"TRoot", &kUpsideTop, nullptr, nullptr);
const TClassInfo kUpsideLeaf(u"TLeaf", &kUpsideMiddle, nullptr, nullptr);

TEST(ClassByName, InheritsByNameAcrossCopiesAndNotByLikeNamesOrSharedAncestors) {
  struct Case {
    TClass cls, target;
    bool by_name;
  };
  for (const Case& c : {Case{&kDerived, &kDerived, true}, Case{&kOtherDerived, &kBase, true},
                        Case{&kOtherDerived, &kDerived, true}, Case{&kOtherBase, &kDerived, false},
                        Case{&kSibling, &kOtherBase, false}, Case{&kLongName, &kBase, false},
                        Case{&kShortName, &kBase, false}, Case{&kUpsideLeaf, &kBase, false},
                        Case{&kOtherRoot, &kRoot, true}, Case{nullptr, &kRoot, false}}) {
    SCOPED_TRACE(testing::Message() << (c.cls ? StringToUtf8(c.cls->ClassName()) : "null") << " -> "
                                    << StringToUtf8(c.target->ClassName()));
    EXPECT_EQ(InheritsFromByName(c.cls, c.target), c.by_name);
  }
}

TEST(ClassByName, ClassIndexFindsTheFirstMatchByNameOrByIdentity) {
  const std::vector<TClass> list{&kSibling, &kBase, &kRoot};
  EXPECT_EQ(ClassIndexByName(&kOtherDerived, list), 1);
  EXPECT_EQ(ClassIndex(&kOtherDerived, list), -1);
  EXPECT_EQ(ClassIndex(&kDerived, list), 1);
  EXPECT_EQ(ClassIndexByName(&kUpsideLeaf, list), 2);  // only TRoot by name
  EXPECT_EQ(ClassIndexByName(&kUpsideLeaf, std::vector<TClass>{&kSibling, &kBase}), -1);
  EXPECT_EQ(ClassIndexByName(&kSibling, list), 0);
}

}  // namespace
