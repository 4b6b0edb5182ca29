#pragma once
// A test that starts, and leaves, the process as a new one finds it: every service of the platform and
// of the game back to its first state (each registers its own reset), so tests can run in any order in
// one process.
#include <gtest/gtest.h>

#include "platform/core/process_reset.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"

class FreshProcessTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetProcess(); }
    void TearDown() override { ResetProcess(); }
    static void ResetProcess() {
        platform::ProcessReset::Platform();
        platform::ProcessReset::Game();
    }
    // Frames (of 1/60 s unless told), each after its input snapshot, as the headless backend runs them.
    static void Step(int frames = 1, float seconds = 1.0f / 60.0f) {
        for (int i = 0; i < frames; ++i) {
            platform::Input::BeginFrame();
            platform::Runtime::Get().Step(seconds);
        }
    }
};
