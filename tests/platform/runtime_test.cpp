/*
 * Drives the runtime frame by frame and checks the exact order and effect of component hooks,
 * destruction, scene loads, time steps, kept transform values, camera projection, events and
 * random draws. Most runtime tests share one path: build objects holding probes, let the probes
 * append to a shared log, step some frames, then take the log and compare it with the whole
 * expected list. Taking the log also empties it, so a bare take just before the step under test
 * throws away the hooks of the setup. The runtime, the log, the screen size and the scripted
 * random values are shared by the whole process, so looped cases start the runtime afresh and
 * tests put back what they change. The event tests build their own events and need no fixture.
 */
#include "platform/core/runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/trigonometric.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/event.h"
#include "platform/core/random.h"
#include "platform/scene/scene.h"
#include "support/runtime_log.h"

namespace {

using platform::Component;
using platform::GameObject;
using platform::Runtime;
using platform::SceneManager;
using platform::Time;
using platform::Transform;
using platform::Vector3;
using runtime_log::gLog;
using runtime_log::Log;
using runtime_log::Take;

// Writes every hook it receives to the log as "<id>.<Hook>"; tests hang behaviour on the hooks they need.
class Probe : public Component {
  public:
    explicit Probe(std::string id, int order = 0) : id_(std::move(id)), order_(order) {}
    // Each callback runs after its hook is logged, so whatever it triggers appears in the log
    // behind the probe's own entry. They are tested before the call because calling an empty
    // std::function throws.
    std::function<void()> onUpdate, onDisable, onDestroy;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override {
        Note("OnDisable");
        if (onDisable) onDisable();
    }
    void Start() override { Note("Start"); }
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate();
    }
    void OnDestroy() override {
        Note("OnDestroy");
        if (onDestroy) onDestroy();
    }
    // Fixed at construction, so a probe keeps its place among the others for its whole life.
    int ExecutionOrder() const override { return order_; }

  private:
    // All probes write to the one log, which is what makes the order between different objects
    // visible.
    void Note(const char* hook) { gLog.push_back(id_ + "." + hook); }
    std::string id_;
    int order_;
};

// An object named `id` holding one probe of the same name.
Probe* MakeProbe(const std::string& id, int order = 0, Transform* parent = nullptr) {
    // On an active object outside construction, adding the probe runs Awake and OnEnable before
    // this returns. Tests that need a probe never to have woken therefore create the object by
    // hand, switch it off and only then add the component.
    return platform::CreateObject(id, parent)->AddComponent<Probe>(id, order);
}

class RuntimeTest : public runtime_log::Fixture {
  protected:
    // Marks the render step in the log, to place other hooks before or after the frame's end.
    static void LogRender() {
        // Only the second callback is given; the first stays null.
        Runtime::Get().SetBackend({nullptr, [] { gLog.push_back("render"); }});
    }
};

// ---------------------------------------------------------------- hooks

TEST_F(RuntimeTest, CreationRunsAwakeAndEnableAtOnceThenStartOnceBeforeTheFirstUpdate) {
    Probe* a = MakeProbe("a");
    EXPECT_EQ(Take(), (Log{"a.Awake", "a.OnEnable"}));
    Step();
    EXPECT_EQ(Take(), (Log{"a.Start", "a.Update"}));
    // Switching off and on between frames runs both hooks on the spot, but the component has
    // already started, so the next frame brings only Update.
    a->gameObject().SetActive(false);
    a->gameObject().SetActive(true);
    Step();
    EXPECT_EQ(Take(), (Log{"a.OnDisable", "a.OnEnable", "a.Update"}));
}

TEST_F(RuntimeTest, ConstructionDefersAwakeAndEnableToItsEnd) {
    Runtime& rt = Runtime::Get();
    // From here to EndConstruction objects are built and linked but no hook runs; the wake-up
    // hooks then follow in creation order, parent before child here.
    rt.BeginConstruction();
    Probe* a = MakeProbe("a");
    MakeProbe("child", 0, &a->transform());
    GameObject* hidden = platform::CreateObject("hidden");
    // Still inactive when construction ends, so this one is passed over there and wakes at its
    // first activation instead.
    hidden->SetActive(false);
    hidden->AddComponent<Probe>("hidden");
    // A template instantiated inside a screen's construction waits for the outer end too.
    GameObject* copy =
        platform::Instantiate([] { return &MakeProbe("copy")->gameObject(); }, Vector3(1, 2, 3));
    // Stands first in the expected log, which proves that nothing woke while objects were still
    // being made.
    gLog.push_back("built");
    rt.EndConstruction();
    EXPECT_EQ(Take(), (Log{"built", "a.Awake", "a.OnEnable", "child.Awake", "child.OnEnable", "copy.Awake",
                           "copy.OnEnable"}));
    EXPECT_EQ(copy->transform().position(), Vector3(1, 2, 3));

    // Being skipped at the end of construction loses nothing: the first activation runs Awake and
    // then OnEnable.
    hidden->SetActive(true);
    EXPECT_EQ(Take(), (Log{"hidden.Awake", "hidden.OnEnable"}));
}

TEST_F(RuntimeTest, InstantiateOutsideConstructionWakesTheWholeTreeAtOnce) {
    // The builder runs as a construction of its own, so the root wakes only after its leaf exists,
    // and both have woken by the time the call returns.
    GameObject* root = platform::Instantiate(
        [] {
            Probe* r = MakeProbe("root");
            MakeProbe("leaf", 0, &r->transform());
            gLog.push_back("built");
            return &r->gameObject();
        },
        Vector3(0, 0, 7), Vector3(0, 90, 0));
    EXPECT_EQ(Take(), (Log{"built", "root.Awake", "root.OnEnable", "leaf.Awake", "leaf.OnEnable"}));
    // The leaf has no local offset, so turning the root by 90 degrees leaves it exactly at the
    // root's position.
    EXPECT_EQ(root->transform().GetChild(0)->position(), Vector3(0, 0, 7));
    EXPECT_EQ(root->transform().eulerAngles(), Vector3(0, 90, 0));
}

TEST_F(RuntimeTest, StartWaitsUntilTheComponentIsActiveAndEnabled) {
    GameObject* off = platform::CreateObject("off");
    off->SetActive(false);
    off->AddComponent<Probe>("off");
    // Unlike the object above, this probe wakes on creation and is disabled afterwards, so
    // enabling it later logs OnEnable without a second Awake.
    Probe* disabled = MakeProbe("disabled");
    disabled->SetEnabled(false);
    Take();
    Step(2);
    EXPECT_TRUE(Take().empty());

    off->SetActive(true);
    disabled->SetEnabled(true);
    EXPECT_EQ(Take(), (Log{"off.Awake", "off.OnEnable", "disabled.OnEnable"}));
    Step();
    // All due Starts come before the first Update, each group in creation order.
    EXPECT_EQ(Take(), (Log{"off.Start", "disabled.Start", "off.Update", "disabled.Update"}));
}

// Each way a waiting component becomes due, alone, after frames in which nothing changed. The probe sits
// two levels down, so a stale answer about its grandparent shows.
TEST_F(RuntimeTest, EachWayOfBecomingDueStartsTheComponentNextFrame) {
    struct Case {
        const char* name;
        bool componentOff;  // else the grandparent is off
        // Makes the one change that lets the probe run; nothing else may happen between the idle
        // frames and the next step.
        std::function<void(GameObject& grandparent, Probe& probe)> makeDue;
    };
    const Case cases[] = {
        {"its component enabled", true, [](GameObject&, Probe& p) { p.SetEnabled(true); }},
        {"its grandparent switched on", false, [](GameObject& g, Probe&) { g.SetActive(true); }},
        {"moved out from under it", false, [](GameObject&, Probe& p) { p.transform().SetParent(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::Reset();
        GameObject* grandparent = platform::CreateObject("grandparent");
        Probe* probe =
            MakeProbe("probe", 0, &platform::CreateObject("mid", &grandparent->transform())->transform());
        if (c.componentOff)
            probe->SetEnabled(false);
        else
            grandparent->SetActive(false);
        // Idle frames give the runtime the chance to settle on the probe not being due, an answer
        // the change below has to overturn.
        Step(3);
        // Disabling a component leaves its object active, while switching off the grandparent does
        // not, so the expected answer equals the flag.
        EXPECT_EQ(probe->gameObject().activeInHierarchy(), c.componentOff);
        Take();
        c.makeDue(*grandparent, *probe);
        EXPECT_TRUE(probe->gameObject().activeInHierarchy());
        Step();
        const Log log = Take();
        // Some cases also log OnEnable from the change itself, so the entries are searched for
        // instead of comparing the whole log.
        EXPECT_NE(std::find(log.begin(), log.end(), "probe.Start"), log.end());
        EXPECT_NE(std::find(log.begin(), log.end(), "probe.Update"), log.end());
    }
}

TEST_F(RuntimeTest, StartAndUpdateRunInExecutionOrderTiesInCreationOrder) {
    // Enough components that an unstable sort would shuffle the ties.
    const int orders[] = {5, -1, 0};
    auto name = [](int i) { return std::string("p").append(std::to_string(i)); };
    for (int i = 0; i < 30; ++i) MakeProbe(name(i), orders[i % 3]);
    Log starts, updates;
    // Walks the orders from low to high and, within each, the probes in creation order, which is
    // the rule being tested.
    for (int order : {-1, 0, 5}) {
        for (int i = 0; i < 30; ++i) {
            if (orders[i % 3] != order) continue;
            starts.push_back(name(i) + ".Start");
            updates.push_back(name(i) + ".Update");
        }
    }
    // Every Start of the frame precedes every Update, so the two lists are joined and not
    // interleaved.
    Log expected = starts;
    expected.insert(expected.end(), updates.begin(), updates.end());
    Take();
    Step();
    EXPECT_EQ(Take(), expected);

    // A later component with a lower order goes first from then on, a second one on an object too.
    Probe* late = MakeProbe("late", -5);
    late->gameObject().AddComponent<Probe>("later", -5);
    Take();
    Step();
    Log log = Take();
    // Two Starts and two Updates from the newcomers plus thirty Updates from the earlier probes;
    // those must not start again.
    ASSERT_EQ(log.size(), 34u);
    EXPECT_EQ(Log(log.begin(), log.begin() + 4),
              (Log{"late.Start", "later.Start", "late.Update", "later.Update"}));
    // Inserting the newcomers in front must leave the earlier thirty in their old order.
    EXPECT_EQ(Log(log.begin() + 4, log.end()), updates);
}

// Only components with an Update of their own are called each frame; one that has it from a class between
// it and Component has one too.
class Quiet : public Component {
  public:
    // Has no Update, so Start is its only trace in the log; it takes the name from its object.
    void Start() override { gLog.push_back(gameObject().name + ".Start"); }
};
class InheritsUpdate : public Probe {
  public:
    // Declares no Update itself; the one it gets from Probe must still be found.
    InheritsUpdate() : Probe("heir") {}
};
TEST_F(RuntimeTest, UpdateReachesEveryComponentWithOneOfItsOwnOrInherited) {
    platform::CreateObject("quiet")->AddComponent<Quiet>();
    platform::CreateObject("heir")->AddComponent<InheritsUpdate>();
    // Created last but with the lowest order, so it leads both the Starts and the Updates.
    MakeProbe("probe", -1);
    Take();
    Step(2);
    EXPECT_EQ(Take(), (Log{"probe.Start", "quiet.Start", "heir.Start", "probe.Update", "heir.Update",
                           "probe.Update", "heir.Update"}));
}

TEST_F(RuntimeTest, ObjectCreatedDuringAnUpdateStartsNextFrame) {
    Probe* a = MakeProbe("a");
    Probe* late = MakeProbe("late");
    late->SetEnabled(false);
    bool spawned = false;
    // Runs in both frames below; the flag keeps the second from spawning again.
    a->onUpdate = [&] {
        if (spawned) return;
        spawned = true;
        MakeProbe("spawned", -10);  // would sort before a if it joined this frame
        // Enabling runs OnEnable at once, but Start waits for the next frame even though this
        // probe sorts after the one now updating and has not been reached yet.
        late->SetEnabled(true);
    };
    Take();
    Step();
    EXPECT_EQ(Take(), (Log{"a.Start", "a.Update", "spawned.Awake", "spawned.OnEnable", "late.OnEnable"}));
    Step();
    // The two newcomers start first, then the updates follow execution order: spawned with -10,
    // then the two with 0 in creation order.
    EXPECT_EQ(Take(), (Log{"spawned.Start", "late.Start", "spawned.Update", "a.Update", "late.Update"}));
}

TEST_F(RuntimeTest, SetActiveRunsDisableAndEnableThroughTheHierarchy) {
    Probe* parent = MakeProbe("parent");
    Probe* child = MakeProbe("child", 0, &parent->transform());
    GameObject* grandchild = platform::CreateObject("grandchild", &child->transform());
    // Switched off before its probe is added, so that probe has never woken and gets no OnDisable
    // when the parent goes off.
    grandchild->SetActive(false);
    grandchild->AddComponent<Probe>("grandchild");
    Step();
    Take();

    parent->gameObject().SetActive(false);
    EXPECT_EQ(Take(), (Log{"parent.OnDisable", "child.OnDisable"}));
    // The child's own switch is untouched; only the answer that takes its ancestors into account
    // turns false.
    EXPECT_TRUE(child->gameObject().activeSelf());
    EXPECT_FALSE(child->gameObject().activeInHierarchy());
    EXPECT_FALSE(child->isActiveAndEnabled());
    Step();
    EXPECT_TRUE(Take().empty());

    // Activating the grandchild under an inactive ancestor wakes nothing yet.
    grandchild->SetActive(true);
    EXPECT_TRUE(Take().empty());
    parent->gameObject().SetActive(true);
    // One activation at the top enables what was awake before and wakes the grandchild for the
    // first time, going from parent to child.
    EXPECT_EQ(Take(), (Log{"parent.OnEnable", "child.OnEnable", "grandchild.Awake", "grandchild.OnEnable"}));
    Step();
    EXPECT_EQ(Take(), (Log{"grandchild.Start", "parent.Update", "child.Update", "grandchild.Update"}));
}

platform::Sequence EveryFrame() {
    // Never finishes by itself, so a live count of zero means that something else ended it or kept
    // it from running.
    for (;;) co_await platform::NextFrame{};
}

TEST_F(RuntimeTest, SetParentRunsTheSameHooksAsSetActiveWhenActivationChanges) {
    struct Case {
        const char* name;
        // State of the two parents just before the move; the child's own switch stays on, so they
        // alone decide whether it is active.
        bool fromActive, toActive;
        bool childWasAwake;  // created under an active parent, or never active until now
        Log moved;           // hooks of the move itself
        Log nextFrame;
        // One only where the child was active throughout. Deactivation ends a sequence for good:
        // the child that comes back under an active parent has none left.
        std::size_t sequencesAfter;
    };
    const Case cases[] = {
        {"active child under an inactive parent", true, false, true, {"child.OnDisable"}, {}, 0},
        {"never-awoken child under an active parent",
         false,
         true,
         false,
         {"child.Awake", "child.OnEnable"},
         {"child.Start", "child.Update"},
         0},
        {"inactive child back under an active parent",
         false,
         true,
         true,
         {"child.OnEnable"},
         {"child.Update"},
         0},
        {"between two active parents", true, true, true, {}, {"child.Update"}, 1},
        {"between two inactive parents", false, false, false, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::Reset();
        GameObject* from = platform::CreateObject("from");
        GameObject* to = platform::CreateObject("to");
        // Must come before the child is created, otherwise the probe would wake at once and the
        // case would test something else.
        if (!c.childWasAwake) from->SetActive(false);
        Probe* child = MakeProbe("child", 0, &from->transform());
        child->StartSequence(EveryFrame());
        // Lets a child that is awake run its Start now, so that the frame after the move shows
        // only Update for it.
        Step();
        // Where the child was awake but leaves an inactive parent, this is what disables it and
        // ends its sequence; the hook is thrown away by the take below.
        from->SetActive(c.fromActive);
        to->SetActive(c.toActive);
        Take();
        child->transform().SetParent(&to->transform());
        EXPECT_EQ(Take(), c.moved);
        Step();
        EXPECT_EQ(Take(), c.nextFrame);
        EXPECT_EQ(Runtime::Get().liveSequenceCount(), c.sequencesAfter);
    }

    // A transform never becomes its own ancestor: the move is refused.
    Runtime::Reset();
    Probe* root = MakeProbe("root");
    Probe* leaf = MakeProbe("leaf", 0, &MakeProbe("mid", 0, &root->transform())->transform());
    // Accepting this would tie root, mid and leaf into a ring, and a walk up the parents would
    // never end. The refusal leaves the tree as it was.
    root->transform().SetParent(&leaf->transform());
    EXPECT_EQ(root->transform().parent(), nullptr);
    root->transform().SetParent(&root->transform());
    EXPECT_EQ(root->transform().parent(), nullptr);
    EXPECT_TRUE(leaf->gameObject().activeInHierarchy());
}

TEST_F(RuntimeTest, DestroyWaitsForTheFrameEndDestroyImmediateDoesNot) {
    struct Case {
        const char* name;
        void (*destroy)(GameObject*);
        // The render mark tells the two apart. With Destroy, b still gets its Update and goes
        // after rendering; with DestroyImmediate its hooks run inside a's Update, before b's turn
        // comes.
        Log expected;
    };
    const Case cases[] = {
        {"Destroy", platform::Destroy, {"a.Update", "b.Update", "render", "b.OnDisable", "b.OnDestroy"}},
        {"DestroyImmediate",
         platform::DestroyImmediate,
         {"a.Update", "b.OnDisable", "b.OnDestroy", "render"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::Reset();
        LogRender();
        Probe* a = MakeProbe("a");
        Probe* b = MakeProbe("b");
        // Holds no probe, so it leaves nothing in the log and shows only in the object count.
        platform::CreateObject("b's child", &b->transform());
        Step();
        Take();
        a->onUpdate = [&] { c.destroy(&b->gameObject()); };
        Step();
        // The callback holds a pointer to b, which is gone by now, so it must not run again in the
        // next frame.
        a->onUpdate = nullptr;
        EXPECT_EQ(Take(), c.expected);
        EXPECT_EQ(Runtime::Get().objectCount(), 1u);  // the child went with it
        Step();
        EXPECT_EQ(Take(), (Log{"a.Update", "render"}));
    }
}

TEST_F(RuntimeTest, DestroyRequestedByAnotherDestroyHookStillHappens) {
    Probe* a = MakeProbe("a");
    Probe* b = MakeProbe("b");
    // This request arrives while the frame end is already working through its destructions, and
    // must be carried out within that same frame end.
    a->onDestroy = [&] { platform::Destroy(&b->gameObject()); };
    platform::Destroy(&a->gameObject());
    Step();
    EXPECT_EQ(Runtime::Get().objectCount(), 0u);
    EXPECT_EQ(gLog.back(), "b.OnDestroy");
}

TEST_F(RuntimeTest, WhatIsAddedToAnObjectBeingDestroyedGoesWithIt) {
    struct Case {
        const char* name;
        // Hangs the behaviour of the case on one of the three probes; it takes effect only when
        // the dying tree is torn down.
        std::function<void(Probe& dying, Probe& child, Probe& other)> arm;
        Log expected;  // hooks of what the case adds
    };
    // Enough components that the list holding them must grow while it is being walked.
    auto addMany = [](GameObject& o) {
        for (int i = 0; i < 8; ++i) o.AddComponent<Probe>("added");
    };
    const Case cases[] = {
        {"components added in OnDestroy",
         [&](Probe& dying, Probe&, Probe&) { dying.onDestroy = [&] { addMany(dying.gameObject()); }; },
         {}},
        {"components added in OnDisable",
         [&](Probe& dying, Probe&, Probe&) { dying.onDisable = [&] { addMany(dying.gameObject()); }; },
         {}},
        {"components added to the parent by a child's OnDestroy",
         [&](Probe& dying, Probe& child, Probe&) { child.onDestroy = [&] { addMany(dying.gameObject()); }; },
         {}},
        {"child created in OnDestroy",
         [](Probe& dying, Probe&, Probe& other) {
             dying.onDestroy = [&] {
                 // An object created under a dying parent counts as destroyed from the start, so
                 // its probe never logs Awake.
                 GameObject* late = platform::CreateObject("late", &dying.transform());
                 late->AddComponent<Probe>("late");
                 EXPECT_TRUE(late->destroyed());
                 // Nor can it be moved into the living tree.
                 late->transform().SetParent(&other.transform());
                 EXPECT_EQ(other.transform().childCount(), 0u);
             };
         },
         {}},
        {"object moved under it in OnDestroy",
         [](Probe& dying, Probe&, Probe& other) {
             // This one was alive and awake, so it goes through the full OnDisable and OnDestroy
             // instead of vanishing silently.
             dying.onDestroy = [&] { other.transform().SetParent(&dying.transform()); };
         },
         {"other.OnDisable", "other.OnDestroy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::Reset();
        Probe* dying = MakeProbe("dying");
        Probe* child = MakeProbe("child", 0, &dying->transform());
        Probe* other = MakeProbe("other");
        Step();
        c.arm(*dying, *child, *other);
        Take();
        platform::Destroy(&dying->gameObject());
        // The first frame carries out the destruction; the second would show any hook of an added
        // component that was still waiting.
        Step(2);
        Log added;
        // Drops the entries common to all cases, leaving the hooks of what was added or moved. A
        // search by rfind from position 0 matches only at the start, so it acts as a prefix test.
        for (const std::string& hook : Take())
            if (hook.rfind("dying.", 0) != 0 && hook.rfind("child.", 0) != 0 && hook != "other.Update")
                added.push_back(hook);
        EXPECT_EQ(added, c.expected);
        // The bystander survives except where it was moved under the dying object, which is also
        // the only case that expects hooks.
        EXPECT_EQ(Runtime::Get().objectCount(), c.expected.empty() ? 1u : 0u);
    }

    // Added after the object is gone, before its memory is reclaimed.
    Runtime::Reset();
    GameObject* gone = &MakeProbe("gone")->gameObject();
    platform::DestroyImmediate(gone);
    Take();
    // The call still returns a component, one that is already marked as destroyed, so a caller can
    // use the result without a null check here.
    EXPECT_TRUE(gone->AddComponent<Probe>("late")->isDestroyed());
    Step();
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(Runtime::Get().objectCount(), 0u);
}

// ---------------------------------------------------------------- screens

TEST_F(RuntimeTest, LoadSceneKeepsPersistentObjectsAndRebuildsTheRestAtTheFrameEnd) {
    // Registering runs no builder; the name is looked up when the scene is loaded, and the order
    // of registration gives the index.
    SceneManager::Register("first", [] { MakeProbe("first"); });
    SceneManager::Register("second", [] {
        MakeProbe("second");
        gLog.push_back("built");
    });
    SceneManager::LoadScene("first");  // no frame running: at once
    EXPECT_EQ(Take(), (Log{"first.Awake", "first.OnEnable"}));
    EXPECT_EQ(SceneManager::activeSceneName(), "first");

    Probe* keeper = MakeProbe("keeper");
    GameObject* keeperChild = platform::CreateObject("keeper's child", &keeper->transform());
    // Asked for on the child, yet the whole tree has to survive: keeping the child alone would
    // tear it from its parent.
    platform::DontDestroyOnLoad(keeperChild);  // keeps its root
    Step();
    LogRender();
    // Called inside a frame, the load waits until after rendering, so the objects of the old scene
    // still finish this frame.
    keeper->onUpdate = [] { SceneManager::LoadScene("second"); };
    Take();
    Step();
    keeper->onUpdate = nullptr;
    // The old scene is torn down completely before the builder of the new one runs, and the new
    // objects wake only once it has finished. The keeper logs no hook of the change.
    EXPECT_EQ(Take(), (Log{"first.Update", "keeper.Update", "render", "first.OnDisable", "first.OnDestroy",
                           "built", "second.Awake", "second.OnEnable"}));
    EXPECT_EQ(SceneManager::activeSceneName(), "second");
    EXPECT_EQ(SceneManager::activeSceneIndex(), 1);
    // The keeper, its child and the one object of the new scene.
    EXPECT_EQ(Runtime::Get().objectCount(), 3u);
    EXPECT_EQ(&keeperChild->transform().parent()->gameObject(), &keeper->gameObject());

    Step();
    // The keeper was created earlier, so it updates before the new scene's probe at the same
    // execution order.
    EXPECT_EQ(Take(), (Log{"second.Start", "keeper.Update", "second.Update", "render"}));
}

// ---------------------------------------------------------------- time

TEST_F(RuntimeTest, DeltaIsCappedAndScaled) {
    struct Case {
        // The raw delta is limited to the range 0 to 0.1 first and scaled afterwards. A delta of
        // 0.25 at scale 0 gives 0.1 unscaled and 0 scaled; 0.05 at scale 0.5 gives 0.05 and 0.025.
        float delta, scale, unscaled, scaled;
    };
    const Case cases[] = {
        {0.05f, 1.0f, 0.05f, 0.05f},
        {0.5f, 1.0f, 0.1f, 0.1f},  // a hitch
        {0.05f, 0.5f, 0.05f, 0.025f},
        {0.25f, 0.0f, 0.1f, 0.0f},  // paused: game time stands still
        // Not a positive number: the frame takes no time, and time goes on afterwards.
        {std::nanf(""), 1.0f, 0.0f, 0.0f},
        {-0.05f, 1.0f, 0.0f, 0.0f},
        {-INFINITY, 1.0f, 0.0f, 0.0f},
        {0.0f, 1.0f, 0.0f, 0.0f},
        {INFINITY, 1.0f, 0.1f, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "delta " << c.delta << " scale " << c.scale);
        Runtime::Reset();
        Time::SetTimeScale(c.scale);
        Runtime::Get().Step(c.delta);
        // The second frame separates the values of one frame from the running totals. A NaN let
        // into a total would stay there for good, since any sum with NaN is NaN.
        Runtime::Get().Step(c.delta);
        EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), c.unscaled);
        EXPECT_FLOAT_EQ(Time::deltaTime(), c.scaled);
        EXPECT_FLOAT_EQ(static_cast<float>(Time::unscaledTime()), 2 * c.unscaled);
        EXPECT_FLOAT_EQ(static_cast<float>(Time::time()), 2 * c.scaled);
        // Frames that take no time are counted as well.
        EXPECT_EQ(Time::frameCount(), 2);
    }
}

// ---------------------------------------------------------------- transforms

// World values worked out afresh from the local ones, the way a transform with nothing kept would.
glm::mat4 FreshWorld(const Transform& t) {
    // Multiplies up translation, then the turns about y, x and z, then scale, so a point is scaled
    // first and moved last. The results are compared with ==, so regrouping these products can
    // fail the test by rounding alone.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), t.localPosition());
    const Vector3 e = t.localEulerAngles();
    // With no turn at all the rotation is left out, not multiplied in as an identity.
    if (e != Vector3(0.0f)) {
        glm::mat4 r = glm::rotate(glm::mat4(1.0f), glm::radians(e.y), Vector3(0, 1, 0));
        r = glm::rotate(r, glm::radians(e.x), Vector3(1, 0, 0));
        local = local * glm::rotate(r, glm::radians(e.z), Vector3(0, 0, 1));
    }
    local = glm::scale(local, t.localScale());
    return t.parent() ? FreshWorld(*t.parent()) * local : local;
}
Vector3 FreshPosition(const Transform& t) {
    // The local position goes through the parent's matrix with w = 1, so the parent's translation
    // counts; a root returns its local position untouched.
    return t.parent() ? Vector3(FreshWorld(*t.parent()) * glm::vec4(t.localPosition(), 1.0f))
                      : t.localPosition();
}
Vector3 FreshScale(const Transform& t) {
    // A plain product per axis up the chain; rotation between the levels does not enter.
    return t.parent() ? FreshScale(*t.parent()) * t.localScale() : t.localScale();
}

// The world values are kept between changes: whatever was asked before a change anywhere above, or a
// move to another parent, must be the fresh answer afterwards, to the bit.
TEST_F(RuntimeTest, WorldValuesFollowEveryChangeAboveAndAMoveToAnotherParent) {
    struct Change {
        const char* name;
        // Gets all four transforms, though a change mostly touches one; the others are there so
        // that the effect further down or in the other tree can be checked.
        std::function<void(Transform& top, Transform& mid, Transform& leaf, Transform& other)> apply;
    };
    const Change changes[] = {
        {"top moved",
         [](Transform& t, Transform&, Transform&, Transform&) {
             t.SetLocalPosition({4, 0, -2});
         }},
        {"top scaled",
         [](Transform& t, Transform&, Transform&, Transform&) {
             t.SetLocalScale({2, 3, 1});
         }},
        {"top placed in the world",
         [](Transform& t, Transform&, Transform&, Transform&) {
             t.SetPosition({0, 9, 0});
         }},
        {"mid turned",
         [](Transform&, Transform& m, Transform&, Transform&) {
             m.SetLocalEulerAngles({0, 90, 0});
         }},
        {"mid turned in the world",
         [](Transform&, Transform& m, Transform&, Transform&) {
             m.SetEulerAngles({0, 45, 0});
         }},
        {"mid placed in the world",
         [](Transform&, Transform& m, Transform&, Transform&) {
             m.SetPosition({1, 1, 1});
         }},
        {"leaf moved",
         [](Transform&, Transform&, Transform& l, Transform&) {
             l.SetLocalPosition({0, 0, 5});
         }},
        {"leaf scaled",
         [](Transform&, Transform&, Transform& l, Transform&) {
             l.SetLocalScale({0.5f, 1, 1});
         }},
        {"leaf under another parent",
         [](Transform&, Transform&, Transform& l, Transform& o) { l.SetParent(&o); }},
        {"mid under another parent, keeping its place",
         [](Transform&, Transform& m, Transform&, Transform& o) { m.SetParent(&o, true); }},
        {"mid out from under top",
         [](Transform&, Transform& m, Transform&, Transform&) { m.SetParent(nullptr); }},
        {"the other parent moved after the leaf came under it",
         [](Transform&, Transform&, Transform& l, Transform& o) {
             l.SetParent(&o);
             (void)l.position();
             o.SetLocalPosition({-3, 0, 0});
         }},
    };
    // What was asked before the change: each value fills its own part of what is kept.
    const std::pair<const char*, void (*)(const Transform&)> asked[] = {
        {"position", [](const Transform& t) { (void)t.position(); }},
        {"matrix", [](const Transform& t) { (void)t.localToWorld(); }},
        {"scale", [](const Transform& t) { (void)t.lossyScale(); }},
    };
    // Each pairing of a change with a question gets a tree of its own, because an earlier change
    // or question would alter which values are already kept.
    for (const Change& change : changes) {
        for (const auto& [what, ask] : asked) {
            SCOPED_TRACE(std::string(change.name) + ", " + what + " asked before");
            Restart();
            Transform& top = platform::CreateObject("top")->transform();
            Transform& mid = platform::CreateObject("mid", &top)->transform();
            Transform& leaf = platform::CreateObject("leaf", &mid)->transform();
            Transform& other = platform::CreateObject("other")->transform();
            // Turns and scales sit above the leaf so that a stale ancestor shows in it. Doubled by
            // mid, the leaf's (1, 0, 0) becomes (2, 1, 2) within top; turned by 30 degrees and
            // moved by (1, 2, 3) it lands near (3.73, 3, 3.73).
            top.SetLocalPosition({1, 2, 3});
            top.SetLocalEulerAngles({0, 30, 0});
            mid.SetLocalPosition({0, 1, 2});
            mid.SetLocalScale({2, 2, 2});
            leaf.SetLocalPosition({1, 0, 0});
            other.SetLocalPosition({10, 0, 0});
            other.SetLocalScale({1, 4, 1});
            for (const Transform* t : {&top, &mid, &leaf, &other}) ask(*t);
            change.apply(top, mid, leaf, other);
            // All four are compared, including those the change should leave alone.
            for (const Transform* t : {&top, &mid, &leaf, &other}) {
                SCOPED_TRACE(t->gameObject().name);
                EXPECT_EQ(t->position(), FreshPosition(*t));
                EXPECT_EQ(t->localToWorld(), FreshWorld(*t));
                EXPECT_EQ(t->lossyScale(), FreshScale(*t));
            }
        }
    }
}

// ---------------------------------------------------------------- camera

TEST_F(RuntimeTest, ScreenToWorldPointMapsTheScreenOntoThePlaneAtDepthAndBack) {
    // The size is shared by the whole process, so it is remembered here and put back at the end.
    const int width = platform::Screen::width(), height = platform::Screen::height();
    platform::Screen::SetSize(540, 960);
    auto* camera = platform::CreateObject("camera")->AddComponent<platform::Camera>();
    ASSERT_EQ(platform::Camera::main(), camera);
    const float depth = 10.0f;
    // Half the visible height at this depth is depth times the tangent of half the field of view,
    // and the width follows from the aspect. The product with 540 is a float before the division,
    // so 540 / 960 is never cut to zero as integers.
    const float halfH = depth * std::tan(glm::radians(camera->fieldOfView) * 0.5f), halfW = halfH * 540 / 960;
    const float pitch = glm::radians(30.0f), yaw = glm::radians(45.0f);
    // Positive pitch looks down, hence the minus on y. For 30 and 45 degrees this is about (0.612,
    // -0.5, 0.612), so from (1, 2, 3) a depth of 10 reaches about (7.12, -3, 9.12).
    const Vector3 pitchedForward(std::sin(yaw) * std::cos(pitch), -std::sin(pitch),
                                 std::cos(yaw) * std::cos(pitch));
    struct Case {
        // The screen point carries the depth in z, and its x and y count from the bottom left:
        // (270, 480) is the centre and must lie straight ahead.
        Vector3 position, euler, screen, expected;
    };
    const Case cases[] = {
        {{1, 2, 3}, {0, 0, 0}, {270, 480, depth}, {1, 2, 3 + depth}},
        {{1, 2, 3}, {30, 45, 0}, {270, 480, depth}, Vector3(1, 2, 3) + pitchedForward * depth},
        {{0, 0, 0}, {0, 0, 0}, {540, 960, depth}, {halfW, halfH, depth}},  // top right: +x, +y
        {{0, 0, 0}, {0, 0, 0}, {0, 0, depth}, {-halfW, -halfH, depth}},
    };
    for (const Case& c : cases) {
        camera->transform().SetPosition(c.position);
        camera->transform().SetEulerAngles(c.euler);
        Vector3 p = camera->ScreenToWorldPoint(c.screen);
        EXPECT_NEAR(glm::distance(p, c.expected), 0.0f, 1e-4f)
            << "euler " << c.euler.x << "," << c.euler.y << " screen " << c.screen.x << "," << c.screen.y
            << " got " << p.x << "," << p.y << "," << p.z;
        // And back onto the screen.
        Vector3 back = camera->WorldToScreenPoint(c.expected);
        EXPECT_NEAR(glm::distance(back, c.screen), 0.0f, 1e-3f)
            << "euler " << c.euler.x << "," << c.euler.y << " back " << back.x << "," << back.y << ","
            << back.z;
    }
    platform::Screen::SetSize(width, height);
}

// ---------------------------------------------------------------- events

TEST(EventTest, RaisesInSubscriptionOrderWithTheArguments) {
    platform::Event<int, const std::string&> ev;
    Log calls;
    // Only the addresses matter: each serves as the key under which a handler is subscribed.
    int first = 0, second = 0;
    ev.Subscribe(&first,
                 [&](int n, const std::string& s) { calls.push_back("first " + s + std::to_string(n)); });
    ev.Subscribe(&second,
                 [&](int n, const std::string& s) { calls.push_back("second " + s + std::to_string(n)); });
    ev.Raise(7, "x");
    EXPECT_EQ(calls, (Log{"first x7", "second x7"}));
}

TEST(EventTest, UnsubscribeDuringARaiseSkipsTheRemovedHandlers) {
    platform::Event<> ev;
    Log calls;
    int a = 0, b = 0, c = 0;
    ev.Subscribe(&a, [&] {
        calls.push_back("a");
        // Removing the running handler must not make its neighbour be skipped. If the list closed
        // up at once, b would slide into the first place while the walk went on to the second.
        ev.Unsubscribe(&a);  // itself
        ev.Unsubscribe(&c);  // one not reached yet
    });
    ev.Subscribe(&b, [&] { calls.push_back("b"); });
    ev.Subscribe(&c, [&] { calls.push_back("c"); });
    ev.Raise();
    EXPECT_EQ(calls, (Log{"a", "b"}));
    EXPECT_EQ(ev.SubscriberCount(), 1u);
    ev.Raise();
    EXPECT_EQ(calls, (Log{"a", "b", "b"}));
}

TEST(EventTest, SubscribeDuringARaiseWaitsForTheNextRaise) {
    struct State {
        platform::Event<> ev;
        Log calls;
        int added = 0;
    } state;
    // One small capture: the handler lives inside the event's storage while it runs, which grows here.
    state.ev.Subscribe(&state, [s = &state] {
        // Runs only in the first raise, since the counter then stays at 8; all eight handlers
        // share one key.
        for (; s->added < 8; ++s->added) s->ev.Subscribe(&s->added, [s] { s->calls.push_back("added"); });
        // Reads the capture after the growth, so the running handler must still be intact at this
        // point.
        s->calls.push_back("first");
    });
    state.ev.Raise();
    EXPECT_EQ(state.calls, (Log{"first"}));
    state.calls.clear();
    state.ev.Raise();
    // The first handler once and the eight added ones; nothing new was subscribed this time.
    EXPECT_EQ(state.calls.size(), 9u);
    EXPECT_EQ(state.calls.front(), "first");
    EXPECT_EQ(state.ev.SubscriberCount(), 9u);
}

TEST(EventTest, UnsubscribeEndsEveryHandlerOfItsKey) {
    platform::Event<> ev;
    Log calls;
    int key = 0, other = 0;
    // Two handlers share this key with another between them, so removal has to search the whole
    // list and not stop at the first match.
    ev.Subscribe(&key, [&] { calls.push_back("sound"); });
    ev.Subscribe(&other, [&] { calls.push_back("other"); });
    ev.Subscribe(&key, [&] { calls.push_back("action"); });
    ev.Unsubscribe(&key);
    ev.Raise();
    EXPECT_EQ(calls, (Log{"other"}));
}

TEST(EventTest, ATokenSubscribesUntilItIsDestroyedResetOrMovedOver) {
    platform::Event<int> ev;
    Log calls;
    auto handler = [&](const char* name) {
        // Captures the bare pointer, which holds because the names passed in are string literals.
        return [&calls, name](int n) { calls.push_back(name + std::to_string(n)); };
    };
    {
        // Subscribed without a key: the returned token owns the subscription, and letting go of
        // the token ends it.
        platform::Subscription a = ev.Subscribe(handler("a"));
        platform::Subscription b = ev.Subscribe(handler("b"));
        EXPECT_TRUE(a.active());
        ev.Raise(1);
        // Moving hands the subscription over; the one overwritten ends.
        platform::Subscription moved = std::move(a);
        EXPECT_FALSE(a.active());
        // Assigning over b ends its old handler, so the second raise reaches a, now held by the
        // moved token, and c, but no longer b.
        b = ev.Subscribe(handler("c"));
        ev.Raise(2);
        moved.Reset();
        ev.Raise(3);
    }
    // Leaving the block destroyed the remaining tokens, so this raise reaches nobody.
    ev.Raise(4);
    EXPECT_EQ(calls, (Log{"a1", "b1", "a2", "c2", "c3"}));
    EXPECT_EQ(ev.SubscriberCount(), 0u);
}

TEST(EventTest, ATokenResetDuringARaiseSkipsItsHandler) {
    platform::Event<> ev;
    Log calls;
    // Declared ahead of the first token because that handler refers to it, but filled afterwards,
    // so its own handler comes second in the raise.
    platform::Subscription later;
    platform::Subscription first = ev.Subscribe([&] {
        calls.push_back("first");
        later.Reset();
    });
    later = ev.Subscribe([&] { calls.push_back("later"); });
    ev.Raise();
    // The handler resets the same token again; by now it holds nothing, and the call changes
    // nothing.
    ev.Raise();
    EXPECT_EQ(calls, (Log{"first", "first"}));
}

TEST(EventTest, ATokenOutlivingItsEventOrClearedEndsQuietly) {
    // Declared outside the block so that the event is destroyed while the token still exists.
    platform::Subscription outlived;
    {
        platform::Event<> ev;
        outlived = ev.Subscribe([] {});
    }
    EXPECT_FALSE(outlived.active());
    outlived.Reset();  // the event is gone: nothing to touch (the sanitizer build checks it)

    platform::Event<> ev;
    int calls = 0;
    platform::Subscription cleared = ev.Subscribe([&] { ++calls; });
    ev.Clear();
    ev.Raise();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(cleared.active());
    platform::Subscription fresh = ev.Subscribe([&] { ++calls; });
    // The old token must recognise that its subscription ended with the clear, even if the new
    // handler took over its place in the event.
    cleared.Reset();  // must not end the new one
    ev.Raise();
    EXPECT_EQ(calls, 1);
}

TEST(EventTest, ClassEventStartsWithOneHandlerThatDoesNothing) {
    platform::ClassEvent<int> ev;
    // The built-in handler is included in the count, so one real subscriber makes two.
    EXPECT_EQ(ev.SubscriberCount(), 1u);
    ev.Raise(1);
    int seen = 0;
    // The variable is both the key of the subscription and the place where the handler stores its
    // result.
    ev.Subscribe(&seen, [&](int n) { seen = n; });
    ev.Raise(4);
    EXPECT_EQ(seen, 4);
    EXPECT_EQ(ev.SubscriberCount(), 2u);
}

// ---------------------------------------------------------------- random

class RandomTest : public ::testing::Test {
  protected:
    // Scripted values belong to the whole process: leftovers from one test would feed the draws of
    // the next, so they are cleared on both sides.
    void SetUp() override { platform::Random::ClearScripted(); }
    void TearDown() override { platform::Random::ClearScripted(); }
};

std::vector<float> MixedDraws() {
    std::vector<float> out;
    for (int i = 0; i < 40; ++i) {
        // Mixes the three kinds of draw so that the comparison also covers how they share one
        // stream. The integers stay below 1000 and convert to float exactly.
        out.push_back(platform::Random::value());
        out.push_back(platform::Random::Range(-5.0f, 5.0f));
        out.push_back(static_cast<float>(platform::Random::Range(0, 1000)));
    }
    return out;
}

TEST_F(RandomTest, SeedRepeatsTheSequence) {
    platform::Random::Seed(1234);
    EXPECT_EQ(platform::Random::CurrentSeed(), 1234u);
    const std::vector<float> first = MixedDraws();
    platform::Random::Seed(1234);
    EXPECT_EQ(MixedDraws(), first);
    platform::Random::Seed(1235);
    // A single differing value among the 120 is enough.
    EXPECT_NE(MixedDraws(), first);
}

TEST_F(RandomTest, DrawsStayInTheirRanges) {
    platform::Random::Seed(99);
    bool seen[5] = {};
    for (int i = 0; i < 20000; ++i) {
        float v = platform::Random::value();
        ASSERT_GE(v, 0.0f);
        // Float draws may reach both ends, while the integer range below leaves its high end out.
        ASSERT_LE(v, 1.0f);
        float f = platform::Random::Range(2.0f, 3.0f);
        ASSERT_GE(f, 2.0f);
        ASSERT_LE(f, 3.0f);
        int k = platform::Random::Range(-2, 3);  // 3 excluded
        ASSERT_GE(k, -2);
        ASSERT_LE(k, 2);
        // Shifts -2 to 2 onto 0 to 4. The check after the loop then shows that each value does
        // occur, both ends included.
        seen[k + 2] = true;
    }
    for (bool s : seen) EXPECT_TRUE(s);
}

TEST_F(RandomTest, IntRangeWithNoRoomReturnsTheLowEnd) {
    const std::pair<int, int> cases[] = {{5, 5}, {5, 2}, {-1, -4}};
    // When the high end is equal to or below the low one, the low one comes back: (5, 2) gives 5,
    // not something between 2 and 5.
    for (auto [a, b] : cases) EXPECT_EQ(platform::Random::Range(a, b), a) << a << ", " << b;
}

TEST_F(RandomTest, ScriptedValuesComeOutInOrderAndMapOntoRanges) {
    platform::Random::Seed(7);
    // Notes the first draw after this seed; seeding again rewinds the engine, so the last check
    // can tell whether scripted draws used any of it up.
    const float afterSeed = platform::Random::value();
    platform::Random::Seed(7);
    platform::Random::SetScripted({0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.5f});
    EXPECT_EQ(platform::Random::value(), 0.0f);
    EXPECT_EQ(platform::Random::value(), 1.0f);
    // A scripted value is the fraction of the way through the range: 0 gives 2, and 1 gives 2 + 1
    // * 2 = 4.
    EXPECT_EQ(platform::Random::Range(2.0f, 4.0f), 2.0f);
    EXPECT_EQ(platform::Random::Range(2.0f, 4.0f), 4.0f);
    EXPECT_EQ(platform::Random::Range(-3, 3), -3);
    // Six steps up from -3 would be 3, which is excluded, so the result stops at 2.
    EXPECT_EQ(platform::Random::Range(-3, 3), 2);  // a draw of 1 still leaves the high end out
    EXPECT_EQ(platform::Random::ScriptedLeft(), 1u);
    // Halfway through ten values: 0.5 * 10 = 5. This takes the last of the seven scripted draws.
    EXPECT_EQ(platform::Random::Range(0, 10), 5);
    EXPECT_EQ(platform::Random::ScriptedLeft(), 0u);
    // Used up: the seeded engine carries on where it was.
    EXPECT_EQ(platform::Random::value(), afterSeed);
}

}  // namespace
