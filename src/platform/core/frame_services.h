#pragma once
// Device services that deliver their results on the frame thread (the ad networks, the share sheet)
// hook in here. The frame loop ticks them right after the input snapshot, before any Start or Update,
// so whatever they report is seen by this frame's game code and never from inside the call that asked.
#include <functional>

namespace platform {

class FrameServices {
  public:
    // Registering the same key again replaces its tick.
    static void Add(const void* key, std::function<void()> tick);
    // Frame step 2, after input.
    static void TickAll();
    // Frame step 7, after the frame is drawn (screen captures are written here).
    static void AddEndOfFrame(const void* key, std::function<void()> tick);
    static void TickEndOfFrame();
};

}  // namespace platform
