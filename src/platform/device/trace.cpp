/*
 * Appends events as JSON lines to one process-wide state: the open file, the frame number and the
 * first write failure. Open sets the file, SetFrame stamps the lines that follow, and Event and
 * Log each format a line and hand it to Write. The first short write is remembered and later lines
 * are dropped, until Close reports it and makes the state ready for another Open.
 */
#include "platform/device/trace.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/core/text.h"

namespace platform {
namespace {
struct TraceState {
    std::FILE* file = nullptr;
    bool ownsFile = false;
    bool failed = false;
    int error = 0;  // errno of the first failed write, when there was one
    int64_t frame = 0;
    std::string line;  // reused for every log line
};
TraceState& State() {
    static TraceState state;
    return state;
}

void Write(TraceState& s, const std::string& text) {
    if (s.failed) return;
    // Cleared so that a short write which sets no errno leaves 0, which FailureReason turns into
    // "write error".
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), s.file) != text.size()) {
        s.failed = true;
        s.error = errno;
    }
}
}  // namespace

bool Trace::Open(const std::string& path, std::string& error) {
    Close();
    auto& s = State();
    s.error = 0;
    if (path == "-") {
        s.file = stdout;
        s.ownsFile = false;
        return true;
    }
    // The "e" closes the file on exec, so started programs do not inherit it.
    s.file = std::fopen(path.c_str(), "we");
    if (!s.file) {
        error = "cannot open trace file " + path + ": " + std::strerror(errno);
        return false;
    }
    s.ownsFile = true;
    return true;
}

bool Trace::Close() {
    auto& s = State();
    bool ok = !s.failed;
    if (s.file) {
        errno = 0;
        // Buffered lines may reach the disk only here, so a full disk can first show in this
        // flush.
        if (std::fflush(s.file) != 0 || std::ferror(s.file)) {
            if (ok) s.error = errno;
            ok = false;
        }
        if (s.ownsFile && std::fclose(s.file) != 0) ok = false;
    }
    // error is kept, so FailureReason still answers after Close; Open clears it.
    s.file = nullptr;
    s.ownsFile = false;
    s.failed = false;
    return ok;
}

bool Trace::IsOpen() {
    return State().file != nullptr;
}

bool Trace::Failed() {
    return State().failed;
}

std::string Trace::FailureReason() {
    const auto& s = State();
    if (s.error != 0) return std::strerror(s.error);
    return s.failed ? "write error" : "";
}

void Trace::SetFrame(int64_t frame) {
    State().frame = frame;
}

void Trace::Event(const char* type, nlohmann::json fields) {
    auto& s = State();
    if (!s.file || s.failed) return;
    nlohmann::json line = nlohmann::json::object();
    line["frame"] = s.frame;
    line["type"] = type;
    // A field called "frame" or "type" replaces the stamped value.
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    // A script line, a file name or a directory can hold any bytes; the trace stays valid JSON.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text.push_back('\n');
    Write(s, text);
}

void Trace::Log(std::string_view text) {
    auto& s = State();
    if (!s.file || s.failed) return;
    // The same bytes Event would write (keys in sorted order), without building a JSON value.
    std::string& line = s.line;
    line.clear();
    line += "{\"frame\":";
    // The longest int64_t takes 20 characters, sign included.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, s.frame).ptr;
    line.append(digits, end);
    line += ",\"text\":";
    AppendJsonString(line, text);
    line += ",\"type\":\"log\"}\n";
    Write(s, line);
}

}  // namespace platform
