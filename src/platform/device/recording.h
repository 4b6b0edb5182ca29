#pragma once
// A run's record for playing it again: what it started from (a header) and, frame by frame, the time
// step and every input the backend fed, in the order it came. A file of JSON Lines: the header, then one
// line a frame.
//
// Backends feed the recorder while they read the device (events, the script): Listen(true) around that,
// so the input the built-in players make from the game's own state is left out (a replay runs them
// again and they make it again).
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace platform {

struct RecordedInput {
    enum class Kind { PointerDown, PointerMove, PointerUp, Touch, BackKey, Click, Action, Focus, Size, Shot };
    Kind kind = Kind::PointerDown;
    // Fed after the built-in players in the frame's input step (a script's lines), not before them.
    bool late = false;
    float x = 0, y = 0;  // pointer and touch positions; Size: width, height
    int id = 0;          // Touch: finger; Action: the action's number; Focus, Shot: 1 or 0
    int phase = 0;       // Touch: the TouchPhase's number
    std::string text;    // Click: the element
};

struct RecordedFrame {
    float delta = 0;  // the unscaled delta the backend stepped the frame with, before the runtime's cap
    // What the backend moved its clock on by before the frame: numerator / denominator seconds.
    int64_t clockNumerator = 0, clockDenominator = 1;
    std::vector<RecordedInput> inputs;
};

struct Recording {
    nlohmann::json header = nlohmann::json::object();
    std::vector<RecordedFrame> frames;
};

// Reads a whole recording. Throws std::runtime_error "FILE:LINE: what is wrong" (or "FILE: ..." when it
// cannot be read).
Recording LoadRecording(const std::string& path);
Recording ParseRecording(const std::string& text, const std::string& fileName);

class Recorder {
  public:
    // Opens the file and writes the header. False with `error` naming the file.
    static bool Start(const std::string& path, const nlohmann::json& header, std::string& error);
    static bool active();
    // Before each frame's step, with the delta it is stepped with and what the clock moved on by (none when
    // the backend has no clock of its own): the frame before it is written then.
    static void BeginFrame(float delta, int64_t clockNumerator = 0, int64_t clockDenominator = 1);
    static void Listen(bool on, bool late);
    static bool listening();
    // While listening (Shot: always, while active).
    static void Note(RecordedInput input);
    // The screen's size, noted only when it changed since the last note.
    static void NoteSize(int width, int height);
    // Flushes what is written so far, for a reader of the file; returns its path ("" when not recording).
    static std::string Flush();
    // Writes the last frame and closes the file. False when some of it could not be written.
    static bool Close();
    static std::string path();
};

}  // namespace platform
