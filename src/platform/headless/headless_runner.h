#pragma once
// The headless backend: frames stepped at exactly 1/60 s as fast as possible, input from a script.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/script.h"

namespace platform {

struct HeadlessConfig {
    std::vector<ScriptEvent> script;
    std::optional<int64_t> frames;  // stop after this many; otherwise run until quit
    // Called at the start of each frame's input step, before the script: the autoplay player feeds here.
    std::function<void()> beforeInput;
    // A `click ELEMENT` line: presses the element, returning "", or returns why nothing happens.
    std::function<std::string(const std::string&)> click;
};

// Runs frames until done; returns how many ran.
int64_t RunHeadless(const HeadlessConfig& config);

}  // namespace platform
