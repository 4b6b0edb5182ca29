#include "platform/core/runtime.h"

#include <algorithm>

namespace platform {

void Runtime::MergeNewComponents() {
    if (newComponents_.empty()) return;
    startsPending_ = true;
    for (Component* c : newComponents_)
        if (!c->destroyed_) ordered_.push_back(c);
    newComponents_.clear();
    std::sort(ordered_.begin(), ordered_.end(), [](const Component* a, const Component* b) {
        int oa = a->ExecutionOrder(), ob = b->ExecutionOrder();
        return oa != ob ? oa < ob : a->creationId_ < b->creationId_;
    });
    // Grown in the frame ordered_ grew in, never later.
    if (updating_.capacity() < ordered_.capacity()) updating_.reserve(ordered_.capacity());
    updating_.clear();
    for (Component* c : ordered_)
        if (c->updates_) updating_.push_back(c);
}

void Runtime::RunPendingStarts() {
    // Only a new component, an object switched on or a component enabled can make a Start due; most
    // frames have none, and the walk would test every pooled object's hierarchy for nothing.
    if (!startsPending_) return;
    startsPending_ = false;
    for (std::size_t i = 0; i < ordered_.size(); ++i) {
        Component* c = ordered_[i];
        if (c->started_ || c->destroyed_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        c->Start();
    }
}

void Runtime::RunUpdates() {
    for (std::size_t i = 0; i < updating_.size(); ++i) {
        Component* c = updating_[i];
        if (!c->started_ || c->destroyed_ || !c->isActiveAndEnabled()) continue;
        c->Update();
    }
}

}  // namespace platform
