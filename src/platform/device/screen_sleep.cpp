#include "platform/device/screen_sleep.h"

#include <utility>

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
    if (gApply) gApply(gTimeout);
}
void ScreenSleep::Reset() {
    gTimeout = SystemSetting;
}
}  // namespace platform
