// A control's font exchanged for a derived font class, and the default
// height a font object carries.

#include <gtest/gtest.h>

#include <memory>
#include <new>

#include "control_fixtures.h"
#include "vcl/graphics_objects.h"

namespace {

// A font class of a higher layer, as a skinned control brings its own.
class DerivedFont : public TFont {};

// Counts the font-changed messages it receives.
class FontCountingWindow : public PaintedWindow {
 public:
  using PaintedWindow::PaintedWindow;
  int font_changes = 0;

 protected:
  void CMFontChanged(TMessage& message) override {
    ++font_changes;
    PaintedWindow::CMFontChanged(message);
  }
};

TEST(ReplaceFont, TheNewFontTakesTheAttributesAndTheParentStillReachesIt) {
  TestHost host;
  host.Font().SetSize(14);
  auto* box = new FontCountingWindow(&host, "Box", clBlue, Rect(0, 0, 50, 50), nullptr);
  auto replacement = std::make_unique<DerivedFont>();
  DerivedFont* font = replacement.get();

  box->ReplaceFont(std::move(replacement));

  EXPECT_EQ(&box->Font(), font);
  EXPECT_EQ(font->Size(), 14);
  EXPECT_TRUE(box->ParentFont());
  EXPECT_EQ(box->font_changes, 0) << "taking the attributes is no change";
  host.Font().SetSize(20);
  EXPECT_EQ(font->Size(), 20);
  EXPECT_TRUE(box->ParentFont());
}

TEST(ReplaceFont, ChangesOfTheNewFontAreAnnouncedOnceAndReachParentFontChildren) {
  TestHost host;
  auto* box = new FontCountingWindow(&host, "Box", clBlue, Rect(0, 0, 50, 50), nullptr);
  auto* inner = new PaintedChild(box, "Inner", clRed, Rect(0, 0, 5, 5), nullptr);
  auto replacement = std::make_unique<DerivedFont>();
  DerivedFont* font = replacement.get();
  box->ReplaceFont(std::move(replacement));

  font->SetSize(17);

  EXPECT_EQ(box->font_changes, 1);
  EXPECT_FALSE(box->ParentFont()) << "a change of the control's own font ends inheriting";
  EXPECT_EQ(inner->Font().Size(), 17);
  EXPECT_TRUE(inner->ParentFont());
}

TEST(FontDefaultHeight, BelongsToTheFontObjectAndDiesWithIt) {
  alignas(TFont) unsigned char storage[sizeof(TFont)];
  auto* font = new (storage) TFont;
  EXPECT_EQ(font->DefaultHeight(), 0);
  font->SetDefaultHeight(-13);
  EXPECT_EQ(font->DefaultHeight(), -13);
  font->SetHeight(-20);
  EXPECT_EQ(font->DefaultHeight(), -13) << "a change of height keeps the recorded default";
  TFont copy;
  copy.Assign(font);
  EXPECT_EQ(copy.DefaultHeight(), 0) << "the framework's assignment copies the attributes only";
  font->~TFont();

  auto* again = new (storage) TFont;  // a new font at the freed one's address
  EXPECT_EQ(again->DefaultHeight(), 0);
  again->~TFont();
}

}  // namespace
