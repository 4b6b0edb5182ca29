#include "platform/core/runtime.h"

namespace platform {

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

uint64_t GameObject::hierarchyChanges_ = 1;

// Asked for every component every frame, and the tree rarely changes: the answer holds until an object is
// switched or moved anywhere.
bool GameObject::WorkOutActive() const {
    const Transform* p = transform_.parent();
    const bool active = activeSelf_ && (!p || p->gameObject().activeInHierarchy());
    activeMemo_ = active;
    activeAt_ = hierarchyChanges_;
    return active;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || destroyed_) return;
    bool was = activeInHierarchy();
    activeSelf_ = active;
    ++hierarchyChanges_;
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

}  // namespace platform
