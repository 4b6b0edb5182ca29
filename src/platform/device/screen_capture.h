#pragma once
// Screen captures asked for by the game: written to a PNG once the current frame has been drawn.
#include <functional>
#include <string>

namespace platform {

// What a capture holds: the whole screen, or the scene alone, without the interface drawn over it (the
// HUD, the banners, the panels).
enum class CaptureOf { Screen, Scene };

class ScreenCapture {
  public:
    // Relative names land in the persistent data directory. `superSize` multiplies the resolution.
    static void CaptureScreenshot(const std::string& fileName, int superSize = 1,
                                  CaptureOf what = CaptureOf::Screen);
    // True while a capture of the scene alone waits for this frame: the renderer keeps the scene's pixels
    // then, before it draws the interface over them.
    static bool SceneWanted();
    // The backend's writer: draws nothing itself, saves the frame just drawn (or its scene) to `path`;
    // false on failure. Without one (no renderer) the request is traced as not written.
    static void SetWriter(std::function<bool(const std::string& path, int superSize, CaptureOf what)> writer);
};

}  // namespace platform
