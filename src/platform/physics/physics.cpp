#include "platform/physics/physics.h"

#include <algorithm>
#include <vector>

namespace platform {
namespace {
struct PhysicsState {
    std::vector<Collider*> colliders;
    uint32_t nextId = 1;
    uint32_t matrix[32];
    struct Entry {
        Collider* c;
        Bounds b;
        float minZ, maxZ;
    };
    struct Pair {
        uint64_t key;   // both ids, lower first
        uint64_t offs;  // both sides' off counts when the pair was seen, in the key's order
        Collider* a;
        Collider* b;
        bool SameContact(const Pair& o) const { return key == o.key && offs == o.offs; }
    };
    std::vector<Entry> scratch;
    std::vector<Pair> current, begun, nextBegun;
    PhysicsState() {
        std::fill(std::begin(matrix), std::end(matrix), 0xffffffffu);
        colliders.reserve(1024);
        scratch.reserve(1024);
        current.reserve(256);
        begun.reserve(256);
        nextBegun.reserve(256);
    }
};
PhysicsState& P() {
    static PhysicsState s;
    return s;
}

// Slab test; returns entry distance or -1.
float RayBox(const Bounds& b, const Vector3& o, const Vector3& d, float maxDistance) {
    Vector3 lo = b.min(), hi = b.max();
    float tmin = 0.0f, tmax = maxDistance;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-8f) {
            if (o[i] < lo[i] || o[i] > hi[i]) return -1.0f;
            continue;
        }
        float inv = 1.0f / d[i];
        float t1 = (lo[i] - o[i]) * inv, t2 = (hi[i] - o[i]) * inv;
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return -1.0f;
    }
    return tmin;
}

bool Overlap(const PhysicsState::Entry& a, const PhysicsState::Entry& b) {
    if (!a.b.Intersects(b.b)) return false;
    auto* sa = dynamic_cast<const SphereCollider*>(a.c);
    auto* sb = dynamic_cast<const SphereCollider*>(b.c);
    if (sa && sb) {
        float r = sa->worldRadius() + sb->worldRadius();
        Vector3 d = sa->worldCenter() - sb->worldCenter();
        return glm::dot(d, d) <= r * r;
    }
    if (sa || sb) {
        const SphereCollider* s = sa ? sa : sb;
        const Bounds& box = sa ? b.b : a.b;
        Vector3 c = s->worldCenter();
        Vector3 closest = glm::clamp(c, box.min(), box.max());
        Vector3 d = c - closest;
        return glm::dot(d, d) <= s->worldRadius() * s->worldRadius();
    }
    return true;
}

bool KeyLess(const PhysicsState::Pair& x, const PhysicsState::Pair& y) {
    return x.key < y.key;
}

PhysicsState::Pair MakePair(Collider* a, Collider* b) {
    if (b->colliderId() < a->colliderId()) std::swap(a, b);
    return {uint64_t(a->colliderId()) << 32 | b->colliderId(), uint64_t(a->offCount()) << 32 | b->offCount(),
            a, b};
}

// Both sides still on, and neither switched off since the pair was seen.
bool StillOn(const PhysicsState::Pair& p) {
    return p.a->isActiveAndEnabled() && p.b->isActiveAndEnabled() &&
           (uint64_t(p.a->offCount()) << 32 | p.b->offCount()) == p.offs;
}

void Notify(Collider* self, Collider* other);

// `current` holds this pass's overlapping pairs. A pair begins when it was not begun at the last pass; it
// counts as begun only once it has been reported, so a pair skipped because a side went off meanwhile
// is reported at the first pass that finds both sides on again.
void ReportBeginnings() {
    auto& s = P();
    std::sort(s.current.begin(), s.current.end(), KeyLess);
    s.nextBegun.clear();
    for (const auto& p : s.current) {
        auto known = std::lower_bound(s.begun.begin(), s.begun.end(), p, KeyLess);
        if (known != s.begun.end() && known->SameContact(p)) {
            s.nextBegun.push_back(p);
            continue;
        }
        // An earlier contact of this pass may have switched a side off.
        if (!StillOn(p)) continue;
        s.nextBegun.push_back(p);
        Notify(p.a, p.b);
        if (StillOn(p)) Notify(p.b, p.a);
    }
    // Sorted already: `current` was.
    std::swap(s.begun, s.nextBegun);
}

void Notify(Collider* self, Collider* other) {
    GameObject& o = self->gameObject();
    for (std::size_t i = 0; i < o.components().size(); ++i) {
        Component* c = o.components()[i].get();
        if (c->isActiveAndEnabled()) c->OnTriggerEnter(*other);
    }
}
}  // namespace

Collider::Collider() : id_(P().nextId++) {
    P().colliders.push_back(this);
}
Collider::~Collider() {
    std::erase(P().colliders, this);
}

Bounds BoxCollider::bounds() const {
    const Transform& t = transform();
    Vector3 s = t.lossyScale();
    return {t.position() + center * s, glm::abs(size * s)};
}

float BoxCollider::IntersectRay(const Vector3& origin, const Vector3& dir, float maxDistance) const {
    return RayBox(bounds(), origin, dir, maxDistance);
}

float BoxCollider::Cast(const Vector3& origin, const Vector3& dir, float maxDistance) const {
    Bounds b = bounds();
    return b.Contains(origin) ? kInside : RayBox(b, origin, dir, maxDistance);
}

Vector3 SphereCollider::worldCenter() const {
    const Transform& t = transform();
    return t.position() + center * t.lossyScale();
}
float SphereCollider::worldRadius() const {
    Vector3 s = glm::abs(transform().lossyScale());
    return radius * std::max(s.x, std::max(s.y, s.z));
}
Bounds SphereCollider::bounds() const {
    return {worldCenter(), Vector3(2.0f * worldRadius())};
}
bool SphereCollider::ContainsPoint(const Vector3& p) const {
    Vector3 d = p - worldCenter();
    return glm::dot(d, d) < worldRadius() * worldRadius();
}
float SphereCollider::IntersectRay(const Vector3& origin, const Vector3& dir, float maxDistance) const {
    Vector3 m = origin - worldCenter();
    float r = worldRadius();
    float b = glm::dot(m, dir), c = glm::dot(m, m) - r * r;
    if (c > 0.0f && b > 0.0f) return -1.0f;
    float disc = b * b - c;
    if (disc < 0.0f) return -1.0f;
    float t = std::max(0.0f, -b - std::sqrt(disc));
    return t <= maxDistance ? t : -1.0f;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      uint32_t layerMask, bool hitTriggers) {
    Vector3 dir = Normalize(direction);
    if (dir == Vector3(0.0f) || maxDistance < 0.0f) return false;
    bool found = false;
    float best = maxDistance;
    for (Collider* c : P().colliders) {
        // Cheapest tests first.
        if (!(layerMask & (1u << (c->gameObject().layer & 31)))) continue;
        if (c->isTrigger && !hitTriggers) continue;
        if (!c->isActiveAndEnabled()) continue;
        float t = c->Cast(origin, dir, best);
        if (t < 0.0f || t > best) continue;
        if (found && t == best) continue;  // ties keep the first found
        best = t;
        hit.collider = c;
        hit.distance = t;
        hit.point = origin + dir * t;
        found = true;
    }
    return found;
}

void Physics::SetLayerCollision(int a, int b, bool collide) {
    auto& m = P().matrix;
    if (collide) {
        m[a & 31] |= 1u << (b & 31);
        m[b & 31] |= 1u << (a & 31);
    } else {
        m[a & 31] &= ~(1u << (b & 31));
        m[b & 31] &= ~(1u << (a & 31));
    }
}

bool Physics::LayersCollide(int a, int b) {
    return (P().matrix[a & 31] >> (b & 31)) & 1u;
}

void Physics::ProcessTriggerContacts() {
    auto& s = P();
    s.scratch.clear();
    for (Collider* c : s.colliders) {
        if (!c->isActiveAndEnabled()) continue;
        Bounds b = c->bounds();
        s.scratch.push_back({c, b, b.min().z, b.max().z});
    }
    // Sweep along z: the track is long and thin.
    std::sort(s.scratch.begin(), s.scratch.end(),
              [](const PhysicsState::Entry& a, const PhysicsState::Entry& b) { return a.minZ < b.minZ; });
    s.current.clear();
    for (std::size_t i = 0; i < s.scratch.size(); ++i) {
        const auto& a = s.scratch[i];
        for (std::size_t j = i + 1; j < s.scratch.size() && s.scratch[j].minZ <= a.maxZ; ++j) {
            const auto& b = s.scratch[j];
            if (!a.c->isTrigger && !b.c->isTrigger) continue;
            if (&a.c->gameObject() == &b.c->gameObject()) continue;
            if (!LayersCollide(a.c->gameObject().layer, b.c->gameObject().layer)) continue;
            if (!Overlap(a, b)) continue;
            s.current.push_back(MakePair(a.c, b.c));
        }
    }
    ReportBeginnings();
}

void Physics::ForgetDestroyed() {
    auto& s = P();
    auto dead = [](const PhysicsState::Pair& p) { return p.a->isDestroyed() || p.b->isDestroyed(); };
    std::erase_if(s.begun, dead);
    std::erase_if(s.current, dead);
    s.nextBegun.clear();
}

void Physics::Reset() {
    auto& s = P();
    s.begun.clear();
    s.current.clear();
    s.nextBegun.clear();
    std::fill(std::begin(s.matrix), std::end(s.matrix), 0xffffffffu);
}

std::size_t Physics::colliderCount() {
    return P().colliders.size();
}

}  // namespace platform
