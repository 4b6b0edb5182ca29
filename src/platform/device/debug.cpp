/*
 * Passes each line to the echo, then the trace, then the sink if one is set. The settings are
 * process-wide, and turning the echo off silences the echo writer as well as stderr.
 */
#include "platform/device/debug.h"

#include <cstdio>

#include "platform/device/trace.h"

namespace platform {
namespace {
std::function<void(const std::string&)>& Sink() {
    static std::function<void(const std::string&)> sink;
    return sink;
}
bool& Echo() {
    static bool echo = true;
    return echo;
}
void (*gEchoWriter)(std::string_view) = nullptr;
}  // namespace

void Debug::Log(std::string_view line) {
    if (Echo() && gEchoWriter) {
        gEchoWriter(line);
    } else if (Echo()) {
        // One locked write, so lines from elsewhere on stderr never land inside this one.
        ::flockfile(stderr);
        // Written by length, since a string_view need not end in a null character.
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
        ::funlockfile(stderr);
    }
    Trace::Log(line);
    if (Sink()) Sink()(std::string(line));
}
void Debug::SetSink(std::function<void(const std::string&)> sink) {
    Sink() = std::move(sink);
}
void Debug::SetEcho(bool echo) {
    Echo() = echo;
}
void Debug::SetEchoWriter(void (*write)(std::string_view line)) {
    gEchoWriter = write;
}

}  // namespace platform
