#pragma once
// The browser backend (Emscripten): a WebGL 2 canvas drawn by the shared OpenGL ES renderer, touch,
// mouse and keys from the page, Web Audio, preferences kept in the browser's IndexedDB, and the
// browser's own frame loop calling one frame at a time.
#include <functional>
#include <memory>
#include <string>

#include "platform/device/clock.h"
#include "platform/input/desktop_action.h"

namespace platform {

namespace gles {
class Renderer;
}

struct WebConfig {
    // Called at the start of each frame's input step: the autoplay player and the key controls feed here.
    std::function<void()> beforeInput;
    // Keys other than Escape (the back key), as the player's requests.
    std::function<void(DesktopAction)> action;
    // A device clock the page owns (a recorded run's): moved on by each frame's real time.
    std::shared_ptr<ManualClock> clock;
};

class WebBackend {
  public:
    explicit WebBackend(WebConfig config);
    ~WebBackend();
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    // The debug log's lines to the browser's console as ordinary messages (console.info), from the
    // first line on; stderr, which the page shows as errors, is left to errors.
    static void LogToConsole();

    // Creates the WebGL 2 context on the page's canvas, the renderer, the input handlers and the
    // browser's services. False with `error` set when the browser cannot draw.
    bool Open(std::string& error);
    // Hands the frame loop to the browser: Step runs once per display frame from now on, and this call
    // does not return to its caller (main's stack is kept for the loop).
    void Run();
    // One frame: sizes, the runtime's frame (drawn), captures.
    void Step();

    gles::Renderer& renderer();

  private:
    struct State;
    // Open's steps, in order.
    bool CreateContext(std::string& error);
    void InstallServices();
    void ListenToTouches();
    void ListenToMouse();
    void ListenToKeys();
    void ListenToPage();
    void ConnectFrameLoop();
    void Resize();
    void WriteCaptures();
    bool WriteScene(const std::string& path);
    WebConfig config_;
    std::unique_ptr<State> s_;
};

// Where the preferences live in the browser's file system: a folder kept in IndexedDB, loaded before
// main() runs (see pre.js) and written back after every save.
inline constexpr const char* kWebDataDir = "/data";
// The interface's font, packed with the page.
inline constexpr const char* kWebFont = "/fonts/interface.ttf";

}  // namespace platform
