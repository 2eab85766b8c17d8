#include "engine/startup_steps.h"

#include <cstddef>

namespace {

// Undoes the first `count` steps, last first.
void RemoveFirst(std::span<const TStartupStep> steps, size_t count) {
  while (count > 0) {
    const TStartupStep& step = steps[--count];
    if (step.Remove) step.Remove();
  }
}

bool Take(const TStartupStep& step) {
  try {
    return step.Install();
  } catch (...) {
    // Start-up runs before the program can show an error; a step that
    // raises counts as one that failed.
    return false;
  }
}

}  // namespace

const TStartupStep* InstallSteps(std::span<const TStartupStep> steps) {
  for (size_t i = 0; i < steps.size(); ++i) {
    if (!Take(steps[i])) {
      RemoveFirst(steps, i);
      return &steps[i];
    }
  }
  return nullptr;
}

void RemoveSteps(std::span<const TStartupStep> steps) { RemoveFirst(steps, steps.size()); }
