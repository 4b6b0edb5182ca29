#pragma once
// The run's trace: JSON Lines, one event per line, each with "frame" and "type".
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace platform {

class Trace {
  public:
    // Path "-" writes to stdout. Returns false (with a message in `error`) when the file can't be opened.
    static bool Open(const std::string& path, std::string& error);
    // False when any line could not be written (a full disk, a closed pipe); FailureReason says why.
    static bool Close();
    static bool IsOpen();
    // True once a line could not be written: the run should end, since its record is incomplete.
    // Later events are dropped.
    static bool Failed();
    // Why the first failed line could not be written, e.g. "Broken pipe"; empty while none failed.
    static std::string FailureReason();
    // The frame number stamped on the following events.
    static void SetFrame(int64_t frame);
    // Writes {"frame":N,"type":type, ...fields}. A no-op when no trace is open. Text that is not valid
    // UTF-8 is written with replacement characters.
    static void Event(const char* type, nlohmann::json fields = nlohmann::json::object());
    // Writes a "log" event with this text; allocates nothing once its reused buffer has grown.
    static void Log(std::string_view text);
};

}  // namespace platform
