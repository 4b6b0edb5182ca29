/*
 * Writes a run as JSON Lines and reads such a file back. The recorder is one shared state: Start
 * opens the file and writes the header, Note and NoteSize gather inputs, and BeginFrame writes the
 * frame before and begins the next, so a line goes out once its inputs are complete. Close writes
 * the last frame and resets the state. ParseRecording goes through the text line by line and
 * throws at the first thing it cannot accept.
 */
#include "platform/device/recording.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/core/runtime.h"

namespace platform {
namespace {

using nlohmann::json;

// Indexed by RecordedInput::Kind, so the order must follow the enum: Touch is 3 and so is "touch".
// The words are stored in recordings, so changing one makes earlier files unreadable.
constexpr const char* kKindNames[] = {"down",  "move",   "up",    "touch", "back",
                                      "click", "action", "focus", "size",  "shot"};
constexpr int kKindCount = sizeof(kKindNames) / sizeof(kKindNames[0]);

// Close assigns a fresh one of these, so the defaults are the state of a recorder that is not
// running.
struct RecorderState {
    std::FILE* file = nullptr;
    std::string path;
    // Set by the first short write and kept: later writes are skipped and Close returns false.
    bool failed = false;
    bool listening = false, late = false;
    bool haveFrame = false;
    // The number of the frame in `current`. BeginFrame raises it before use, so the first is 1, as
    // ParseRecording expects.
    int64_t frame = 0;
    RecordedFrame current;
    // Input a device delivered between frames (a browser's events): the next frame's.
    std::vector<RecordedInput> between;
    // No real size is -1, so the first NoteSize while listening is recorded.
    int width = -1, height = -1;
};
RecorderState& S() {
    static RecorderState s;
    return s;
}

void Write(RecorderState& s, const std::string& text) {
    if (s.failed || !s.file) return;
    if (std::fwrite(text.data(), 1, text.size(), s.file) != text.size()) s.failed = true;
}

json InputJson(const RecordedInput& in) {
    json j = json::object();
    j["k"] = kKindNames[static_cast<int>(in.kind)];
    // Written only when true; ParseInput reads a missing `late` as false.
    if (in.late) j["late"] = true;
    switch (in.kind) {
        case RecordedInput::Kind::PointerDown:
        case RecordedInput::Kind::PointerMove:
        case RecordedInput::Kind::PointerUp:
            j["x"] = in.x;
            j["y"] = in.y;
            break;
        case RecordedInput::Kind::Touch:
            j["id"] = in.id;
            j["phase"] = in.phase;
            j["x"] = in.x;
            j["y"] = in.y;
            break;
        case RecordedInput::Kind::Click:
            j["element"] = in.text;
            break;
        case RecordedInput::Kind::Action:
        case RecordedInput::Kind::Focus:
        case RecordedInput::Kind::Shot:
            j["value"] = in.id;
            break;
        case RecordedInput::Kind::Size:
            // A size travels in the float fields x and y, but ParseInput takes only whole numbers
            // for it, so it is cast back here.
            j["width"] = static_cast<int>(in.x);
            j["height"] = static_cast<int>(in.y);
            break;
        case RecordedInput::Kind::BackKey:
            break;
    }
    return j;
}

void WriteFrame(RecorderState& s) {
    json line = json::object();
    line["f"] = s.frame;
    line["dt"] = s.current.delta;
    line["clock"] = {s.current.clockNumerator, s.current.clockDenominator};
    json inputs = json::array();
    for (const RecordedInput& in : s.current.inputs) inputs.push_back(InputJson(in));
    line["in"] = std::move(inputs);
    // Without indentation the object stays on one line, which the format depends on. `replace`
    // puts a substitute character for bytes that are not UTF-8, where the default would throw.
    Write(s, line.dump(-1, ' ', false, json::error_handler_t::replace) + "\n");
    s.current.inputs.clear();
}

// Does not return, so callers use the iterator or value they have just checked without an else.
[[noreturn]] void Fail(const std::string& where, int line, const std::string& what) {
    throw std::runtime_error(where + ":" + std::to_string(line) + ": " + what);
}

// Whole numbers are accepted as well: 3 and 3.0 both read as 3.
float Number(const json& j, const char* key, const std::string& file, int line) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) Fail(file, line, std::string("'") + key + "' is not a number");
    const double v = it->get<double>();
    if (!std::isfinite(v)) Fail(file, line, std::string("'") + key + "' is not finite");
    return static_cast<float>(v);
}

// Stricter than Number: 3.0 is refused. The range is checked in 64 bits before narrowing, so
// 3000000000 is an error and not a wrapped int.
int Integer(const json& j, const char* key, const std::string& file, int line) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer())
        Fail(file, line, std::string("'") + key + "' is not a whole number");
    const int64_t v = it->get<int64_t>();
    if (v < -1'000'000'000 || v > 1'000'000'000)
        Fail(file, line, std::string("'") + key + "' is out of range");
    return static_cast<int>(v);
}

RecordedInput ParseInput(const json& j, const std::string& file, int line) {
    if (!j.is_object()) Fail(file, line, "an input is not an object");
    auto k = j.find("k");
    if (k == j.end() || !k->is_string()) Fail(file, line, "an input has no kind 'k'");
    const std::string name = k->get<std::string>();
    // The position of the name is the number of the kind: "touch" stops the search at 3. Reaching
    // kKindCount means no name matched.
    int kind = 0;
    while (kind < kKindCount && name != kKindNames[kind]) ++kind;
    if (kind == kKindCount) Fail(file, line, "unknown input kind '" + name + "'");
    RecordedInput in;
    in.kind = static_cast<RecordedInput::Kind>(kind);
    if (auto late = j.find("late"); late != j.end()) {
        if (!late->is_boolean()) Fail(file, line, "'late' is not true or false");
        in.late = late->get<bool>();
    }
    switch (in.kind) {
        case RecordedInput::Kind::PointerDown:
        case RecordedInput::Kind::PointerMove:
        case RecordedInput::Kind::PointerUp:
            in.x = Number(j, "x", file, line);
            in.y = Number(j, "y", file, line);
            break;
        case RecordedInput::Kind::Touch:
            in.id = Integer(j, "id", file, line);
            in.phase = Integer(j, "phase", file, line);
            if (in.phase < 0 || in.phase > 4) Fail(file, line, "'phase' is not 0..4");
            in.x = Number(j, "x", file, line);
            in.y = Number(j, "y", file, line);
            break;
        case RecordedInput::Kind::Click: {
            auto e = j.find("element");
            if (e == j.end() || !e->is_string()) Fail(file, line, "a click has no 'element'");
            in.text = e->get<std::string>();
            break;
        }
        case RecordedInput::Kind::Action:
            in.id = Integer(j, "value", file, line);
            if (in.id < 0 || in.id > 4) Fail(file, line, "an action's 'value' is not 0..4");
            break;
        case RecordedInput::Kind::Focus:
        case RecordedInput::Kind::Shot:
            in.id = Integer(j, "value", file, line);
            if (in.id != 0 && in.id != 1) Fail(file, line, "'value' is not 0 or 1");
            break;
        case RecordedInput::Kind::Size:
            // Integer has already refused fractions; within the limit of 65536 a float holds each
            // whole number exactly.
            in.x = static_cast<float>(Integer(j, "width", file, line));
            in.y = static_cast<float>(Integer(j, "height", file, line));
            if (in.x < 1 || in.y < 1 || in.x > 65536 || in.y > 65536) Fail(file, line, "a size out of range");
            break;
        case RecordedInput::Kind::BackKey:
            break;
    }
    return in;
}

}  // namespace

Recording ParseRecording(const std::string& text, const std::string& fileName) {
    Recording r;
    std::istringstream lines(text);
    std::string lineText;
    int line = 0;
    bool haveHeader = false;
    while (std::getline(lines, lineText)) {
        // Counted before blank lines are skipped, so messages give the line as an editor shows it.
        ++line;
        if (lineText.empty()) continue;
        json j;
        try {
            j = json::parse(lineText);
        } catch (const json::parse_error& e) {
            Fail(fileName, line, std::string("not JSON: ") + e.what());
        }
        if (!j.is_object()) Fail(fileName, line, "not a JSON object");
        // The first line that is not blank must be the header. It is kept whole, so whatever else
        // the run stored there stays available.
        if (!haveHeader) {
            auto tag = j.find("tumbleronRecording");
            if (tag == j.end() || !tag->is_number_integer())
                Fail(fileName, line, "not a tumbleron recording");
            if (tag->get<int64_t>() != 1)
                Fail(fileName, line, "recording format " + tag->dump() + " is not one this build reads (1)");
            r.header = std::move(j);
            haveHeader = true;
            continue;
        }
        RecordedFrame frame;
        // Frames must run 1, 2, 3 without a gap: with two read, the next must say 3, so a lost or
        // repeated line is caught.
        const int64_t expected = static_cast<int64_t>(r.frames.size()) + 1;
        auto f = j.find("f");
        if (f == j.end() || !f->is_number_integer() || f->get<int64_t>() != expected)
            Fail(fileName, line, "expected frame " + std::to_string(expected));
        frame.delta = Number(j, "dt", fileName, line);
        auto clock = j.find("clock");
        // The array, its length and its types are tested before the values are read. A numerator
        // of 0 means the clock stood still; the denominator must be above 0, and neither may pass
        // 2^40. [1, 60] is a sixtieth of a second.
        if (clock == j.end() || !clock->is_array() || clock->size() != 2 ||
            !(*clock)[0].is_number_integer() || !(*clock)[1].is_number_integer() ||
            (*clock)[0].get<int64_t>() < 0 || (*clock)[1].get<int64_t>() <= 0 ||
            (*clock)[0].get<int64_t>() > int64_t{1} << 40 || (*clock)[1].get<int64_t>() > int64_t{1} << 40)
            Fail(fileName, line, "'clock' is not [NUMERATOR, DENOMINATOR] of a step");
        frame.clockNumerator = (*clock)[0].get<int64_t>();
        frame.clockDenominator = (*clock)[1].get<int64_t>();
        auto in = j.find("in");
        if (in == j.end() || !in->is_array()) Fail(fileName, line, "'in' is not a list");
        for (const json& e : *in) frame.inputs.push_back(ParseInput(e, fileName, line));
        r.frames.push_back(std::move(frame));
    }
    // Reached when the text has no lines or only blank ones. A header alone is accepted as a
    // recording without frames.
    if (!haveHeader) throw std::runtime_error(fileName + ": empty, not a recording");
    return r;
}

Recording LoadRecording(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot read (" + std::strerror(errno) + ")");
    std::ostringstream text;
    text << in.rdbuf();
    return ParseRecording(text.str(), path);
}

bool Recorder::Start(const std::string& path, const json& header, std::string& error) {
    // Ends a recording still under way, and with it the frame number and inputs, so the new file
    // starts at frame 1.
    Close();
    auto& s = S();
    // The `e` marks the file close-on-exec, so a program started during the run does not inherit
    // it.
    s.file = std::fopen(path.c_str(), "we");
    if (!s.file) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    s.path = path;
    s.failed = false;
    json h = header;
    // Set on a copy after the caller's fields, so it replaces any value they had under this key;
    // ParseRecording accepts only 1.
    h["tumbleronRecording"] = 1;
    Write(s, h.dump(-1, ' ', false, json::error_handler_t::replace) + "\n");
    return true;
}

bool Recorder::active() {
    return S().file != nullptr;
}

std::string Recorder::path() {
    return S().path;
}

void Recorder::BeginFrame(float delta, int64_t clockNumerator, int64_t clockDenominator) {
    auto& s = S();
    if (!s.file) return;
    // The first call has nothing to write. After three calls frames 1 and 2 are written, and frame
    // 3 waits for a fourth call or Close.
    if (s.haveFrame) WriteFrame(s);
    s.haveFrame = true;
    ++s.frame;
    s.current.delta = delta;
    s.current.clockNumerator = clockNumerator;
    // ParseRecording refuses a denominator of 0 or less, so such a value is stored as 1.
    s.current.clockDenominator = clockDenominator > 0 ? clockDenominator : 1;
    // Inputs that came between frames become the first of this one; the list swapped out is then
    // emptied.
    s.current.inputs.swap(s.between);
    s.between.clear();
}

void Recorder::Listen(bool on, bool late) {
    // Turns on only while a file is open, so Listen has to come after Start.
    S().listening = on && S().file != nullptr;
    S().late = late;
}

bool Recorder::listening() {
    return S().listening;
}

void Recorder::Note(RecordedInput input) {
    auto& s = S();
    // A Shot is let through without listening, because its result comes from the capture code and
    // not from the backend's reading of the device.
    if (!s.file || (!s.listening && input.kind != RecordedInput::Kind::Shot)) return;
    // Marked late only while listening, whatever the caller set. Then an input inside a frame
    // joins that frame, and one outside waits in `between` for the next BeginFrame.
    input.late = s.listening && s.late;
    (Runtime::Get().inFrame() ? s.current.inputs : s.between).push_back(std::move(input));
}

void Recorder::NoteSize(int width, int height) {
    auto& s = S();
    // The size is remembered only when it is noted, so a change seen while not listening is still
    // recorded at the next call that listens.
    if (!s.listening || (width == s.width && height == s.height)) return;
    s.width = width;
    s.height = height;
    RecordedInput in;
    in.kind = RecordedInput::Kind::Size;
    in.x = static_cast<float>(width);
    in.y = static_cast<float>(height);
    Note(in);
}

// The frame in progress is not included: its line is written at the next BeginFrame or at Close.
std::string Recorder::Flush() {
    auto& s = S();
    if (s.file) std::fflush(s.file);
    return s.path;
}

bool Recorder::Close() {
    auto& s = S();
    if (!s.file) return true;
    if (s.haveFrame) WriteFrame(s);
    bool ok = !s.failed;
    // fclose writes out what is still buffered, so a full disk may show only here.
    if (std::fclose(s.file) != 0) ok = false;
    // Clears the file pointer too, so a second Close returns true at once. Inputs still waiting in
    // `between` are dropped, as no frame follows.
    s = RecorderState{};
    return ok;
}

}  // namespace platform
