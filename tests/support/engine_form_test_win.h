#pragma once
// A fixture for tests of controls inside the engine: the engine started once
// per suite, and a 300 x 200 form with its window for each test to put its
// controls on.

#include <gtest/gtest.h>

#include <memory>

#include "engine/engine_startup.h"
#include "vcl/forms.h"
#include "vcl/handle_owners.h"

class EngineFormTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(StartEngine()); }
  static void TearDownTestSuite() { StopEngine(); }

  void SetUp() override {
    form_.reset(new TForm(nullptr, TCreateNew{}));
    form_->SetBounds(0, 0, 300, 200);
    form_->HandleNeeded();
  }

  std::unique_ptr<TForm, TFreeObject> form_;
};
