#include "platform/headless/headless_runner.h"

#include "platform/core/runtime.h"
#include "platform/device/debug.h"
#include "platform/device/trace.h"
#include "platform/input/input.h"

namespace platform {

int64_t RunHeadless(const HeadlessConfig& config) {
    Runtime& rt = Runtime::Get();
    std::size_t next = 0;
    bool quit = false;
    rt.SetBackend(
        {[&] {
             if (config.beforeInput) config.beforeInput();
             while (next < config.script.size() && config.script[next].frame <= rt.frameCount) {
                 const ScriptEvent& e = config.script[next++];
                 switch (e.kind) {
                     case ScriptKind::Down:
                         Input::QueuePointerDown(e.x, e.y);
                         break;
                     case ScriptKind::Move:
                         Input::QueuePointerMove(e.x, e.y);
                         break;
                     case ScriptKind::Up:
                     case ScriptKind::Tap:
                         Input::QueuePointerUp(e.x, e.y);
                         break;
                     case ScriptKind::KeyBack:
                         Input::QueueBackKey();
                         break;
                     case ScriptKind::Quit:
                         quit = true;
                         break;
                     case ScriptKind::Capture:
                         Trace::Event("capture", {{"file", e.text}, {"written", false}});
                         Debug::Log("capture " + e.text + ": headless runs draw nothing, no file written");
                         break;
                     case ScriptKind::Click: {
                         std::string why = config.click ? config.click(e.text) : "no interface";
                         if (why.empty())
                             Trace::Event("click", {{"element", e.text}, {"pressed", true}});
                         else
                             Trace::Event("click",
                                          {{"element", e.text}, {"pressed", false}, {"reason", why}});
                         break;
                     }
                 }
             }
             Input::BeginFrame();
         },
         nullptr});
    constexpr int kFramesPerSecond = 60;
    const float dt = 1.0f / kFramesPerSecond;
    int64_t ran = 0;
    while (!quit && !rt.quitRequested && (!config.frames || ran < *config.frames)) {
        if (config.clock) config.clock->Advance(1, kFramesPerSecond);
        rt.Step(dt);
        ++ran;
    }
    rt.SetBackend({});
    return ran;
}

}  // namespace platform
