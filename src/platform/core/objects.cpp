/*
 * Creates objects and decides when Awake, OnEnable and OnDisable run on their components. Objects
 * made during a construction are only listed, and the outermost EndConstruction wakes them as a
 * batch. Later switches arrive through OnActiveChanged and OnEnabledChanged. Flags on each
 * component keep Awake to a single run and make OnEnable and OnDisable alternate; they are set
 * before the hook is called, so a hook that re-enters this code does not run itself again.
 */
#include "platform/core/runtime.h"

namespace platform {

namespace {
Runtime* gRuntime = nullptr;
}

Runtime::Runtime() {
    objects_.reserve(1024);
    ordered_.reserve(4096);
    updating_.reserve(4096);
    sequences_.reserve(512);
    destroyQueue_.reserve(64);
}

Runtime& Runtime::Get() {
    if (!gRuntime) gRuntime = new Runtime();
    return *gRuntime;
}

std::size_t Runtime::objectCount() const {
    std::size_t n = 0;
    // Destroyed objects stay in objects_ until they are reclaimed, so they are left out of the
    // count.
    for (auto& o : objects_) n += o->destroyed_ ? 0 : 1;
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
    // Kept apart from ordered_ until MergeNewComponents sorts it in, so the loops over ordered_
    // are not disturbed by a hook that adds components.
    newComponents_.push_back(c);
    GameObject& o = c->gameObject();
    if (!o.constructing_ && o.activeInHierarchy()) {
        c->awoken_ = true;
        c->Awake();
        // Awake may have disabled or destroyed the component, or switched its object off, so
        // everything is tested again.
        if (c->enabled_ && !c->enabledCalled_ && !c->destroyed_ && o.activeInHierarchy()) {
            c->enabledCalled_ = true;
            c->OnEnable();
        }
    }
}

void Runtime::EndConstruction() {
    if (--constructionDepth_ > 0) return;
    std::vector<GameObject*> built;
    // Taken out first, because a hook may start a construction of its own and fill constructed_
    // again.
    built.swap(constructed_);
    // Every mark is cleared before the first hook runs, or an Awake that switches another object
    // of the batch would be ignored.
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
        // A hook may have switched its own object off or destroyed it. The remaining components
        // are left alone, and their flags let a later activation pick them up.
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
        // Sequences are stopped for good, not paused: switching the object on again does not
        // resume them.
        StopSequencesOf(&o);
    }
    for (std::size_t i = 0; i < o.transform_.children().size(); ++i) {
        GameObject& child = o.transform_.children()[i]->gameObject();
        // A child switched off by itself stays off whatever its parent does. The second test skips
        // a child whose state no longer matches because a hook changed it during the walk.
        if (child.activeSelf_ && child.activeInHierarchy() == active) SetHierarchyActive(child, active);
    }
}

// wasActive must be read before the change. Switching on an object under an inactive parent gives
// false both times, so no hook runs.
void Runtime::OnActiveChanged(GameObject& o, bool wasActive) {
    startsPending_ = true;
    bool now = o.activeInHierarchy();
    if (now == wasActive || o.constructing_) return;
    SetHierarchyActive(o, now);
}

void Runtime::OnEnabledChanged(Component& c) {
    startsPending_ = true;
    GameObject& o = c.gameObject();
    if (o.constructing_ || c.destroyed_ || !o.activeInHierarchy()) return;
    if (c.enabled_ && !c.enabledCalled_) {
        // An earlier component's hook can enable this one before RunAwakeAndEnable reaches it, so
        // Awake has to be made up for here.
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

}  // namespace platform
