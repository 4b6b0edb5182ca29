/*
 * Steps the runtime by a fixed frame time and checks when a coroutine runs, what ends it and when
 * its frame is freed. Small coroutines report progress through gLog or pointer arguments; the
 * tests start them on a component, advance with Step and compare the log with the expected order.
 * Take also empties the log, so a comparison covers what happened since the previous one.
 * FrameGuard entries show a coroutine frame being destroyed, while Live shows how many sequences
 * the scheduler still holds.
 */
#include "platform/core/sequence.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/runtime.h"
#include "support/runtime_log.h"

namespace {

using platform::Component;
using platform::EndOfFrame;
using platform::GameObject;
using platform::NextFrame;
using platform::RealSeconds;
using platform::Runtime;
using platform::Seconds;
using platform::Sequence;
using platform::SequenceHandle;
using platform::Time;
using runtime_log::gLog;
using runtime_log::Log;
using runtime_log::Take;

constexpr float kFrame = 1.0f / 16.0f;  // exact in binary, so timed waits end on a known frame

// Written by the render callback and copied by AwaitOnce on resuming, which tells whether a wait
// ended before or after that frame's render.
int64_t gRenderedFrame = 0;

class Host : public Component {
  public:
    std::function<void()> onUpdate;
    void Update() override {
        if (onUpdate) onUpdate();
    }
};

// Lives in a sequence's frame, so the log shows when the frame is destroyed.
struct FrameGuard {
    std::string tag;
    // Runs when the frame is destroyed at a suspension point as well as on a normal return, so the
    // entry appears however the sequence ends.
    ~FrameGuard() { gLog.push_back(tag + " frame gone"); }
};

// The tag is taken by value because the body still reads it after the caller's temporary string is
// gone; a reference would dangle after the first wait.
Sequence Steps(std::string tag) {
    gLog.push_back(tag + " 1");
    co_await NextFrame{};
    gLog.push_back(tag + " 2");
    co_await NextFrame{};
    gLog.push_back(tag + " 3");
}

// Never returns, so its frame goes only when something outside ends it. The count rises once at
// the start and once per resume: after two steps it is 3. The int has to outlive every resume.
Sequence CountFrames(int* count) {
    FrameGuard guard{"count"};
    for (;;) {
        ++*count;
        co_await NextFrame{};
    }
}

class SequenceTest : public runtime_log::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        Runtime::Get().SetBackend({nullptr, [] { gRenderedFrame = Time::frameCount(); }});
    }
    static Host* MakeHost(const std::string& name = "host", GameObject* parent = nullptr) {
        return platform::CreateObject(name, parent ? &parent->transform() : nullptr)->AddComponent<Host>();
    }
    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) Runtime::Get().Step(kFrame);
    }
    static std::size_t Live() { return Runtime::Get().liveSequenceCount(); }
};

TEST_F(SequenceTest, RunsAtOnceUpToItsFirstWaitThenAfterTheUpdatesOfEachFrame) {
    Host* host = MakeHost();
    host->onUpdate = [] { gLog.push_back("Update"); };
    SequenceHandle h = host->StartSequence(Steps("s"));
    EXPECT_TRUE(h);
    EXPECT_EQ(Take(), (Log{"s 1"}));
    Step();
    EXPECT_EQ(Take(), (Log{"Update", "s 2"}));
    Step();
    EXPECT_EQ(Take(), (Log{"Update", "s 3"}));
    EXPECT_EQ(Live(), 0u);
    Step();
    EXPECT_EQ(Take(), (Log{"Update"}));
}

enum class Wait { NextFrame, EndOfFrame, Seconds, RealSeconds };

struct Resumed {
    int64_t frame = -1;
    int64_t rendered = -1;  // the last frame whose render step had run
};

// The results are written only once the chosen wait has ended, so out must still exist then. The
// two waits without a duration ignore seconds.
Sequence AwaitOnce(Wait wait, float seconds, Resumed* out) {
    switch (wait) {
        case Wait::NextFrame:
            co_await NextFrame{};
            break;
        case Wait::EndOfFrame:
            co_await EndOfFrame{};
            break;
        case Wait::Seconds:
            co_await Seconds{seconds};
            break;
        case Wait::RealSeconds:
            co_await RealSeconds{seconds};
            break;
    }
    out->frame = Time::frameCount();
    out->rendered = gRenderedFrame;
}

TEST_F(SequenceTest, EachWaitEndsOnItsFrame) {
    struct Case {
        const char* name;
        Wait wait;
        float seconds, timeScale;
        int64_t frame;  // started in frame 1's Update; -1: never
    };
    // A frame lasts 1/16 second, so 0.25 seconds is four frames: begun in frame 1, the wait ends
    // in frame 5. At half speed a frame adds 1/32, which takes eight frames and ends in frame 9.
    // At time scale 0 only RealSeconds still advances. A wait of zero does not continue in the
    // same frame but ends in frame 2.
    const Case cases[] = {
        {"next frame", Wait::NextFrame, 0, 1, 2},
        {"end of frame", Wait::EndOfFrame, 0, 1, 1},
        {"zero seconds", Wait::Seconds, 0, 1, 2},
        {"seconds", Wait::Seconds, 0.25f, 1, 5},
        {"seconds at half speed", Wait::Seconds, 0.25f, 0.5f, 9},
        {"seconds while paused", Wait::Seconds, 0.25f, 0, -1},
        {"real seconds while paused", Wait::RealSeconds, 0.25f, 0, 5},
        {"zero real seconds", Wait::RealSeconds, 0, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The paused case leaves its sequence waiting with a pointer to that case's Resumed, so
        // the runtime is reset before another frame can run.
        Runtime::Reset();
        Runtime::Get().SetBackend({nullptr, [] { gRenderedFrame = Time::frameCount(); }});
        gRenderedFrame = 0;
        Time::SetTimeScale(c.timeScale);
        Host* host = MakeHost();
        Resumed resumed;
        host->onUpdate = [&] {
            if (Time::frameCount() == 1) host->StartSequence(AwaitOnce(c.wait, c.seconds, &resumed));
        };
        // Forty frames go well past the latest expected resume, frame 9. A wait that never ends
        // leaves frame at -1, which is also the value its case expects.
        for (int i = 0; i < 40 && resumed.frame < 0; ++i) Step();
        EXPECT_EQ(resumed.frame, c.frame);
        // Only the end-of-frame wait comes back after the frame's render.
        if (c.frame > 0) {
            // The other waits resume ahead of the render, so one that ends in frame 5 still sees 4
            // as the last rendered frame, while an end-of-frame wait in frame 1 sees 1.
            EXPECT_EQ(resumed.rendered, c.wait == Wait::EndOfFrame ? c.frame : c.frame - 1);
        }
    }
}

TEST_F(SequenceTest, DeactivatingOrDestroyingTheHostEndsItsSequences) {
    struct Case {
        const char* name;
        void (*end)(GameObject& host, GameObject& parent);
        int runsAfter;  // resumes still due before the end takes effect
        // True when both objects survive the end, so the test may switch them on again; a
        // destroyed one must not be touched.
        bool revivable;
    };
    // Destroy waits for the end of the frame, so the sequence is resumed once more and count
    // reaches 4; the other cases leave it at 3.
    const Case cases[] = {
        {"host deactivated", [](GameObject& h, GameObject&) { h.SetActive(false); }, 0, true},
        {"parent deactivated", [](GameObject&, GameObject& p) { p.SetActive(false); }, 0, true},
        {"host destroyed at frame end", [](GameObject& h, GameObject&) { platform::Destroy(&h); }, 1, false},
        {"host destroyed at once", [](GameObject& h, GameObject&) { platform::DestroyImmediate(&h); }, 0,
         false},
        {"parent destroyed at once", [](GameObject&, GameObject& p) { platform::DestroyImmediate(&p); }, 0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        GameObject* parent = platform::CreateObject("parent");
        Host* host = MakeHost("host", parent);
        GameObject& hostObject = host->gameObject();
        int count = 0;
        host->StartSequence(CountFrames(&count));
        Step(2);
        ASSERT_EQ(count, 3);
        c.end(hostObject, *parent);
        Step(3);
        EXPECT_EQ(count, 3 + c.runsAfter);
        EXPECT_EQ(Take(), (Log{"count frame gone"}));
        EXPECT_EQ(Live(), 0u);
        if (c.revivable) {
            parent->SetActive(true);
            hostObject.SetActive(true);
            Step(2);
            EXPECT_EQ(count, 3);
        }
    }
}

enum class Off { Deactivate, DestroyImmediate };

// With beforeFirstWait the host goes down while StartSequence is still on the call stack,
// otherwise during a resume inside Step. Either way the running frame cannot be freed beneath its
// own code, so it carries on to the next co_await and is destroyed there. The host pointer is not
// used after DestroyImmediate.
Sequence SwitchOffHost(GameObject* host, Off how, bool beforeFirstWait) {
    FrameGuard guard{"s"};
    if (!beforeFirstWait) co_await NextFrame{};
    if (how == Off::Deactivate)
        host->SetActive(false);
    else
        platform::DestroyImmediate(host);
    gLog.push_back("ran on");
    co_await NextFrame{};
    gLog.push_back("resumed");
}

TEST_F(SequenceTest, SequenceThatSwitchesItsOwnHostOffRunsOnToItsNextWaitAndNoFurther) {
    for (Off how : {Off::Deactivate, Off::DestroyImmediate}) {
        for (bool beforeFirstWait : {true, false}) {
            SCOPED_TRACE(testing::Message() << (how == Off::Deactivate ? "deactivate" : "destroy")
                                            << (beforeFirstWait ? " inside StartSequence" : " when resumed"));
            Restart();
            Host* host = MakeHost();
            GameObject& object = host->gameObject();
            host->StartSequence(SwitchOffHost(&object, how, beforeFirstWait));
            if (!beforeFirstWait) {
                EXPECT_TRUE(Take().empty());
                Step();
            }
            // The frame goes only once the sequence has suspended.
            EXPECT_EQ(Take(), (Log{"ran on", "s frame gone"}));
            Step(3);
            if (how == Off::Deactivate) {
                object.SetActive(true);
                Step(2);
            }
            EXPECT_TRUE(Take().empty());
            EXPECT_EQ(Live(), 0u);
        }
    }
}

// The handle comes by pointer because it does not exist until StartSequence returns. It is read
// only after the first wait, when the caller has stored it.
Sequence StopsItself(Host* host, const SequenceHandle* self) {
    FrameGuard guard{"self"};
    co_await NextFrame{};
    host->StopSequence(*self);
    gLog.push_back("ran on");
    co_await NextFrame{};
    gLog.push_back("resumed");
}

TEST_F(SequenceTest, StopSequenceEndsOnlyTheOneItNames) {
    Host* host = MakeHost();
    // A second Host on the same object shows that stopping works per component, not per object.
    Host* neighbour = host->gameObject().AddComponent<Host>();
    int a = 0, b = 0, c = 0;
    SequenceHandle ha = host->StartSequence(CountFrames(&a));
    host->StartSequence(CountFrames(&b));
    neighbour->StartSequence(CountFrames(&c));
    Step();
    host->StopSequence(ha);
    EXPECT_EQ(Take(), (Log{"count frame gone"}));
    host->StopSequence(ha);  // already gone: nothing happens
    host->StopSequence({});
    Step(2);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 4);
    EXPECT_EQ(c, 4);
    // StopAllSequences leaves the other component's sequences alone.
    host->StopAllSequences();
    Step();
    EXPECT_EQ(b, 4);
    EXPECT_EQ(c, 5);
    EXPECT_EQ(Live(), 1u);
    // Drops the entry left by b's frame, so the next comparison sees only what StopsItself logs.
    Take();

    SequenceHandle self;
    self = host->StartSequence(StopsItself(host, &self));
    Step(3);
    EXPECT_EQ(Take(), (Log{"ran on", "self frame gone"}));
}

TEST_F(SequenceTest, StartingOnAnInactiveHostRunsNothing) {
    Host* host = MakeHost();
    host->gameObject().SetActive(false);
    int count = 0;
    // Calling CountFrames only creates the sequence; its body waits for StartSequence to run it.
    // That is why count stays 0 when the start is refused.
    EXPECT_FALSE(host->StartSequence(CountFrames(&count)));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Live(), 0u);
}

// Waits before logging, so an entry means the sequence was resumed, not merely started.
Sequence Tail(std::string tag) {
    co_await NextFrame{};
    gLog.push_back(tag + " resumed");
}

// Starts sequences from the hooks that take it down.
class Restarter : public Component {
  public:
    void OnDisable() override { StartSequence(Tail("from OnDisable")); }
    void OnDestroy() override { StartSequence(Tail("from OnDestroy")); }
};

TEST_F(SequenceTest, SequencesStartedWhileTheHostGoesDownAreNeverResumed) {
    const std::pair<const char*, void (*)(GameObject*)> cases[] = {
        {"deactivate", [](GameObject* o) { o->SetActive(false); }},
        {"Destroy", platform::Destroy},
        {"DestroyImmediate", platform::DestroyImmediate},
    };
    for (auto [name, takeDown] : cases) {
        SCOPED_TRACE(name);
        Restart();
        GameObject* object = platform::CreateObject("restarter");
        object->AddComponent<Restarter>();
        Step();
        takeDown(object);
        Step(3);
        EXPECT_EQ(Take(), Log{});
        EXPECT_EQ(Live(), 0u);
    }
}

Sequence CountUp(std::vector<int>* ticks) {
    for (int n = 1;; ++n) {
        ticks->push_back(n);
        co_await NextFrame{};
    }
}

// A pooled object: each activation starts its sequence afresh.
class Pulse : public Component {
  public:
    std::vector<int> ticks;
    void OnEnable() override { StartSequence(CountUp(&ticks)); }
};

TEST_F(SequenceTest, PooledObjectReactivatedStartsFreshSequences) {
    Pulse* pulse = platform::CreateObject("pooled")->AddComponent<Pulse>();
    Step(2);
    pulse->gameObject().SetActive(false);
    Step();
    pulse->gameObject().SetActive(true);
    Step();
    // Adding the component gives 1, two steps give 2 and 3, the inactive step gives nothing, then
    // reactivation gives 1 and the last step 2.
    EXPECT_EQ(pulse->ticks, (std::vector<int>{1, 2, 3, 1, 2}));
    EXPECT_EQ(Live(), 1u);
}

Sequence Inner(int* begun, int* resumed) {
    ++*begun;
    co_await NextFrame{};
    ++*resumed;
}

Sequence Outer(Host* host, int* begun, int* resumed, bool* outerResumed) {
    // More than the scheduler holds room for, so its table grows under the running sequence.
    for (int i = 0; i < 600; ++i) host->StartSequence(Inner(begun, resumed));
    co_await NextFrame{};
    *outerResumed = true;
}

TEST_F(SequenceTest, SequencesStartedFromARunningSequenceRunAtOnce) {
    Host* host = MakeHost();
    int begun = 0, resumed = 0;
    bool outerResumed = false;
    host->StartSequence(Outer(host, &begun, &resumed, &outerResumed));
    EXPECT_EQ(begun, 600);
    EXPECT_EQ(resumed, 0);
    // All the inner sequences began before Outer reached its own wait, so this one step finishes
    // them and Outer, 601 in total.
    Step();
    EXPECT_EQ(resumed, 600);
    EXPECT_TRUE(outerResumed);
    EXPECT_EQ(Live(), 0u);
}

// Using marker again after the wait is what keeps it in the coroutine frame instead of on the
// stack.
Sequence Marked(std::set<const void*>* frames, int* finished) {
    int marker = 1;  // lives in the frame: its address tells frames apart
    frames->insert(&marker);
    co_await NextFrame{};
    *finished += marker;
}

TEST_F(SequenceTest, FinishedFramesAreReusedBySequencesStartedLater) {
    Host* host = MakeHost();
    std::set<const void*> frames;
    int finished = 0;
    for (int round = 0; round < 100; ++round) {
        // Eight sequences are alive together and need eight distinct frames. The step finishes
        // them before the next round, so later rounds can take the same addresses; without reuse
        // the set could grow far past 8.
        for (int i = 0; i < 8; ++i) host->StartSequence(Marked(&frames, &finished));
        Step();
    }
    EXPECT_EQ(finished, 800);
    EXPECT_LE(frames.size(), 8u);
    EXPECT_EQ(Live(), 0u);
}

}  // namespace
