/*
 * Holds the screen's timeout and passes each value set to the backend's applier, if there is one.
 */
#include "platform/device/screen_sleep.h"

#include <utility>

#include "platform/core/process_reset.h"

namespace platform {
namespace {
int gTimeout = ScreenSleep::SystemSetting;
std::function<void(int)> gApply;
}  // namespace

void ScreenSleep::SetTimeout(int value) {
    gTimeout = value;
    if (gApply) gApply(value);
}
int ScreenSleep::timeout() {
    return gTimeout;
}
void ScreenSleep::SetApplier(std::function<void(int)> apply) {
    gApply = std::move(apply);
    // Applied at once, so a timeout set before the backend registered still reaches it.
    if (gApply) gApply(gTimeout);
}
void ScreenSleep::Reset() {
    gTimeout = SystemSetting;
}
const ProcessReset kReset(ResetScope::Platform, "screen sleep", &ScreenSleep::Reset);

}  // namespace platform
