#pragma once
// How long the display may stay idle before the device dims it and sleeps.
#include <functional>

namespace platform {

class ScreenSleep {
  public:
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;

    // Seconds, or one of the values above. The setting holds until changed, across screen loads.
    static void SetTimeout(int value);
    static int timeout();
    // The backend that can keep its display awake applies each change (none: nothing to apply).
    static void SetApplier(std::function<void(int)> apply);
    static void Reset();
};

}  // namespace platform
