#include "platform/device/debug.h"

#include <cstdio>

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
}  // namespace

void Debug::Log(const std::string& line) {
    if (Echo()) std::fprintf(stderr, "%s\n", line.c_str());
    if (Sink()) Sink()(line);
}
void Debug::SetSink(std::function<void(const std::string&)> sink) {
    Sink() = std::move(sink);
}
void Debug::SetEcho(bool echo) {
    Echo() = echo;
}

}  // namespace platform
