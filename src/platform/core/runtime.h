#pragma once
// The frame loop and everything it owns: objects, the order of hooks, sequences, screens, time.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/sequence.h"

namespace platform {

// A template builds a fresh object tree and returns its root.
using Template = std::function<GameObject*()>;
// A screen's layout: builds every object of the screen.
using ScreenBuilder = std::function<void()>;

class Time {
  public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static double time();          // game time since start, frozen while timeScale is 0
    static double unscaledTime();  // real time since start
    static float timeScale();
    static void SetTimeScale(float s);
    static int64_t frameCount();
};

class Application {
  public:
    static void SetTargetFrameRate(int fps);
    static int targetFrameRate();
    static void Quit();
    static bool quitRequested();
    // Something of the system's covers the app (a full-screen advertisement): as on a phone, where the
    // game is paused behind it, game time stands still; real time goes on.
    static void SetCovered(bool covered);
    static bool covered();
};

class Screen {
  public:
    static int width();
    static int height();
    static void SetSize(int w, int h);
};

class SceneManager {
  public:
    // Screens are registered once per run, in list order.
    static void Register(const std::string& name, ScreenBuilder builder);
    // Loads happen at the end of the current frame (or at once when no frame is running).
    static void LoadScene(const std::string& name);
    static void LoadScene(int index);
    static std::string activeSceneName();
    static int activeSceneIndex();
    static int IndexOf(const std::string& name);  // -1 when unknown
};

// Creating and destroying objects.
GameObject* CreateObject(const std::string& name, Transform* parent = nullptr);
GameObject* Instantiate(const Template& t, const Vector3& position,
                        const Vector3& eulerAngles = Vector3(0.0f));
void Destroy(GameObject* o);           // at the end of the frame
void DestroyImmediate(GameObject* o);  // hooks run now; memory is reclaimed at the end of the frame
void DontDestroyOnLoad(GameObject* o);

// A service kept for the whole run: the first of its kind becomes `instance` and survives screen loads; a
// copy that a later screen builds is destroyed at once. For its Awake; true for the one kept.
template <typename T>
bool KeepFirstForTheRun(T*& instance, T* self) {
    if (instance && instance != self) {
        DestroyImmediate(&self->gameObject());
        return false;
    }
    instance = self;
    DontDestroyOnLoad(&self->gameObject());
    return true;
}
// For its OnDestroy: the kept one lets go of `instance`.
template <typename T>
void ReleaseIfKept(T*& instance, T* self) {
    if (instance == self) instance = nullptr;
}

// A template object of a screen: an inactive original that can be measured, and the factory that builds
// fresh copies of it.
class Prefab {
  public:
    Prefab() = default;
    // Builds the original at once, inactive, as an object of the current screen.
    explicit Prefab(Template make);
    GameObject* original() const { return original_; }
    explicit operator bool() const { return static_cast<bool>(make_); }
    GameObject* Instantiate(const Vector3& position, const Vector3& eulerAngles = Vector3(0.0f)) const;

  private:
    Template make_;
    GameObject* original_ = nullptr;
};

// Its frame (Step), Reset and screen loads are written in platform/lifecycle/, above the services they
// call (physics, preferences, the trace): the core includes none of them.
class Runtime {
  public:
    // Hooks a backend plugs in.
    struct Backend {
        std::function<void()> pollInput;  // step 2: feed this frame's input events
        std::function<void()> render;     // step 7
    };

    static Runtime& Get();
    // Back to a blank runtime (tests, and between runs): destroys everything, forgets screens.
    static void Reset();

    void SetBackend(Backend b) { backend_ = std::move(b); }
    // One whole frame; `unscaledDelta` is capped at 0.1 s.
    void Step(float unscaledDelta);
    bool inFrame() const { return inFrame_; }
    bool constructing() const { return constructionDepth_ > 0; }

    std::size_t objectCount() const;
    std::size_t liveSequenceCount() const;
    // Every live object, in creation order (inactive included).
    template <typename F>
    void ForEachObject(F&& f) const {
        for (auto& o : objects_)
            if (!o->destroyed_) f(*o);
    }

    // --- internal to the runtime ---
    GameObject* NewObject(const std::string& name, Transform* parent);
    void OnComponentAttached(Component* c);
    void OnActiveChanged(GameObject& o, bool wasActive);
    void OnEnabledChanged(Component& c);
    SequenceHandle StartSequence(Component& host, Sequence s);
    void StopSequence(SequenceHandle h);
    void StopSequencesOf(const GameObject* o, const Component* only = nullptr);
    void DestroyNow(GameObject* o);
    void DestroyLater(GameObject* o);
    void BeginConstruction() { ++constructionDepth_; }
    void EndConstruction();
    void RequestLoad(int index) { pendingLoad_ = index; }
    void MarkPersistent(GameObject* o) { o->persistent_ = true; }
    void LoadNow(int index);
    void DoPendingLoad();

    struct ScreenEntry {
        std::string name;
        ScreenBuilder builder;
    };
    std::vector<ScreenEntry> screens;
    int activeScreen = -1;
    // Screens built so far: a frame that loads one (and the new screen's first frame) may allocate.
    int64_t screensLoaded = 0;

    // Time state.
    float deltaTime = 0, unscaledDeltaTime = 0, timeScale = 1;
    double time = 0, unscaledTime = 0;
    int64_t frameCount = 0;
    int targetFrameRate = -1;
    bool quitRequested = false;
    bool covered = false;
    int screenWidth = 540, screenHeight = 960;

  private:
    Runtime();
    struct SeqEntry {
        uint64_t id;
        Sequence::Handle handle;
        GameObject* host;
        const Component* hostComponent;
        bool cancelled;
        bool running;
    };
    void RunAwakeAndEnable(GameObject& o);
    void SetHierarchyActive(GameObject& o, bool active);
    void RunPendingStarts();
    void RunUpdates();
    void ResumeSequences(bool endOfFrame);
    void Resume(std::size_t index);
    void CompactSequences();
    void MergeNewComponents();
    void ReclaimDestroyed();

    Backend backend_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> ordered_;        // by (execution order, creation); null = destroyed
    std::vector<Component*> updating_;       // those of ordered_ with an Update of their own, same order
    std::vector<Component*> newComponents_;  // merged into ordered_ at the start of the next frame
    std::vector<GameObject*> constructed_;   // objects built under construction, hooks pending
    std::vector<SeqEntry> sequences_;
    std::vector<GameObject*> destroyQueue_;
    uint64_t nextComponentId_ = 1;
    uint64_t nextSequenceId_ = 1;
    int constructionDepth_ = 0;
    int pendingLoad_ = -1;
    bool inFrame_ = false;
    bool needsReclaim_ = false;
    bool startsPending_ = true;  // something may have a Start due: see RunPendingStarts
    std::size_t runningSequence_ = SIZE_MAX;
    bool sequencesDirty_ = false;
};

}  // namespace platform
