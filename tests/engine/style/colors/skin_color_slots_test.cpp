/*
 * Checks that InstallSkinColors points the framework's four colour entry points at the engine's
 * model, refuses a second install, and that UninstallSkinColors drops the model and restores each
 * slot it took. A slot that another replacer already holds before install is neither taken nor
 * restored by the engine, so its owner keeps it throughout.
 */
#include "engine/style/colors/skin_color_slots.h"

#include "vcl/win_api.h"

#include <gtest/gtest.h>

#include "engine/style/colors/color_name_key.h"
#include "engine/style/colors/skin_colors.h"
#include "vcl/replaceable.h"

namespace {

bool OtherColorToIdent(int32_t, String& ident) {
  ident = u"other";
  return true;
}

TEST(SkinColorSlots, FilledAtInstallAndRestoredAtUninstall) {
  ASSERT_TRUE(InstallSkinColors());
  EXPECT_FALSE(InstallSkinColors());  // once only
  SkinColors()->MergeVclColor();
  EXPECT_TRUE(ColorToRGBSlot.Replaced());
  EXPECT_TRUE(IdentToColorSlot.Replaced());
  EXPECT_TRUE(ColorToIdentSlot.Replaced());
  EXPECT_TRUE(GetColorValuesSlot.Replaced());

  // The framework's own entry points now reach the engine's model.
  EXPECT_EQ(ColorToRGB(clBtnFace), TColor(GetSysColor(COLOR_BTNFACE)));
  // The high byte marks a system colour, but number 0x100 lies past the table, so the result is
  // kNonColorRGB rather than a platform colour.
  EXPECT_EQ(ColorToRGB(TColor(0xFF000100)), kNonColorRGB);
  EXPECT_EQ(ColorToRGB(TColor(0x80FF0000)), TColor(0x80FF0000));
  int32_t value = 0;
  EXPECT_TRUE(IdentToColor(u"clRed", value));
  EXPECT_EQ(value, clRed);
  // An unknown name is accepted and keyed by its NameKey, and ColorToIdent then gives back the
  // spelling it was asked with.
  EXPECT_TRUE(IdentToColor(u"PanelGlow", value));
  EXPECT_EQ(uint32_t(value), NameKey(u"PanelGlow"));
  String name;
  EXPECT_TRUE(ColorToIdent(value, name));
  EXPECT_EQ(name, u"PanelGlow");
  int names = 0;
  GetColorValues([&](const String&) { ++names; });
  // No name-list entries were added here, so only the 52 standard names are reported.
  EXPECT_EQ(names, 52);

  UninstallSkinColors();
  EXPECT_EQ(SkinColors(), nullptr);
  EXPECT_FALSE(ColorToRGBSlot.Replaced());
  EXPECT_FALSE(IdentToColorSlot.Replaced());
  EXPECT_FALSE(ColorToIdentSlot.Replaced());
  EXPECT_FALSE(GetColorValuesSlot.Replaced());
  // After uninstall the framework's own lookup is back, and it knows no skin names.
  EXPECT_FALSE(IdentToColor(u"PanelGlow", value));  // the framework knows identifiers only
}

TEST(SkinColorSlots, ASlotHeldByAnotherReplacerIsLeftToIt) {
  ASSERT_TRUE(ColorToIdentSlot.Replace(&OtherColorToIdent));
  ASSERT_TRUE(InstallSkinColors());
  EXPECT_EQ(ColorToIdentSlot.Current(), &OtherColorToIdent);
  EXPECT_EQ(ColorToRGBSlot.Current(), &SkinColorToRGB);
  UninstallSkinColors();
  EXPECT_EQ(ColorToIdentSlot.Current(), &OtherColorToIdent);  // not the engine's to restore
  EXPECT_FALSE(ColorToRGBSlot.Replaced());
  // Giving the slot back keeps later tests from starting with it replaced.
  ColorToIdentSlot.Restore();
}

}  // namespace
