#pragma once
// Screen capture to a PNG file, taken at the end of the frame that asked for it (after it is drawn).
#include <functional>
#include <string>

namespace platform {

class ScreenCapture {
  public:
    // Asks for a picture of this frame at `path`. Where nothing draws, the log says no file is written.
    static void CaptureScreenshot(const std::string& path);

    // Backend side: the renderer's backend takes the requests and writes them after drawing.
    static void SetHandler(std::function<void(const std::string& path)> handler);
};

}  // namespace platform
