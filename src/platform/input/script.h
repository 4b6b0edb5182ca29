#pragma once
// Scripted input for headless (and demo) runs: one action a line, "FRAME ACTION ARGS".
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

enum class ScriptKind { Down, Move, Up, Tap, Click, KeyBack, Capture, Quit, Hitch };

struct ScriptEvent {
    int64_t frame;  // the frame whose input step takes it: 1 or more (a line for frame 0 starts in frame 1)
    ScriptKind kind;
    float x = 0, y = 0;  // pixels, origin bottom-left, y up
    std::string text;    // Click: the element's name; Capture: the file, as written
    int line = 0;        // the script line it came from
    double seconds = 0;  // Hitch: how long that frame lasts
};

// what() is "FILE:LINE: what is wrong", or "FILE: ..." when the file itself can't be read.
class ScriptError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Parses a whole script; swipes and taps come out expanded into Down/Move/Up, so the result never
// holds ScriptKind::Tap. Sorted by frame; events of one frame keep script order. `fileName` is only
// used in messages. The screen size places swipes and bounds every position.
std::vector<ScriptEvent> ParseScript(const std::string& text, const std::string& fileName, int screenWidth,
                                     int screenHeight);

// Reads and parses the file at `path`; an unreadable file is a ScriptError naming it.
std::vector<ScriptEvent> LoadScript(const std::string& path, int screenWidth, int screenHeight);

// A `click ELEMENT` line: presses through `click` and traces what came of it.
void PressAndTrace(const std::function<std::string(const std::string&)>& click, const std::string& element);

// Plays a script in a running backend, one frame at a time.
class ScriptPlayer {
  public:
    // A `click ELEMENT` line: presses the element, returning "", or returns why nothing happens.
    std::function<std::string(const std::string&)> click;
    // A `capture FILE` line; without one the capture is traced as not written.
    std::function<void(const std::string&)> capture;

    explicit ScriptPlayer(std::vector<ScriptEvent> script = {}) : script_(std::move(script)) {}
    // Queues the input of every line due by `frame` (a line for frame 0 takes effect in the first).
    void Feed(int64_t frame);
    bool quitRequested() const { return quit_; }
    // How long `frame` lasts when a `hitch` line is due in it (the last such line wins), or `usual`. Asked
    // before that frame starts: its time comes first, before its input.
    double FrameSeconds(int64_t frame, double usual) const;

  private:
    std::vector<ScriptEvent> script_;
    std::size_t next_ = 0;
    bool quit_ = false;
};

}  // namespace platform
