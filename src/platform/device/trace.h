#pragma once
// The run's trace: JSON Lines, one event per line, each with "frame" and "type".
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace platform {

class Trace {
  public:
    // Path "-" writes to stdout. Returns false (with a message in `error`) when the file can't be opened.
    static bool Open(const std::string& path, std::string& error);
    // False when any line could not be written (a full disk, a closed pipe).
    static bool Close();
    static bool IsOpen();
    // The frame number stamped on the following events.
    static void SetFrame(int64_t frame);
    // Writes {"frame":N,"type":type, ...fields}. A no-op when no trace is open.
    static void Event(const char* type, nlohmann::json fields = nlohmann::json::object());
};

}  // namespace platform
