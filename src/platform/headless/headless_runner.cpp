#include "platform/headless/headless_runner.h"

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
    constexpr int kFramesPerSecond = 60;
    const float dt = 1.0f / kFramesPerSecond;
    int64_t ran = 0;
    while (!script.quitRequested() && !rt.quitRequested && !StopSignal::Received() &&
           (!config.frames || ran < *config.frames)) {
        if (config.clock) config.clock->Advance(1, kFramesPerSecond);
        Recorder::BeginFrame(dt);
        rt.Step(dt);
        ++ran;
    }
    rt.SetBackend({});
    return ran;
}

}  // namespace platform
