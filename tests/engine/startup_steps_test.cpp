// Ordered start-up steps: taken in order, undone in reverse, and a step that
// fails (or raises) undoes those before it.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/startup_steps.h"

namespace {

std::vector<std::string> g_log;
bool g_b_fails = false;
bool g_b_raises = false;

bool InstallA() { return g_log.push_back("+a"), true; }
void RemoveA() { g_log.push_back("-a"); }
bool InstallB() {
  if (g_b_raises) throw std::runtime_error("b");
  g_log.push_back("+b");
  return !g_b_fails;
}
void RemoveB() { g_log.push_back("-b"); }
bool InstallC() { return g_log.push_back("+c"), true; }
void RemoveC() { g_log.push_back("-c"); }

// b's undo is missing on purpose in the second row: a step with nothing to undo.
constexpr TStartupStep kSteps[] = {
    {u"a", &InstallA, &RemoveA},
    {u"b", &InstallB, &RemoveB},
    {u"c", &InstallC, &RemoveC},
};
constexpr TStartupStep kStepsWithoutUndo[] = {
    {u"a", &InstallA, &RemoveA},
    {u"c", &InstallC, nullptr},
};

class StartupSteps : public testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    g_b_fails = false;
    g_b_raises = false;
  }
};

TEST_F(StartupSteps, TakenInOrderAndUndoneInReverse) {
  EXPECT_EQ(InstallSteps(kSteps), nullptr);
  RemoveSteps(kSteps);
  EXPECT_EQ(g_log, (std::vector<std::string>{"+a", "+b", "+c", "-c", "-b", "-a"}));
}

TEST_F(StartupSteps, AStepThatFailsOrRaisesUndoesTheStepsBeforeIt) {
  struct Case {
    bool fails, raises;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      // A failed step itself leaves nothing in force: only a is undone.
      {true, false, {"+a", "+b", "-a"}},
      {false, true, {"+a", "-a"}},
  };
  for (const Case& c : cases) {
    g_log.clear();
    g_b_fails = c.fails;
    g_b_raises = c.raises;
    const TStartupStep* failed = InstallSteps(kSteps);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(std::u16string(failed->Name), u"b");
    EXPECT_EQ(g_log, c.log);
  }
}

TEST_F(StartupSteps, AStepWithoutUndoIsPassedOver) {
  EXPECT_EQ(InstallSteps(kStepsWithoutUndo), nullptr);
  RemoveSteps(kStepsWithoutUndo);
  EXPECT_EQ(g_log, (std::vector<std::string>{"+a", "+c", "-a"}));
}

}  // namespace
