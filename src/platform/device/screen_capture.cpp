#include "platform/device/screen_capture.h"

#include "platform/device/debug.h"

namespace platform {

namespace {
std::function<void(const std::string&)>& Handler() {
    static std::function<void(const std::string&)> handler;
    return handler;
}
}  // namespace

void ScreenCapture::CaptureScreenshot(const std::string& path) {
    if (Handler())
        Handler()(path);
    else
        Debug::Log("capture " + path + ": nothing is drawn in this run, no file written");
}

void ScreenCapture::SetHandler(std::function<void(const std::string&)> handler) {
    Handler() = std::move(handler);
}

}  // namespace platform
