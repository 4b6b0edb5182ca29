#include "platform/device/trace.h"

#include <cstdio>

namespace platform {
namespace {
struct TraceState {
    std::FILE* file = nullptr;
    bool ownsFile = false;
    bool failed = false;
    int64_t frame = 0;
};
TraceState& State() {
    static TraceState state;
    return state;
}
}  // namespace

bool Trace::Open(const std::string& path, std::string& error) {
    Close();
    auto& s = State();
    if (path == "-") {
        s.file = stdout;
        s.ownsFile = false;
        return true;
    }
    s.file = std::fopen(path.c_str(), "w");
    if (!s.file) {
        error = "cannot open trace file " + path;
        return false;
    }
    s.ownsFile = true;
    return true;
}

bool Trace::Close() {
    auto& s = State();
    bool ok = !s.failed;
    if (s.file) {
        if (std::fflush(s.file) != 0 || std::ferror(s.file)) ok = false;
        if (s.ownsFile && std::fclose(s.file) != 0) ok = false;
    }
    s.file = nullptr;
    s.ownsFile = false;
    s.failed = false;
    return ok;
}

bool Trace::IsOpen() {
    return State().file != nullptr;
}
void Trace::SetFrame(int64_t frame) {
    State().frame = frame;
}

void Trace::Event(const char* type, nlohmann::json fields) {
    auto& s = State();
    if (!s.file) return;
    nlohmann::json line = nlohmann::json::object();
    line["frame"] = s.frame;
    line["type"] = type;
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    std::string text = line.dump();
    text.push_back('\n');
    if (std::fwrite(text.data(), 1, text.size(), s.file) != text.size()) s.failed = true;
}

}  // namespace platform
