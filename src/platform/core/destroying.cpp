#include "platform/core/runtime.h"

#include <algorithm>

namespace platform {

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

}  // namespace platform
