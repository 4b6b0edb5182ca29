#pragma once
// Plays a recorded run again, headless and frame for frame: each frame is stepped with the recorded
// delta, and the recorded input is fed where the recording backend fed it, before and after the built-in
// players, so the run takes the same course and writes the same trace.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/device/clock.h"
#include "platform/device/recording.h"

namespace platform {

struct ReplayConfig {
    const Recording* recording = nullptr;
    std::optional<int64_t> frames;  // stop after this many, if sooner than the recording's end
    // The input step's own players (the autoplay, the desktop keys' drags), between the device's input
    // and the script's.
    std::function<void()> beforeInput;
    std::function<std::string(const std::string&)> click;
    std::function<void(int action)> action;   // a desktop action, by its number
    std::function<void(bool focused)> focus;  // the window's focus, gained or lost
    // Moved on before each frame as the recording backend moved its clock.
    std::shared_ptr<ManualClock> clock;
    // The recording backend could capture the screen: its captures are answered as it answered them,
    // with a stand-in picture where one was written.
    bool screenshots = false;
};

int64_t RunReplay(const ReplayConfig& config);

}  // namespace platform
