#include "platform/core/runtime.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <new>

#include "platform/core/frame_services.h"
#include "platform/device/trace.h"
#include "platform/physics/physics.h"
#include "platform/prefs/prefs.h"

namespace platform {

// ---------------------------------------------------------------- sequence frames

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TUMBLERON_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TUMBLERON_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define TUMBLERON_POISON(p, n) ((void)(p), (void)(n))
#define TUMBLERON_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {
constexpr std::size_t kFrameGranule = 64;
constexpr std::size_t kFrameClasses = 64;  // frames up to 4 KiB are recycled
struct FreeNode {
    FreeNode* next;
};
FreeNode* gFreeFrames[kFrameClasses] = {};
// Per size class: frames in use now, the most ever in use at once, and frames on the free list.
std::size_t gLiveFrames[kFrameClasses] = {}, gPeakFrames[kFrameClasses] = {}, gFreeCount[kFrameClasses] = {};
// What each screen load stocks beyond the peak, and how many small frames a class never used yet gets
// (the first coin, sound or burst of a run must not be the frame that allocates).
constexpr std::size_t kFrameSlack = 32, kUnusedStock = 32, kUnusedStockClasses = 16;

void StockSequenceFrames() {
    for (std::size_t cls = 1; cls < kFrameClasses; ++cls) {
        std::size_t want = gPeakFrames[cls] > 0         ? gPeakFrames[cls] + kFrameSlack
                           : cls <= kUnusedStockClasses ? kUnusedStock
                                                        : 0;
        while (gLiveFrames[cls] + gFreeCount[cls] < want) {
            auto* n = static_cast<FreeNode*>(::operator new(cls* kFrameGranule));
            n->next = gFreeFrames[cls];
            gFreeFrames[cls] = n;
            ++gFreeCount[cls];
            TUMBLERON_POISON(reinterpret_cast<char*>(n) + sizeof(FreeNode),
                             cls * kFrameGranule - sizeof(FreeNode));
        }
    }
}
}  // namespace

void* AllocateSequenceFrame(std::size_t size) {
    std::size_t cls = (size + kFrameGranule - 1) / kFrameGranule;
    if (cls < kFrameClasses) {
        gPeakFrames[cls] = std::max(gPeakFrames[cls], ++gLiveFrames[cls]);
        if (FreeNode* n = gFreeFrames[cls]) {
            TUMBLERON_UNPOISON(n, cls * kFrameGranule);
            gFreeFrames[cls] = n->next;
            --gFreeCount[cls];
            return n;
        }
    }
    return ::operator new(cls < kFrameClasses ? cls * kFrameGranule : size);
}

void FreeSequenceFrame(void* p, std::size_t size) {
    std::size_t cls = (size + kFrameGranule - 1) / kFrameGranule;
    if (cls < kFrameClasses) {
        auto* n = static_cast<FreeNode*>(p);
        n->next = gFreeFrames[cls];
        gFreeFrames[cls] = n;
        --gLiveFrames[cls];
        ++gFreeCount[cls];
        // A frame on the free list is off limits: the sanitizer build reports any use of it.
        TUMBLERON_POISON(static_cast<char*>(p) + sizeof(FreeNode), cls * kFrameGranule - sizeof(FreeNode));
        return;
    }
    ::operator delete(p);
}

void detail::BeginWait(Sequence::promise_type& p, WaitKind kind, double seconds) {
    Runtime& rt = Runtime::Get();
    p.wait = kind;
    p.waitFrame = rt.frameCount;
    if (kind == WaitKind::GameSeconds) p.due = rt.time + seconds;
    if (kind == WaitKind::RealSeconds) p.due = rt.unscaledTime + seconds;
}

// ---------------------------------------------------------------- transform

namespace {
glm::mat4 Rotation(const Vector3& eulerDegrees) {
    // Applied about z, then x, then y. Most of the track never turns: skip the trigonometry.
    glm::mat4 m(1.0f);
    if (eulerDegrees == Vector3(0.0f)) return m;
    m = glm::rotate(m, glm::radians(eulerDegrees.y), Vector3(0, 1, 0));
    m = glm::rotate(m, glm::radians(eulerDegrees.x), Vector3(1, 0, 0));
    m = glm::rotate(m, glm::radians(eulerDegrees.z), Vector3(0, 0, 1));
    return m;
}
}  // namespace

glm::mat4 Transform::localToWorld() const {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_);
    if (localEuler_ != Vector3(0.0f)) local = local * Rotation(localEuler_);
    local = glm::scale(local, localScale_);
    return parent_ ? parent_->localToWorld() * local : local;
}

Vector3 Transform::position() const {
    if (!parent_) return localPosition_;
    return Vector3(parent_->localToWorld() * glm::vec4(localPosition_, 1.0f));
}

void Transform::SetPosition(const Vector3& p) {
    if (!parent_) {
        localPosition_ = p;
        return;
    }
    localPosition_ = Vector3(glm::inverse(parent_->localToWorld()) * glm::vec4(p, 1.0f));
}

Vector3 Transform::eulerAngles() const {
    return parent_ ? parent_->eulerAngles() + localEuler_ : localEuler_;
}

void Transform::SetEulerAngles(const Vector3& e) {
    localEuler_ = parent_ ? e - parent_->eulerAngles() : e;
}

Vector3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    GameObject& o = owner_;
    // A destroyed object stays out of the tree: its memory goes at the end of the frame. (Its own destroy
    // path still takes it off its parent.)
    if (o.destroyed_ && !o.destroying_) return;
    // A transform under itself would make every walk up the tree endless.
    for (const Transform* t = parent; t; t = t->parent_)
        if (t == this) return;
    const bool wasActive = o.activeInHierarchy();
    Vector3 world = position();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorld) SetPosition(world);
    if (o.destroyed_ || o.destroying_) return;
    if (parent_) {
        const GameObject& p = parent_->gameObject();
        // Under an object on its way out it goes too; one still in its destroy path takes it along.
        if (p.destroyed_ && !p.destroying_) Runtime::Get().DestroyNow(&o);
        if (p.destroyed_ || p.destroying_) return;
    }
    // Entering or leaving an inactive branch is the same as switching the object itself.
    Runtime::Get().OnActiveChanged(o, wasActive);
}

// ---------------------------------------------------------------- components and objects

Transform& Component::transform() const {
    return owner_->transform();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_->activeInHierarchy();
}

void Component::SetEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    Runtime::Get().OnEnabledChanged(*this);
}

SequenceHandle Component::StartSequence(Sequence s) {
    return Runtime::Get().StartSequence(*this, std::move(s));
}
void Component::StopSequence(SequenceHandle h) {
    Runtime::Get().StopSequence(h);
}
void Component::StopAllSequences() {
    Runtime::Get().StopSequencesOf(owner_, this);
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (!t->gameObject().activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || destroyed_) return;
    bool was = activeInHierarchy();
    activeSelf_ = active;
    Runtime::Get().OnActiveChanged(*this, was);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->owner_ = this;
    components_.push_back(std::move(c));
    // Added to an object on its way out: it goes with the object and never runs a hook.
    if (destroyed_ || destroying_) {
        raw->destroyed_ = true;
        return;
    }
    Runtime::Get().OnComponentAttached(raw);
}

// ---------------------------------------------------------------- runtime

namespace {
Runtime* gRuntime = nullptr;
}

Runtime::Runtime() {
    objects_.reserve(1024);
    ordered_.reserve(4096);
    sequences_.reserve(512);
    destroyQueue_.reserve(64);
}

Runtime& Runtime::Get() {
    if (!gRuntime) gRuntime = new Runtime();
    return *gRuntime;
}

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

std::size_t Runtime::objectCount() const {
    std::size_t n = 0;
    for (auto& o : objects_) n += o->destroyed_ ? 0 : 1;
    return n;
}

std::size_t Runtime::liveSequenceCount() const {
    std::size_t n = 0;
    for (auto& s : sequences_) n += s.handle && !s.cancelled ? 1 : 0;
    return n;
}

GameObject* Runtime::NewObject(const std::string& name, Transform* parent) {
    objects_.push_back(std::unique_ptr<GameObject>(new GameObject(name)));
    GameObject* o = objects_.back().get();
    if (parent) {
        GameObject& p = parent->gameObject();
        if (p.destroyed_ || p.destroying_) {
            // A child of an object on its way out is born gone: it never joins the tree or runs a hook.
            o->destroyed_ = true;
            needsReclaim_ = true;
            return o;
        }
        // Linked directly: a new object has no components to wake or put to sleep yet.
        o->transform_.parent_ = parent;
        parent->children_.push_back(&o->transform_);
    }
    if (constructionDepth_ > 0) {
        o->constructing_ = true;
        constructed_.push_back(o);
    }
    return o;
}

void Runtime::OnComponentAttached(Component* c) {
    c->creationId_ = nextComponentId_++;
    newComponents_.push_back(c);
    GameObject& o = c->gameObject();
    if (!o.constructing_ && o.activeInHierarchy()) {
        c->awoken_ = true;
        c->Awake();
        if (c->enabled_ && !c->enabledCalled_ && !c->destroyed_ && o.activeInHierarchy()) {
            c->enabledCalled_ = true;
            c->OnEnable();
        }
    }
}

void Runtime::EndConstruction() {
    if (--constructionDepth_ > 0) return;
    std::vector<GameObject*> built;
    built.swap(constructed_);
    for (GameObject* o : built) o->constructing_ = false;
    for (GameObject* o : built) {
        if (o->destroyed_ || !o->activeInHierarchy()) continue;
        RunAwakeAndEnable(*o);
    }
}

void Runtime::RunAwakeAndEnable(GameObject& o) {
    o.awakeDone_ = true;
    // Index loop: a hook may add components to its own object.
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component* c = o.components_[i].get();
        if (c->destroyed_) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            c->Awake();
        }
        if (o.destroyed_ || !o.activeInHierarchy()) return;
        if (c->enabled_ && !c->enabledCalled_) {
            c->enabledCalled_ = true;
            c->OnEnable();
        }
        if (o.destroyed_ || !o.activeInHierarchy()) return;
    }
}

void Runtime::SetHierarchyActive(GameObject& o, bool active) {
    if (o.destroyed_ || o.constructing_) return;
    if (active) {
        RunAwakeAndEnable(o);
    } else {
        for (std::size_t i = 0; i < o.components_.size(); ++i) {
            Component* c = o.components_[i].get();
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                c->OnDisable();
            }
        }
        StopSequencesOf(&o);
    }
    for (std::size_t i = 0; i < o.transform_.children().size(); ++i) {
        GameObject& child = o.transform_.children()[i]->gameObject();
        if (child.activeSelf_ && child.activeInHierarchy() == active) SetHierarchyActive(child, active);
    }
}

void Runtime::OnActiveChanged(GameObject& o, bool wasActive) {
    bool now = o.activeInHierarchy();
    if (now == wasActive || o.constructing_) return;
    SetHierarchyActive(o, now);
}

void Runtime::OnEnabledChanged(Component& c) {
    GameObject& o = c.gameObject();
    if (o.constructing_ || c.destroyed_ || !o.activeInHierarchy()) return;
    if (c.enabled_ && !c.enabledCalled_) {
        if (!c.awoken_) {
            c.awoken_ = true;
            c.Awake();
        }
        c.enabledCalled_ = true;
        c.OnEnable();
    } else if (!c.enabled_ && c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.OnDisable();
    }
}

// ---------------------------------------------------------------- sequences

SequenceHandle Runtime::StartSequence(Component& host, Sequence s) {
    Sequence::Handle h = s.Release();
    if (!h) return {};
    GameObject& o = host.gameObject();
    if (o.destroyed_ || !o.activeInHierarchy()) {
        // Like starting a routine on an inactive object: nothing runs.
        h.destroy();
        return {};
    }
    uint64_t id = nextSequenceId_++;
    sequences_.push_back(SeqEntry{id, h, &o, &host, false, false});
    Resume(sequences_.size() - 1);
    return {id};
}

void Runtime::Resume(std::size_t index) {
    std::size_t previous = runningSequence_;
    runningSequence_ = index;
    sequences_[index].running = true;
    Sequence::Handle h = sequences_[index].handle;
    h.promise().wait = WaitKind::None;
    h.resume();
    SeqEntry& e = sequences_[index];  // the vector may have grown meanwhile
    e.running = false;
    runningSequence_ = previous;
    if (e.cancelled || h.done()) {
        h.destroy();
        e.handle = {};
        sequencesDirty_ = true;
    }
}

void Runtime::StopSequence(SequenceHandle handle) {
    if (!handle) return;
    for (auto& e : sequences_) {
        if (e.id != handle.id || !e.handle) continue;
        if (e.running) {
            e.cancelled = true;  // destroyed once it has suspended
        } else {
            e.handle.destroy();
            e.handle = {};
            sequencesDirty_ = true;
        }
        return;
    }
}

void Runtime::StopSequencesOf(const GameObject* o, const Component* only) {
    for (auto& e : sequences_) {
        if (!e.handle || e.host != o || (only && e.hostComponent != only)) continue;
        if (e.running) {
            e.cancelled = true;
        } else {
            e.handle.destroy();
            e.handle = {};
            sequencesDirty_ = true;
        }
    }
}

void Runtime::ResumeSequences(bool endOfFrame) {
    const std::size_t n = sequences_.size();
    for (std::size_t i = 0; i < n; ++i) {
        SeqEntry& e = sequences_[i];
        if (!e.handle || e.running || e.cancelled) continue;
        const auto& p = e.handle.promise();
        bool ready = false;
        if (endOfFrame) {
            ready = p.wait == WaitKind::EndOfFrame;
        } else if (p.waitFrame < frameCount) {
            switch (p.wait) {
                case WaitKind::NextFrame:
                    ready = true;
                    break;
                case WaitKind::GameSeconds:
                    ready = time >= p.due;
                    break;
                case WaitKind::RealSeconds:
                    ready = unscaledTime >= p.due;
                    break;
                default:
                    break;
            }
        }
        if (ready) Resume(i);
    }
    CompactSequences();
}

void Runtime::CompactSequences() {
    if (!sequencesDirty_ || runningSequence_ != SIZE_MAX) return;
    std::erase_if(sequences_, [](const SeqEntry& e) { return !e.handle; });
    sequencesDirty_ = false;
}

// ---------------------------------------------------------------- destroying

void Runtime::DestroyNow(GameObject* o) {
    if (!o || o->destroyed_ || o->destroying_) return;
    o->destroying_ = true;
    // Children first, so a parent's OnDestroy still sees a consistent tree above it.
    while (!o->transform_.children().empty()) {
        Transform* child = o->transform_.children().back();
        DestroyNow(&child->gameObject());
    }
    // By index: a hook may add components, which are marked destroyed as they come.
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
        Component* c = o->components_[i].get();
        if (c->enabledCalled_) {
            c->enabledCalled_ = false;
            c->OnDisable();
        }
    }
    StopSequencesOf(o);
    // Marked first, so a sequence started from OnDestroy is refused rather than outliving its host.
    o->destroyed_ = true;
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
        Component* c = o->components_[i].get();
        if (c->awoken_ && !c->destroyed_) c->OnDestroy();
        c->destroyed_ = true;
    }
    // Whatever a hook moved under it goes with it.
    while (!o->transform_.children().empty()) {
        Transform* child = o->transform_.children().back();
        DestroyNow(&child->gameObject());
    }
    o->transform_.SetParent(nullptr);
    o->destroying_ = false;
    needsReclaim_ = true;
}

void Runtime::DestroyLater(GameObject* o) {
    if (o && !o->destroyed_ &&
        std::find(destroyQueue_.begin(), destroyQueue_.end(), o) == destroyQueue_.end())
        destroyQueue_.push_back(o);
}

void Runtime::ReclaimDestroyed() {
    if (!needsReclaim_ || runningSequence_ != SIZE_MAX) return;
    std::erase_if(ordered_, [](Component* c) { return c->destroyed_; });
    std::erase_if(newComponents_, [](Component* c) { return c->destroyed_; });
    std::erase_if(destroyQueue_, [](GameObject* o) { return o->destroyed_; });
    Physics::ForgetDestroyed();
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; });
    needsReclaim_ = false;
}

// ---------------------------------------------------------------- screens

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

// ---------------------------------------------------------------- the frame

void Runtime::MergeNewComponents() {
    if (newComponents_.empty()) return;
    for (Component* c : newComponents_)
        if (!c->destroyed_) ordered_.push_back(c);
    newComponents_.clear();
    std::sort(ordered_.begin(), ordered_.end(), [](const Component* a, const Component* b) {
        int oa = a->ExecutionOrder(), ob = b->ExecutionOrder();
        return oa != ob ? oa < ob : a->creationId_ < b->creationId_;
    });
}

void Runtime::RunPendingStarts() {
    for (std::size_t i = 0; i < ordered_.size(); ++i) {
        Component* c = ordered_[i];
        if (c->started_ || c->destroyed_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        c->Start();
    }
}

void Runtime::RunUpdates() {
    for (std::size_t i = 0; i < ordered_.size(); ++i) {
        Component* c = ordered_[i];
        if (!c->started_ || c->destroyed_ || !c->isActiveAndEnabled()) continue;
        c->Update();
    }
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

// ---------------------------------------------------------------- free functions

GameObject* CreateObject(const std::string& name, Transform* parent) {
    return Runtime::Get().NewObject(name, parent);
}

GameObject* Instantiate(const Template& t, const Vector3& position, const Vector3& eulerAngles) {
    Runtime& rt = Runtime::Get();
    rt.BeginConstruction();
    GameObject* root = t();
    if (root) {
        root->transform().SetPosition(position);
        root->transform().SetEulerAngles(eulerAngles);
    }
    rt.EndConstruction();
    return root;
}

Prefab::Prefab(Template make) : make_(std::move(make)) {
    Runtime& rt = Runtime::Get();
    rt.BeginConstruction();
    original_ = make_();
    if (original_) {
        original_->name += " (template)";
        original_->SetActive(false);
    }
    rt.EndConstruction();
}

GameObject* Prefab::Instantiate(const Vector3& position, const Vector3& eulerAngles) const {
    return platform::Instantiate(make_, position, eulerAngles);
}

void Destroy(GameObject* o) {
    Runtime::Get().DestroyLater(o);
}
void DestroyImmediate(GameObject* o) {
    Runtime::Get().DestroyNow(o);
}

void DontDestroyOnLoad(GameObject* o) {
    if (!o) return;
    while (o->transform().parent()) o = &o->transform().parent()->gameObject();
    Runtime::Get().MarkPersistent(o);
}

// Time, Application, Screen, SceneManager: thin views of the runtime.
float Time::deltaTime() {
    return Runtime::Get().deltaTime;
}
float Time::unscaledDeltaTime() {
    return Runtime::Get().unscaledDeltaTime;
}
double Time::time() {
    return Runtime::Get().time;
}
double Time::unscaledTime() {
    return Runtime::Get().unscaledTime;
}
float Time::timeScale() {
    return Runtime::Get().timeScale;
}
void Time::SetTimeScale(float s) {
    Runtime::Get().timeScale = std::max(0.0f, s);
}
int64_t Time::frameCount() {
    return Runtime::Get().frameCount;
}

void Application::SetTargetFrameRate(int fps) {
    Runtime::Get().targetFrameRate = fps;
}
int Application::targetFrameRate() {
    return Runtime::Get().targetFrameRate;
}
void Application::Quit() {
    Runtime::Get().quitRequested = true;
}
bool Application::quitRequested() {
    return Runtime::Get().quitRequested;
}
void Application::SetCovered(bool covered) {
    Runtime::Get().covered = covered;
}
bool Application::covered() {
    return Runtime::Get().covered;
}

int Screen::width() {
    return Runtime::Get().screenWidth;
}
int Screen::height() {
    return Runtime::Get().screenHeight;
}
void Screen::SetSize(int w, int h) {
    Runtime::Get().screenWidth = w;
    Runtime::Get().screenHeight = h;
}

void SceneManager::Register(const std::string& name, ScreenBuilder builder) {
    Runtime::Get().screens.push_back({name, std::move(builder)});
}
void SceneManager::LoadScene(const std::string& name) {
    int i = IndexOf(name);
    if (i >= 0) LoadScene(i);
}
void SceneManager::LoadScene(int index) {
    Runtime& rt = Runtime::Get();
    // A load asked for while a screen is being built waits too: the objects being built are in use.
    if (rt.inFrame() || rt.constructing())
        rt.RequestLoad(index);
    else
        rt.LoadNow(index);
}
std::string SceneManager::activeSceneName() {
    Runtime& rt = Runtime::Get();
    return rt.activeScreen >= 0 ? rt.screens[rt.activeScreen].name : std::string();
}
int SceneManager::activeSceneIndex() {
    return Runtime::Get().activeScreen;
}
int SceneManager::sceneCount() {
    return static_cast<int>(Runtime::Get().screens.size());
}
int SceneManager::IndexOf(const std::string& name) {
    auto& s = Runtime::Get().screens;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace platform
