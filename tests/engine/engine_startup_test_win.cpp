// The engine's whole start-up and shut-down: what it replaces is in force
// while it runs and every bit of it is restored afterwards.

#include <gtest/gtest.h>

#include <string>

#include "engine/engine_startup.h"
#include "engine/style/redirection/redirection_table_win.h"
#include "engine/style/skin/skin_class_win.h"
#include "engine/style/skin/skin_style_table.h"
#include "rtl/ustring.h"
#include "vcl/replaceable.h"
#include "vcl/screen.h"

namespace {

std::string Replaced(const std::vector<TReplaceableSlotState>& states) {
  std::string names;
  for (const TReplaceableSlotState& state : states) {
    if (state.Replaced) names += StringToUtf8(state.Name) + " ";
  }
  return names;
}

int RedirectedFunctions() {
  int count = 0;
  for (int32_t f = 0; f < kRedirectedFunctionCount; ++f) {
    if (ReplacedAddress(TRedirectedFunction(f))) ++count;
  }
  return count;
}

TEST(EngineStartup, StopEngineRestoresEverySlotAndImportTheEngineReplaced) {
  ASSERT_EQ(Replaced(ReplaceableSlotStates()), "") << "nothing is replaced before the engine starts";
  ASSERT_EQ(RedirectedFunctions(), 0);

  ASSERT_TRUE(StartEngine());
  EXPECT_FALSE(StartEngine()) << "once only";
  const std::string running = Replaced(ReplaceableSlotStates());
  for (const char* slot : {"ColorToRGB", "IdentToColor", "ColorToIdent", "GetColorValues", "TPicture.DefineProperties",
                           "TPicture.LoadFromFile", "TControl.SetBounds", "TControl.Resize", "TControl.ConstrainedResize",
                           "TControl.RequestAlign", "TControl.InvalidateControl", "TControl.ScreenToClient",
                           "TControl.ClientToScreen", "TControl.GetClientOrigin", "TControl.ParentToClient",
                           "TControl.ClientToParent", "TControl.UpdateAnchorRules", "TControl.GetBoundsRect",
                           "TControl.SetBoundsRect", "TControl.WMMouseMove", "TControl.WMLButtonUp",
                           "TControl.DoMouseDown", "TControl.DoMouseUp", "TControl.CMMouseWheel",
                           "TWinControl.WMSetCursor", "TWinControl.WndProc", "FindDragTarget",
                           "TImage.Paint", "TCustomForm.UpdateGlassFrameControls"}) {
    EXPECT_NE(running.find(std::string(slot) + " "), std::string::npos) << slot << " while the engine runs";
  }
  EXPECT_GT(RedirectedFunctions(), 0);
  EXPECT_TRUE(SkinStyleTableExists());

  StopEngine();
  EXPECT_EQ(Replaced(ReplaceableSlotStates()), "") << "still replaced after the shut-down";
  EXPECT_EQ(RedirectedFunctions(), 0);
  EXPECT_FALSE(SkinStyleTableExists());

  // A second run takes and undoes the same steps.
  ASSERT_TRUE(StartEngine());
  StopEngine();
  EXPECT_EQ(Replaced(ReplaceableSlotStates()), "");
}

TEST(EngineStartup, SkinClassRegistryAndScreenCursorsLiveWithTheEngine) {
  ASSERT_TRUE(StartEngine());
  TPersistent owner;
  {
    TRdSkinClass skin(&owner, nullptr, nullptr);
    skin.SetSkinClass(u"Toolbar");
    EXPECT_EQ(RegisteredSkinClasses(), std::vector<TRdSkinClass*>{&skin});
  }
  EXPECT_TRUE(RegisteredSkinClasses().empty());
  // The screen holds copies of the system's hand and arrow (it destroys what it holds).
  const HCURSOR hand = Screen()->Cursors(crHandPoint);
  EXPECT_NE(hand, nullptr);
  EXPECT_NE(hand, LoadCursorW(nullptr, IDC_HAND));
  EXPECT_NE(Screen()->Cursors(crDefault), LoadCursorW(nullptr, IDC_ARROW));
  StopEngine();
  EXPECT_EQ(Screen()->Cursors(crHandPoint), LoadCursorW(nullptr, IDC_HAND)) << "the system's again";

  // A program frees its screen before the engine stops: the stop must not make a new one.
  ASSERT_TRUE(StartEngine());
  Screen();
  DoneScreen();
  StopEngine();
  EXPECT_FALSE(ScreenExists());
}

TEST(EngineStartup, AFailingStepLeavesNothingOfTheEngineInForce) {
  // The skin style table made beforehand makes the skin style step fail,
  // as a step that finds its place taken does.
  ASSERT_TRUE(CreateSkinStyleTable());
  EXPECT_FALSE(StartEngine());
  EXPECT_EQ(Replaced(ReplaceableSlotStates()), "");
  EXPECT_EQ(RedirectedFunctions(), 0);
  FreeSkinStyleTable();

  ASSERT_TRUE(StartEngine()) << "the failed start-up left nothing behind";
  StopEngine();
}

}  // namespace
