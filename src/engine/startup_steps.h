#pragma once
// An ordered list of start-up steps, each with the step that undoes it.
// The engine's start-up and each of its parts are written as such a list,
// so that the order of shut-down is always the reverse of start-up and a
// step that fails never leaves the steps before it in force. Portable.
//
//   constexpr TStartupStep kSteps[] = {
//       {u"colour model", &InstallSkinColors, &UninstallSkinColors},
//       {u"colour merge", &MergeColors, nullptr},  // nothing to undo
//   };
//   if (const TStartupStep* failed = InstallSteps(kSteps)) Report(failed->Name);
//   ...
//   RemoveSteps(kSteps);

#include <span>

struct TStartupStep {
  const char16_t* Name;
  // False (or an exception) when the step could not be taken; it must then
  // leave nothing of itself in force.
  bool (*Install)();
  // Undoes Install; null when there is nothing to undo.
  void (*Remove)();
};

// Takes the steps in order. When one fails, the steps already taken are
// undone in reverse order and the failed step is returned; null when every
// step was taken.
const TStartupStep* InstallSteps(std::span<const TStartupStep> steps);

// Undoes the steps in reverse order.
void RemoveSteps(std::span<const TStartupStep> steps);
