#pragma once
// The headless backend: frames stepped at exactly 1/60 s as fast as possible, input from a script.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/headless/script.h"

namespace platform {

struct HeadlessConfig {
    std::vector<ScriptEvent> script;
    std::optional<int64_t> frames;  // stop after this many; otherwise run until quit
    // Called at the start of each frame's input step, before the script: the autoplay player feeds here.
    std::function<void()> beforeInput;
    // A `click ELEMENT` line; returns false when there is no such pressable element.
    std::function<bool(const std::string&)> click;
};

// Runs frames until done; returns how many ran.
int64_t RunHeadless(const HeadlessConfig& config);

}  // namespace platform
