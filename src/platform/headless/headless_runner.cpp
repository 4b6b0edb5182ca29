#include "platform/headless/headless_runner.h"

#include <cmath>

#include "platform/core/runtime.h"
#include "platform/device/stop_signal.h"
#include "platform/input/input.h"

namespace platform {

int64_t RunHeadless(const HeadlessConfig& config) {
    Runtime& rt = Runtime::Get();
    ScriptPlayer script(config.script);
    script.click = config.click;
    rt.SetBackend({[&] {
                       if (config.beforeInput) config.beforeInput();
                       script.Feed(rt.frameCount);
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
        if (hitch > 0) {
            if (config.clock) config.clock->Advance(std::llround(hitch * 1e6), 1000000);
            rt.Step(static_cast<float>(hitch));
        } else {
            if (config.clock) config.clock->Advance(1, rate);
            rt.Step(dt);
        }
        ++ran;
    }
    rt.SetBackend({});
    return ran;
}

}  // namespace platform
