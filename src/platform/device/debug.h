#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// The debug log: one line per call, no levels. Goes to stderr, to the trace when one is open, and to
// whatever extra receiver is set (tests). Steady play logs lines now and then, so a line costs no
// allocation unless an extra receiver is set.
class Debug {
  public:
    static void Log(std::string_view line);
    // Extra receiver of every line; empty function to remove.
    static void SetSink(std::function<void(const std::string&)> sink);
    // Stop echoing to stderr (tests and quiet headless runs).
    static void SetEcho(bool echo);
    // Where the echo goes in place of stderr (a browser's console, at the level of ordinary lines);
    // nullptr for stderr again.
    static void SetEchoWriter(void (*write)(std::string_view line));
};

}  // namespace platform
