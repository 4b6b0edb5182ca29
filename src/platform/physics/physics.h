#pragma once
// Colliders, ray casts and trigger contacts. Boxes are world-aligned: position and scale, no rotation.
#include <cstddef>
#include <cstdint>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace platform {

class Collider : public Component {
  public:
    Collider();
    ~Collider() override;
    bool isTrigger = false;
    virtual Bounds bounds() const = 0;
    // Exact containment, surface included, used to skip colliders that hold a ray's origin.
    virtual bool ContainsPoint(const Vector3& p) const = 0;
    // Distance along a unit ray to the surface, or negative when missed within maxDistance.
    virtual float IntersectRay(const Vector3& origin, const Vector3& dir, float maxDistance) const = 0;
    // What a ray cast asks, with the world shape worked out once: kInside when the origin is inside.
    static constexpr float kInside = -2.0f;
    virtual float Cast(const Vector3& origin, const Vector3& dir, float maxDistance) const {
        return ContainsPoint(origin) ? kInside : IntersectRay(origin, dir, maxDistance);
    }
    uint32_t colliderId() const { return id_; }
    // Counts the times this collider was switched off: its contacts end each time, so a pair seen again
    // afterwards begins anew.
    uint32_t offCount() const { return offCount_; }

    // Queries see only colliders that are on; these keep the list of them.
    void OnEnable() final;
    void OnDisable() final;

  private:
    static constexpr std::size_t kOff = SIZE_MAX;
    uint32_t id_;
    uint32_t offCount_ = 0;
    std::size_t activeSlot_ = kOff;  // place in the list of colliders that are on
};

class BoxCollider : public Collider {
  public:
    Vector3 center{0.0f};
    Vector3 size{1.0f};
    Bounds bounds() const override;
    bool ContainsPoint(const Vector3& p) const override;
    float IntersectRay(const Vector3& origin, const Vector3& dir, float maxDistance) const override;
    float Cast(const Vector3& origin, const Vector3& dir, float maxDistance) const override;
};

class SphereCollider : public Collider {
  public:
    Vector3 center{0.0f};
    float radius = 0.5f;
    Vector3 worldCenter() const;
    float worldRadius() const;
    Bounds bounds() const override;
    bool ContainsPoint(const Vector3& p) const override;
    float IntersectRay(const Vector3& origin, const Vector3& dir, float maxDistance) const override;
};

// Held by the ball; the motion is always written directly, never simulated.
class Rigidbody : public Component {
  public:
    bool isKinematic = true;
    bool useGravity = false;
};

// What a ray does with a collider that holds its origin: passes through it (a probe that starts inside its
// own sphere), or, when the collider is solid (no trigger), hits it at distance 0 (a probe that starts
// inside a wall has met the wall).
enum class RayStart { SkipInside, HitSolidInside };

struct RaycastHit {
    Collider* collider = nullptr;
    Vector3 point{0.0f};
    float distance = 0;
};

class Physics {
  public:
    static constexpr uint32_t AllLayers = 0xffffffffu;
    // Nearest hit along the ray. Colliders that contain the origin, on their surface included, are not hit,
    // unless `start` says that a solid one is: then at distance 0, at the origin.
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                        uint32_t layerMask = AllLayers, bool hitTriggers = true,
                        RayStart start = RayStart::SkipInside);
    // What Raycast asks of one box collider, for a box that is only a description (a track foreseen by the
    // ball's planners): the distance along the unit ray `dir` to the box within maxDistance, -1 on a miss,
    // or Collider::kInside when the origin is in the box, on its surface included.
    static float CastBox(const Bounds& box, const Vector3& origin, const Vector3& dir, float maxDistance);
    static void SetLayerCollision(int layerA, int layerB, bool collide);
    static bool LayersCollide(int layerA, int layerB);

    // Runtime side.
    // Calls OnTriggerEnter on both sides of each pair that began overlapping since the last pass. A pair
    // has begun once it is reported; switching either side off ends it, even if it is back on by the
    // next pass, so an overlap after that is reported again.
    static void ProcessTriggerContacts();
    static void ForgetDestroyed();
    static void Reset();
    static std::size_t colliderCount();
};

}  // namespace platform
