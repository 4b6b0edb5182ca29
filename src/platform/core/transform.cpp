#include "platform/core/runtime.h"

#include <glm/gtc/matrix_transform.hpp>

namespace platform {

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

void Transform::Forget() {
    cached_ = 0;
    for (Transform* child : children_)
        if (child->cached_) child->Forget();
}

const glm::mat4& Transform::localToWorld() const {
    if (cached_ & kWorld) return world_;
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_);
    if (localEuler_ != Vector3(0.0f)) local = local * Rotation(localEuler_);
    local = glm::scale(local, localScale_);
    world_ = parent_ ? parent_->localToWorld() * local : local;
    cached_ |= kWorld;
    return world_;
}

// Always from the parent's matrix, never read off this transform's own: the two round differently, and a
// position must not depend on what else was asked first.
Vector3 Transform::WorkOutPosition() const {
    worldPosition_ = Vector3(parent_->localToWorld() * glm::vec4(localPosition_, 1.0f));
    cached_ |= kPosition;
    return worldPosition_;
}

void Transform::SetPosition(const Vector3& p) {
    SetLocalPosition(parent_ ? Vector3(glm::inverse(parent_->localToWorld()) * glm::vec4(p, 1.0f)) : p);
}

Vector3 Transform::eulerAngles() const {
    return parent_ ? parent_->eulerAngles() + localEuler_ : localEuler_;
}

void Transform::SetEulerAngles(const Vector3& e) {
    SetLocalEulerAngles(parent_ ? e - parent_->eulerAngles() : e);
}

Vector3 Transform::WorkOutScale() const {
    worldScale_ = parent_ ? parent_->lossyScale() * localScale_ : localScale_;
    cached_ |= kScale;
    return worldScale_;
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
    Moved();
    ++GameObject::hierarchyChanges_;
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

}  // namespace platform
