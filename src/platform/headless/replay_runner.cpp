/*
 * Steps the runtime once per recorded frame, with that frame's own delta and clock step in place
 * of measured time. The loop moves the clock on and queues the frame's capture answers, then calls
 * Step; the input callback set on the runtime feeds the same frame's inputs in two passes around
 * beforeInput, and Input::BeginFrame turns them into the snapshot. The loop and the callback share
 * a frame index, the loop and the capture writer a queue of answers.
 */
#include "platform/headless/replay_runner.h"

#include <deque>

#include "platform/core/runtime.h"
#include "platform/device/image.h"
#include "platform/device/screen_capture.h"
#include "platform/input/input.h"
#include "platform/input/script.h"

namespace platform {
namespace {

// Sends on the inputs whose late flag matches, in recorded order, so one call with false and one
// with true feed each input once.
void Feed(const RecordedFrame& frame, bool late, const ReplayConfig& config) {
    for (const RecordedInput& in : frame.inputs) {
        if (in.late != late) continue;
        switch (in.kind) {
            case RecordedInput::Kind::PointerDown:
                Input::QueuePointerDown(in.x, in.y);
                break;
            case RecordedInput::Kind::PointerMove:
                Input::QueuePointerMove(in.x, in.y);
                break;
            case RecordedInput::Kind::PointerUp:
                Input::QueuePointerUp(in.x, in.y);
                break;
            case RecordedInput::Kind::Touch:
                Input::QueueTouch(in.id, static_cast<TouchPhase>(in.phase), in.x, in.y);
                break;
            case RecordedInput::Kind::BackKey:
                Input::QueueBackKey();
                break;
            case RecordedInput::Kind::Click:
                PressAndTrace(config.click, in.text);
                break;
            case RecordedInput::Kind::Action:
                if (config.action) config.action(in.id);
                break;
            case RecordedInput::Kind::Focus:
                if (config.focus) config.focus(in.id != 0);
                break;
            case RecordedInput::Kind::Size:
                Screen::SetSize(static_cast<int>(in.x), static_cast<int>(in.y));
                break;
            case RecordedInput::Kind::Shot:
                break;  // answered at the end of the frame
        }
    }
}

}  // namespace

int64_t RunReplay(const ReplayConfig& config) {
    Runtime& rt = Runtime::Get();
    const Recording& recording = *config.recording;
    std::deque<bool> shots;
    if (config.screenshots) {
        // Captures are answered in recorded order, one queue entry per call; an empty queue
        // answers false and writes no file.
        ScreenCapture::SetWriter([&shots](const std::string& path, int, CaptureOf) {
            const bool written = !shots.empty() && shots.front();
            if (!shots.empty()) shots.pop_front();
            if (!written) return false;
            // A plain grey picture where the recorded run had its frame.
            Bitmap picture;
            picture.width = picture.height = 4;
            picture.pixels.assign(4 * 4 * 4, 128);
            std::string error;
            return WritePng(path, picture, error);
        });
    }
    // The input callback reads its frame through this index, so the loop moves it on only after
    // Step.
    std::size_t index = 0;
    rt.SetBackend({[&] {
                       const RecordedFrame& frame = recording.frames[index];
                       Feed(frame, false, config);
                       if (config.beforeInput) config.beforeInput();
                       Feed(frame, true, config);
                       Input::BeginFrame();
                   },
                   nullptr});
    int64_t ran = 0;
    while (index < recording.frames.size() && !rt.quitRequested && (!config.frames || ran < *config.frames)) {
        const RecordedFrame& frame = recording.frames[index];
        for (const RecordedInput& in : frame.inputs)
            if (in.kind == RecordedInput::Kind::Shot) shots.push_back(in.id != 0);
        if (config.clock) config.clock->Advance(frame.clockNumerator, frame.clockDenominator);
        rt.Step(frame.delta);
        ++ran;
        ++index;
    }
    // The callback and the writer hold references to locals of this function, so both are taken
    // off before it returns.
    rt.SetBackend({});
    if (config.screenshots) ScreenCapture::SetWriter({});
    return ran;
}

}  // namespace platform
