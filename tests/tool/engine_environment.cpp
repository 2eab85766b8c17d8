// The tool's tests run inside the engine's start-up, as the tool does: the
// preview pictures are the engine's PNG pictures.
#include <gtest/gtest.h>

#include "engine/engine_startup.h"

namespace {

class TEngineEnvironment : public testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(StartEngine()); }
  void TearDown() override { StopEngine(); }
};

const testing::Environment* const kEngine = testing::AddGlobalTestEnvironment(new TEngineEnvironment);

}  // namespace
