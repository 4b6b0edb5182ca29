#pragma once
// The headless backend: frames stepped at exactly 1/60 s (or another fixed rate) as fast as possible,
// input from a script.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/clock.h"
#include "platform/input/script.h"

namespace platform {

// Where the device clock of a headless run starts unless told: a fixed date in UTC, so that a run never
// depends on the wall clock. "2025-01-01T00:00:00+00:00".
constexpr int64_t kHeadlessClockStart = kUnixEpochTicks + int64_t{1'735'689'600} * kTicksPerSecond;

struct HeadlessConfig {
    std::vector<ScriptEvent> script;
    std::optional<int64_t> frames;  // stop after this many; otherwise run until quit
    int frameRate = 60;             // frames of exactly 1/frameRate s, but for a script's hitches
    // Called at the start of each frame's input step, before the script: the autoplay player feeds here.
    std::function<void()> beforeInput;
    // A `click ELEMENT` line: presses the element, returning "", or returns why nothing happens.
    std::function<std::string(const std::string&)> click;
    // The device clock, when the run owns it: moved on by exactly one frame before each frame.
    std::shared_ptr<ManualClock> clock;
};

// Runs frames until done; returns how many ran.
int64_t RunHeadless(const HeadlessConfig& config);

}  // namespace platform
