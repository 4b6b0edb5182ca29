#pragma once
// Whether the app has the player's attention: the window focused and not minimised. Backends report
// changes; the game follows them (a run pauses when a call or a notification takes the screen).
#include "platform/core/event.h"

namespace platform {

class AppFocus {
  public:
    // Raised with the new value, on the frame thread, only on a change.
    static Event<bool>& Changed();
    static bool focused();
    // Losing focus also writes unsaved preferences: the app may not come back.
    static void Report(bool focused);
    static void Reset();
};

}  // namespace platform
