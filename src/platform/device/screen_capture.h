#pragma once
// Screen captures asked for by the game: written to a PNG once the current frame has been drawn.
#include <functional>
#include <string>

namespace platform {

class ScreenCapture {
  public:
    // Relative names land in the persistent data directory. `superSize` multiplies the resolution.
    static void CaptureScreenshot(const std::string& fileName, int superSize = 1);
    // The backend's writer: draws nothing itself, saves the frame just drawn to `path`; false on failure.
    // Without one (no renderer) the request is traced as not written.
    static void SetWriter(std::function<bool(const std::string& path, int superSize)> writer);
};

}  // namespace platform
