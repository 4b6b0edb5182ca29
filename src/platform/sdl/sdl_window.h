#pragma once
// The SDL2 backend: a window with an OpenGL ES 3.0 context, input from SDL events, the frame loop.
// Step() is one whole frame, so a blocking desktop loop (Run) and a browser's frame callback can both
// drive the same code.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/clock.h"
#include "platform/device/screen_capture.h"
#include "platform/input/desktop_action.h"
#include "platform/input/script.h"

namespace platform {

namespace gles {
class Renderer;
}

struct WindowConfig {
    int width = 540, height = 960;  // the window's size in pixels
    bool fullscreen = false;
    bool vsync = true;  // off: frames as fast as they draw (benchmarks)
    // Each frame moves game time on by exactly 1/60 s whatever the wall clock did, so a scripted run
    // in the window reaches the same place at the same frame on a fast or a loaded machine.
    bool fixedStep = false;
    std::vector<ScriptEvent> script;
    std::optional<int64_t> frames;  // stop after this many; otherwise run until quit
    // Called at the start of each frame's input step, before the script: the autoplay player feeds here.
    std::function<void()> beforeInput;
    // A `click ELEMENT` line: presses the element, returning "", or returns why nothing happens.
    std::function<std::string(const std::string&)> click;
    // A device clock the run owns (--clock): moved on by each frame's real time.
    std::shared_ptr<ManualClock> clock;
    // Keys and gamepad buttons, as the player's requests.
    std::function<void(DesktopAction)> action;
};

class SdlWindow {
  public:
    explicit SdlWindow(WindowConfig config);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Opens SDL, the window, the GL context and the renderer (whose scene shaders wait for
    // Renderer::PrepareScene). False with `error` set on failure;
    // `noDisplay` tells that there is no display to show a window on.
    bool Open(std::string& error, bool& noDisplay);
    // Opens the gamepads (left out of Open, so the first frame is not kept waiting for them).
    void OpenGamepads();
    // One frame: events, the runtime's frame (drawn), captures, presenting, pacing. False once done
    // (window closed, quit, frame count reached).
    bool Step();
    // Clears the frame and presents it, with no runtime frame (what a frame costs with nothing in it).
    void PresentEmpty();
    // Runs Step until done; returns the frames run.
    int64_t Run();
    int64_t framesRun() const { return framesRun_; }
    // The next frame's time is measured from now: work done between frames (the start-up's, after the
    // first frame) does not count as game time.
    void RestartClock();

    gles::Renderer& renderer();
    void SetFullscreen(bool on);

  private:
    struct State;
    bool OpenVideo(std::string& error, bool& noDisplay, const char*& driver);
    bool OpenContext(std::string& error);
    void ConnectServices();
    void PollEvents();
    void WriteCaptures();
    bool WriteFrame(const std::string& path, std::string& error, CaptureOf what = CaptureOf::Screen);
    WindowConfig config_;
    std::unique_ptr<State> s_;
    int64_t framesRun_ = 0;
};

}  // namespace platform
