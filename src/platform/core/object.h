#pragma once
// Objects, their transforms and components.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/core/math.h"
#include "platform/core/sequence.h"

namespace platform {

class GameObject;
class Collider;
class Component;

class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    GameObject& gameObject() const { return owner_; }

    const Vector3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& p) {
        localPosition_ = p;
        Moved();
    }
    const Vector3& localEulerAngles() const { return localEuler_; }
    void SetLocalEulerAngles(const Vector3& e) {
        localEuler_ = e;
        Moved();
    }
    const Vector3& localScale() const { return localScale_; }
    void SetLocalScale(const Vector3& s) {
        localScale_ = s;
        Moved();
    }

    Vector3 position() const {
        if (!parent_) return localPosition_;
        return (cached_ & kPosition) ? worldPosition_ : WorkOutPosition();
    }
    void SetPosition(const Vector3& p);
    // World Euler angles; parents are assumed to rotate about at most one axis (true of every screen).
    Vector3 eulerAngles() const;
    void SetEulerAngles(const Vector3& e);
    // Product of the scales up the hierarchy, rotation ignored (what colliders use).
    Vector3 lossyScale() const { return (cached_ & kScale) ? worldScale_ : WorkOutScale(); }
    const glm::mat4& localToWorld() const;

    void Translate(const Vector3& d) { SetPosition(position() + d); }

    Transform* parent() const { return parent_; }
    // Keeps the world position when `keepWorld`, else the local values stay.
    void SetParent(Transform* parent, bool keepWorld = false);
    const std::vector<Transform*>& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    Transform* GetChild(std::size_t i) const { return children_[i]; }

  private:
    friend class Runtime;
    // The world values are asked for far more often than anything moves (every collider, every frame), so
    // each is kept until this transform or one above it changes. A child only ever fills its cache from its
    // parent's, so a transform holding nothing has children holding nothing: forgetting stops there.
    enum Cached : uint8_t { kWorld = 1, kPosition = 2, kScale = 4 };
    void Moved() {
        if (cached_) Forget();
    }
    void Forget();
    Vector3 WorkOutPosition() const;
    Vector3 WorkOutScale() const;

    GameObject& owner_;
    Vector3 localPosition_{0.0f};
    Vector3 localEuler_{0.0f};
    Vector3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable uint8_t cached_ = 0;
    mutable glm::mat4 world_{1.0f};
    mutable Vector3 worldPosition_{0.0f};
    mutable Vector3 worldScale_{1.0f};
};

class Component {
  public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // Hooks, in the order the runtime may call them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnDestroy() {}
    // Start and Update run in ascending order; ties in creation order.
    virtual int ExecutionOrder() const { return 0; }

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    bool enabled() const { return enabled_; }
    void SetEnabled(bool e);
    bool isActiveAndEnabled() const;
    bool isDestroyed() const { return destroyed_; }

    // Runs the sequence at once up to its first wait; it then belongs to this component's object.
    SequenceHandle StartSequence(Sequence s);
    void StopSequence(SequenceHandle h);
    void StopAllSequences();

  protected:
    Component() = default;

  private:
    friend class Runtime;
    friend class GameObject;
    GameObject* owner_ = nullptr;
    uint64_t creationId_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
    bool destroyed_ = false;
    bool updates_ = true;  // has an Update of its own: most components never do, and need not be called
};

class GameObject {
  public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag;
    int layer = 0;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeAt_ == hierarchyChanges_ ? activeMemo_ : WorkOutActive(); }
    void SetActive(bool active);
    bool destroyed() const { return destroyed_; }

    template <typename T, typename... A>
    T* AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::unique_ptr<T>(new T(std::forward<A>(args)...));
        T* raw = c.get();
        // The component is exactly a T, so T's Update is the one that runs: Component's own does nothing.
        static_cast<Component*>(raw)->updates_ = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
        Attach(std::move(c));
        return raw;
    }
    template <typename T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
        return nullptr;
    }
    // Self first, then children depth-first; inactive objects included only when asked.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* child : transform_.children())
            if (auto* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  private:
    friend class Runtime;
    friend class Transform;
    explicit GameObject(std::string n) : name(std::move(n)), transform_(*this) {}
    void Attach(std::unique_ptr<Component> c);
    bool WorkOutActive() const;

    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool awakeDone_ = false;  // hooks of this object ran at least once (created and made active)
    bool destroyed_ = false;
    bool destroying_ = false;  // inside its destroy path: what is added to it now goes with it
    bool persistent_ = false;  // survives screen loads
    bool constructing_ = false;
    // activeInHierarchy's last answer, good while no object has been switched or moved since.
    static uint64_t hierarchyChanges_;
    mutable uint64_t activeAt_ = 0;
    mutable bool activeMemo_ = false;
};

inline Transform& Component::transform() const {
    return owner_->transform();
}
inline bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_->activeInHierarchy();
}

}  // namespace platform
