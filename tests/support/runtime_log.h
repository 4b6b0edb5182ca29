#pragma once
// Tests of the runtime itself: a blank runtime around every test, and one log that the test's components
// and sequences write to, so a test reads what ran and in which order.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/core/process_reset.h"
#include "platform/core/runtime.h"

namespace runtime_log {

using Log = std::vector<std::string>;

inline Log gLog;

// What was logged since the last call.
inline Log Take() {
    Log taken = std::move(gLog);
    gLog.clear();
    return taken;
}

class Fixture : public ::testing::Test {
  protected:
    void SetUp() override { Restart(); }
    void TearDown() override { Restart(); }
    // A blank runtime and an empty log, also for the next case of a table.
    static void Restart() {
        platform::ProcessReset::Platform();
        gLog.clear();
    }
    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) platform::Runtime::Get().Step(1.0f / 60.0f);
    }
};

}  // namespace runtime_log
