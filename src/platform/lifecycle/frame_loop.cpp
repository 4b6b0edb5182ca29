// The frame loop's steps that reach into other services (physics, preferences, the trace), kept out of
// the core so that it depends on none of them.
#include <algorithm>

#include "platform/core/frame_services.h"
#include "platform/core/process_reset.h"
#include "platform/core/runtime.h"
#include "platform/device/trace.h"
#include "platform/physics/physics.h"
#include "platform/prefs/prefs.h"

namespace platform {

void Runtime::Reset() {
    Runtime& rt = Get();
    // Snapshot: destroy hooks may create objects.
    std::vector<GameObject*> roots;
    for (auto& o : rt.objects_)
        if (!o->destroyed_ && !o->transform_.parent()) roots.push_back(o.get());
    for (GameObject* o : roots) rt.DestroyNow(o);
    for (auto& s : rt.sequences_)
        if (s.handle) s.handle.destroy();
    rt.sequences_.clear();
    rt.ReclaimDestroyed();
    rt.objects_.clear();
    rt.ordered_.clear();
    rt.updating_.clear();
    rt.newComponents_.clear();
    rt.constructed_.clear();
    rt.destroyQueue_.clear();
    rt.screens.clear();
    rt.activeScreen = -1;
    rt.deltaTime = rt.unscaledDeltaTime = 0;
    rt.timeScale = 1;
    rt.time = rt.unscaledTime = 0;
    rt.frameCount = 0;
    rt.targetFrameRate = -1;
    rt.quitRequested = false;
    rt.covered = false;
    rt.constructionDepth_ = 0;
    rt.pendingLoad_ = -1;
    rt.inFrame_ = false;
    rt.runningSequence_ = SIZE_MAX;
    rt.backend_ = {};
    Physics::Reset();
}

void Runtime::ReclaimDestroyed() {
    if (!needsReclaim_ || runningSequence_ != SIZE_MAX) return;
    std::erase_if(ordered_, [](Component* c) { return c->destroyed_; });
    std::erase_if(updating_, [](Component* c) { return c->destroyed_; });
    std::erase_if(newComponents_, [](Component* c) { return c->destroyed_; });
    std::erase_if(destroyQueue_, [](GameObject* o) { return o->destroyed_; });
    Physics::ForgetDestroyed();
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; });
    needsReclaim_ = false;
}

void Runtime::LoadNow(int index) {
    pendingLoad_ = -1;
    if (index < 0 || index >= static_cast<int>(screens.size())) return;
    // Snapshot: destroying may run hooks that touch objects_.
    std::vector<GameObject*> roots;
    for (auto& o : objects_)
        if (!o->destroyed_ && !o->persistent_ && !o->transform_.parent()) roots.push_back(o.get());
    for (GameObject* o : roots) DestroyNow(o);
    ReclaimDestroyed();
    activeScreen = index;
    ++screensLoaded;
    Trace::Event("screen", {{"name", screens[index].name}});
    BeginConstruction();
    screens[index].builder();
    EndConstruction();
    // Play on the new screen starts the same routines as the last one did, and as many at once.
    StockSequenceFrames();
}

void Runtime::DoPendingLoad() {
    if (pendingLoad_ >= 0) LoadNow(pendingLoad_);
}

void Runtime::Step(float unscaledDelta) {
    inFrame_ = true;
    // 1. Time. A hitch must not tunnel the ball through an obstacle.
    // A delta that is not a positive number (NaN from a broken clock included) counts as no time at all.
    unscaledDeltaTime = unscaledDelta > 0.0f ? std::min(unscaledDelta, 0.1f) : 0.0f;
    deltaTime = covered ? 0.0f : unscaledDeltaTime * timeScale;
    time += deltaTime;
    unscaledTime += unscaledDeltaTime;
    ++frameCount;
    Trace::SetFrame(frameCount);
    // 2. Input.
    if (backend_.pollInput) backend_.pollInput();
    FrameServices::TickAll();
    // 3. Starts.
    MergeNewComponents();
    RunPendingStarts();
    // 4. Updates.
    RunUpdates();
    // 5. Sequences.
    ResumeSequences(false);
    // 6. Trigger contacts.
    Physics::ProcessTriggerContacts();
    // 7. Render, then end-of-frame sequences.
    if (backend_.render) backend_.render();
    FrameServices::TickEndOfFrame();
    ResumeSequences(true);
    // 8. Deferred destroys and screen loads.
    // By index: destroy hooks may queue more destroys, which happen in this same pass.
    for (std::size_t i = 0; i < destroyQueue_.size(); ++i) DestroyNow(destroyQueue_[i]);
    destroyQueue_.clear();
    DoPendingLoad();
    ReclaimDestroyed();
    Prefs::Tick(unscaledDeltaTime);
    // A trace is the run's record: once a line of it is lost, the run ends (as a quit, so the
    // preferences are still written).
    if (Trace::Failed()) quitRequested = true;
    inFrame_ = false;
}

// First: destroying the objects runs their hooks, which may still use the other services.
const ProcessReset kReset(ResetScope::Platform, "runtime", &Runtime::Reset, -1);

}  // namespace platform
