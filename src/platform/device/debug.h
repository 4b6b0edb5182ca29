#pragma once
#include <functional>
#include <string>

namespace platform {

// The debug log: one line per call, no levels. Goes to stderr and to whatever sink the backend adds
// (the trace).
class Debug {
  public:
    static void Log(const std::string& line);
    // Extra receiver of every line; empty function to remove.
    static void SetSink(std::function<void(const std::string&)> sink);
    // Stop echoing to stderr (tests and quiet headless runs).
    static void SetEcho(bool echo);
};

}  // namespace platform
