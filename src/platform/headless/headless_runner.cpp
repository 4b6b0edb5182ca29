#include "platform/headless/headless_runner.h"

#include <cmath>

#include "platform/core/runtime.h"
#include "platform/device/recording.h"
#include "platform/device/stop_signal.h"
#include "platform/input/input.h"

namespace platform {

int64_t RunHeadless(const HeadlessConfig& config) {
    Runtime& rt = Runtime::Get();
    ScriptPlayer script(config.script);
    script.click = config.click;
    rt.SetBackend({[&] {
                       if (config.beforeInput) config.beforeInput();
                       Recorder::Listen(true, true);
                       script.Feed(rt.frameCount);
                       Recorder::Listen(false, false);
                       Input::BeginFrame();
                   },
                   nullptr});
    const int rate = config.frameRate > 0 ? config.frameRate : 60;
    const float dt = 1.0f / static_cast<float>(rate);
    int64_t ran = 0;
    while (!script.quitRequested() && !rt.quitRequested && !StopSignal::Received() &&
           (!config.frames || ran < *config.frames)) {
        // A hitch is a long frame as a slow device has it: the clock moves on by all of it, and the runtime
        // caps the game's share as it caps any frame.
        const double hitch = script.FrameSeconds(rt.frameCount + 1, 0.0);
        const int64_t clockNumerator = hitch > 0 ? std::llround(hitch * 1e6) : 1;
        const int64_t clockDenominator = hitch > 0 ? 1000000 : rate;
        const float delta = hitch > 0 ? static_cast<float>(hitch) : dt;
        if (config.clock) config.clock->Advance(clockNumerator, clockDenominator);
        Recorder::BeginFrame(delta, clockNumerator, clockDenominator);
        rt.Step(delta);
        ++ran;
    }
    rt.SetBackend({});
    return ran;
}

}  // namespace platform
