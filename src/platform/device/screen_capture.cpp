/*
 * Queues captures during a frame and writes them at its end. CaptureScreenshot settles the path,
 * adds a request and registers WritePending, which hands each request to the backend's writer and
 * puts the outcome in the trace and in any active recording.
 */
#include "platform/device/screen_capture.h"

#include <filesystem>
#include <vector>

#include "platform/core/frame_services.h"
#include "platform/device/data_dir.h"
#include "platform/device/debug.h"
#include "platform/device/recording.h"
#include "platform/device/trace.h"

namespace platform {
namespace {
struct Request {
    std::string path;
    int superSize;
    CaptureOf what;
};
struct State {
    std::vector<Request> pending;
    std::function<bool(const std::string&, int, CaptureOf)> writer;
};
State& S() {
    static State s;
    return s;
}

void WritePending() {
    // The list is taken out before the writer runs, so a capture requested meanwhile goes into the
    // emptied list and does not disturb this loop.
    auto requests = std::move(S().pending);
    S().pending.clear();
    for (const Request& r : requests) {
        bool written = S().writer && S().writer(r.path, r.superSize, r.what);
        // What the device made of it is part of a recorded run: a replay has no frame to capture.
        if (Recorder::active()) {
            RecordedInput shot;
            shot.kind = RecordedInput::Kind::Shot;
            shot.id = written ? 1 : 0;
            Recorder::Note(std::move(shot));
        }
        Trace::Event("screenshot", {{"file", r.path}, {"written", written}});
        // Logged only when a writer is set; without one, not writing is expected.
        if (S().writer && !written) Debug::Log("screenshot " + r.path + " could not be written");
    }
}
}  // namespace

void ScreenCapture::CaptureScreenshot(const std::string& fileName, int superSize, CaptureOf what) {
    std::filesystem::path p(fileName);
    if (p.is_relative()) p = PersistentDataPath() / p;
    S().pending.push_back({p.string(), superSize < 1 ? 1 : superSize, what});
    FrameServices::AddEndOfFrame(&S(), WritePending);
}

// Turns false once WritePending takes the list, so it has to be asked before the frame's end.
bool ScreenCapture::SceneWanted() {
    for (const Request& r : S().pending)
        if (r.what == CaptureOf::Scene) return true;
    return false;
}

void ScreenCapture::SetWriter(std::function<bool(const std::string&, int, CaptureOf)> writer) {
    S().writer = std::move(writer);
}

}  // namespace platform
