#include "platform/physics/physics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

namespace platform {
namespace {
struct PhysicsState {
    std::size_t colliderCount = 0;
    // Colliders that are on (active and enabled): the only ones queries look at. Kept by the colliders'
    // own enable and disable hooks, so pooled, switched-off colliders cost nothing.
    std::vector<Collider*> active;
    uint32_t nextId = 1;
    uint32_t matrix[32];
    struct Entry {
        Collider* c;
        Vector3 lo, hi;
        const GameObject* object;
        uint32_t layerBit, meets;  // its layer, and the layers it meets
        int cellLo[3], cellHi[3];
        bool trigger;
    };
    struct Record {  // a trigger filed under one grid cell
        uint64_t cell;
        uint32_t entry;
    };
    struct Pair {
        uint64_t key;   // both ids, lower first
        uint64_t offs;  // both sides' off counts when the pair was seen, in the key's order
        Collider* a;
        Collider* b;
        bool SameContact(const Pair& o) const { return key == o.key && offs == o.offs; }
    };
    std::vector<Entry> entries;
    std::vector<float> sizes;
    std::vector<Record> records, filed;
    std::vector<uint32_t> bucketStart, cursor;
    std::vector<uint32_t> gridTriggers, wideTriggers;
    std::vector<uint32_t> byLayer;  // this pass's triggers, layer by layer
    uint32_t layerStart[33];
    std::vector<Pair> current, begun, nextBegun;
    PhysicsState() {
        std::fill(std::begin(matrix), std::end(matrix), 0xffffffffu);
        active.reserve(1024);
        entries.reserve(1024);
        sizes.reserve(1024);
        records.reserve(1024);
        filed.reserve(1024);
        bucketStart.reserve(2049);
        cursor.reserve(2048);
        gridTriggers.reserve(256);
        byLayer.reserve(256);
        wideTriggers.reserve(16);
        current.reserve(256);
        begun.reserve(256);
        nextBegun.reserve(256);
    }
};
PhysicsState& P() {
    static PhysicsState s;
    return s;
}

// Closed: a point on the surface is held too.
bool Holds(const Bounds& b, const Vector3& p) {
    Vector3 lo = b.min(), hi = b.max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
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

bool BoxesMeet(const PhysicsState::Entry& a, const PhysicsState::Entry& b) {
    return a.lo.x <= b.hi.x && b.lo.x <= a.hi.x && a.lo.y <= b.hi.y && b.lo.y <= a.hi.y && a.lo.z <= b.hi.z &&
           b.lo.z <= a.hi.z;
}

// Exact shapes, once the boxes around them meet.
bool ShapesMeet(const PhysicsState::Entry& a, const PhysicsState::Entry& b) {
    auto* sa = dynamic_cast<const SphereCollider*>(a.c);
    auto* sb = dynamic_cast<const SphereCollider*>(b.c);
    if (sa && sb) {
        float r = sa->worldRadius() + sb->worldRadius();
        Vector3 d = sa->worldCenter() - sb->worldCenter();
        return glm::dot(d, d) <= r * r;
    }
    if (sa || sb) {
        const SphereCollider* s = sa ? sa : sb;
        const PhysicsState::Entry& box = sa ? b : a;
        Vector3 c = s->worldCenter();
        Vector3 closest = glm::clamp(c, box.lo, box.hi);
        Vector3 d = c - closest;
        return glm::dot(d, d) <= s->worldRadius() * s->worldRadius();
    }
    return true;
}

// ---- the broad phase: a uniform grid holding only the triggers, since a pair needs at least one.
// Every collider then looks up the cells its box covers. Cells are hashed, so the grid has no bounds.

constexpr int kCellLimit = 1 << 20;     // cell coordinates are clamped to +-this, to pack three in a key
constexpr int kMostCellsFiled = 64;     // a trigger wider than this is tried against everything instead
constexpr float kSmallestCell = 1e-3f;  // for a world of points

int CellOf(float v, double inverseCell) {
    const double c = static_cast<double>(v) * inverseCell;
    if (!(c == c)) return 0;  // NaN: such a box meets nothing anyway
    if (c >= kCellLimit) return kCellLimit;
    if (c <= -kCellLimit) return -kCellLimit;
    // Rounded down by hand: std::floor is a library call on plain x86-64, and this runs six times a collider.
    const int toZero = static_cast<int>(c);
    return toZero > c ? toZero - 1 : toZero;
}

uint64_t CellKey(int x, int y, int z) {
    auto part = [](int v) { return static_cast<uint64_t>(v + kCellLimit); };
    return part(x) << 42 | part(y) << 21 | part(z);
}

uint32_t Bucket(uint64_t key, int bits) {
    return static_cast<uint32_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

uint64_t CellCount(const int lo[3], const int hi[3]) {
    uint64_t n = 1;
    for (int a = 0; a < 3; ++a) n *= static_cast<uint64_t>(hi[a] - lo[a] + 1);
    return n;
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

// A pair of this pass's entries that may report: at least one a trigger, layers that meet, shapes that touch.
void Consider(uint32_t qi, uint32_t ti) {
    auto& s = P();
    if (ti == qi) return;
    const auto& q = s.entries[qi];
    const auto& t = s.entries[ti];
    if (q.trigger && ti > qi) return;  // two triggers find each other: kept from the later one's side
    if (!(q.meets & t.layerBit) || q.object == t.object) return;
    if (!BoxesMeet(q, t) || !ShapesMeet(q, t)) return;
    s.current.push_back(MakePair(q.c, t.c));
}

// Past this many pairs to try per collider, the grid below is cheaper than trying them one by one.
constexpr uint64_t kGridPays = 8;

// Each collider against every trigger of the layers it meets, when that is few pairs: on a track a coin
// or a marker meets only the recycler, and only the ball and the recycler meet many. A crowd where
// everything meets everything needs the grid. False when it did not try.
bool FindPairsLayerByLayer() {
    auto& s = P();
    auto& e = s.entries;
    uint32_t triggersOn[32] = {};
    uint32_t triggerLayers = 0;
    for (const auto& x : e) {
        if (!x.trigger || !x.meets) continue;
        ++triggersOn[std::countr_zero(x.layerBit)];
        triggerLayers |= x.layerBit;
    }
    uint64_t pairs = 0, seekers = 0, triggers = 0;
    for (const auto& x : e) {
        triggers += x.trigger && x.meets;
        const uint32_t met = x.meets & triggerLayers;
        seekers += met != 0;
        for (uint32_t m = met; m; m &= m - 1) pairs += triggersOn[std::countr_zero(m)];
    }
    if (pairs > kGridPays * (seekers + triggers)) return false;
    // The triggers sorted by layer (a counting sort).
    s.layerStart[0] = 0;
    for (int layer = 0; layer < 32; ++layer)
        s.layerStart[layer + 1] = s.layerStart[layer] + triggersOn[layer];
    uint32_t cursor[32];
    std::copy(s.layerStart, s.layerStart + 32, cursor);
    s.byLayer.resize(triggers);
    for (uint32_t i = 0; i < e.size(); ++i)
        if (e[i].trigger && e[i].meets) s.byLayer[cursor[std::countr_zero(e[i].layerBit)]++] = i;
    for (uint32_t qi = 0; qi < e.size(); ++qi)
        for (uint32_t m = e[qi].meets & triggerLayers; m; m &= m - 1) {
            const int layer = std::countr_zero(m);
            for (uint32_t k = s.layerStart[layer]; k < s.layerStart[layer + 1]; ++k)
                Consider(qi, s.byLayer[k]);
        }
    return true;
}

// Fills `current` with this pass's overlapping pairs.
void FindPairs() {
    if (FindPairsLayerByLayer()) return;
    auto& s = P();
    auto& e = s.entries;
    // Cells twice the median collider's largest extent: most boxes cover one or two cells an axis.
    s.sizes.clear();
    for (const auto& x : e) {
        Vector3 d = x.hi - x.lo;
        float largest = std::max(d.x, std::max(d.y, d.z));
        s.sizes.push_back(x.meets ? largest : 0.0f);
    }
    auto median = s.sizes.begin() + static_cast<std::ptrdiff_t>(s.sizes.size() / 2);
    std::nth_element(s.sizes.begin(), median, s.sizes.end());
    float cell = std::max(2.0f * *median, kSmallestCell);
    if (!std::isfinite(cell)) cell = 1.0f;
    const double inverseCell = 1.0 / static_cast<double>(cell);

    // File the triggers under the cells they cover; the very wide ones go on a list of their own.
    s.gridTriggers.clear();
    s.wideTriggers.clear();
    s.records.clear();
    int gridLo[3] = {kCellLimit, kCellLimit, kCellLimit}, gridHi[3] = {-kCellLimit, -kCellLimit, -kCellLimit};
    for (uint32_t i = 0; i < e.size(); ++i) {
        auto& x = e[i];
        for (int a = 0; a < 3; ++a) {
            x.cellLo[a] = CellOf(x.lo[a], inverseCell);
            x.cellHi[a] = CellOf(x.hi[a], inverseCell);
        }
        if (!x.trigger || !x.meets) continue;
        if (CellCount(x.cellLo, x.cellHi) > kMostCellsFiled) {
            s.wideTriggers.push_back(i);
            continue;
        }
        s.gridTriggers.push_back(i);
        for (int a = 0; a < 3; ++a) {
            gridLo[a] = std::min(gridLo[a], x.cellLo[a]);
            gridHi[a] = std::max(gridHi[a], x.cellHi[a]);
        }
        for (int cx = x.cellLo[0]; cx <= x.cellHi[0]; ++cx)
            for (int cy = x.cellLo[1]; cy <= x.cellHi[1]; ++cy)
                for (int cz = x.cellLo[2]; cz <= x.cellHi[2]; ++cz)
                    s.records.push_back({CellKey(cx, cy, cz), i});
    }
    // Records by bucket (a counting sort); a bucket may hold several cells, so each record keeps its cell.
    int bits = 4;
    while ((std::size_t{1} << bits) < 2 * s.records.size()) ++bits;
    const std::size_t buckets = std::size_t{1} << bits;
    s.bucketStart.assign(buckets + 1, 0);
    for (const auto& r : s.records) ++s.bucketStart[Bucket(r.cell, bits) + 1];
    for (std::size_t b = 0; b < buckets; ++b) s.bucketStart[b + 1] += s.bucketStart[b];
    s.cursor.assign(s.bucketStart.begin(), s.bucketStart.end() - 1);
    s.filed.resize(s.records.size());
    for (const auto& r : s.records) s.filed[s.cursor[Bucket(r.cell, bits)]++] = r;

    // Every collider looks up the triggers in the cells it covers.
    for (uint32_t qi = 0; qi < e.size(); ++qi) {
        const auto& q = e[qi];
        if (!q.meets) continue;
        int lo[3], hi[3];
        bool inGrid = !s.gridTriggers.empty();
        for (int a = 0; a < 3 && inGrid; ++a) {
            lo[a] = std::max(q.cellLo[a], gridLo[a]);
            hi[a] = std::min(q.cellHi[a], gridHi[a]);
            inGrid = lo[a] <= hi[a];
        }
        if (inGrid && CellCount(lo, hi) > s.gridTriggers.size()) {
            // Covers more cells than there are triggers: trying each trigger is cheaper.
            for (uint32_t ti : s.gridTriggers) Consider(qi, ti);
        } else if (inGrid) {
            for (int cx = lo[0]; cx <= hi[0]; ++cx)
                for (int cy = lo[1]; cy <= hi[1]; ++cy)
                    for (int cz = lo[2]; cz <= hi[2]; ++cz) {
                        const uint64_t key = CellKey(cx, cy, cz);
                        const uint32_t b = Bucket(key, bits);
                        for (uint32_t k = s.bucketStart[b]; k < s.bucketStart[b + 1]; ++k) {
                            const auto& r = s.filed[k];
                            if (r.cell != key) continue;
                            const auto& t = e[r.entry];
                            if (!(q.meets & t.layerBit)) continue;
                            // Boxes sharing several cells meet once: in the cell of their overlap's low
                            // corner.
                            if (std::max(q.cellLo[0], t.cellLo[0]) != cx ||
                                std::max(q.cellLo[1], t.cellLo[1]) != cy ||
                                std::max(q.cellLo[2], t.cellLo[2]) != cz)
                                continue;
                            Consider(qi, r.entry);
                        }
                    }
        }
        for (uint32_t ti : s.wideTriggers) Consider(qi, ti);
    }
}
}  // namespace

Collider::Collider() : id_(P().nextId++) {
    ++P().colliderCount;
}
Collider::~Collider() {
    if (activeSlot_ != kOff) OnDisable();
    --P().colliderCount;
}

void Collider::OnEnable() {
    auto& active = P().active;
    activeSlot_ = active.size();
    active.push_back(this);
}

void Collider::OnDisable() {
    ++offCount_;
    if (activeSlot_ == kOff) return;
    auto& active = P().active;
    active[activeSlot_] = active.back();
    active[activeSlot_]->activeSlot_ = activeSlot_;
    active.pop_back();
    activeSlot_ = kOff;
}

Bounds BoxCollider::bounds() const {
    const Transform& t = transform();
    Vector3 s = t.lossyScale();
    return {t.position() + center * s, glm::abs(size * s)};
}

float BoxCollider::IntersectRay(const Vector3& origin, const Vector3& dir, float maxDistance) const {
    return RayBox(bounds(), origin, dir, maxDistance);
}

bool BoxCollider::ContainsPoint(const Vector3& p) const {
    return Holds(bounds(), p);
}

float BoxCollider::Cast(const Vector3& origin, const Vector3& dir, float maxDistance) const {
    return Physics::CastBox(bounds(), origin, dir, maxDistance);
}

float Physics::CastBox(const Bounds& box, const Vector3& origin, const Vector3& dir, float maxDistance) {
    return Holds(box, origin) ? Collider::kInside : RayBox(box, origin, dir, maxDistance);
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
    return glm::dot(d, d) <= worldRadius() * worldRadius();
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
                      uint32_t layerMask, bool hitTriggers, RayStart start) {
    Vector3 dir = Normalize(direction);
    if (dir == Vector3(0.0f) || maxDistance < 0.0f) return false;
    bool found = false;
    float best = maxDistance;
    for (Collider* c : P().active) {
        // Cheapest tests first.
        if (!(layerMask & (1u << (c->gameObject().layer & 31)))) continue;
        if (c->isTrigger && !hitTriggers) continue;
        float t = c->Cast(origin, dir, best);
        if (t == Collider::kInside && start == RayStart::HitSolidInside && !c->isTrigger) t = 0.0f;
        if (t < 0.0f || t > best) continue;
        // Ties go to the collider made first, whatever order the colliders came on in.
        if (found && t == best && c->colliderId() > hit.collider->colliderId()) continue;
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
    s.entries.clear();
    s.current.clear();
    // A pair needs a trigger: a solid collider whose layer meets no trigger's is in none, and is left out
    // before its shape is worked out (most of a track's tiles).
    uint32_t triggerLayers = 0;
    for (Collider* c : s.active)
        if (c->isTrigger) triggerLayers |= 1u << (c->gameObject().layer & 31);
    bool anyTrigger = false;
    for (Collider* c : s.active) {
        const GameObject& o = c->gameObject();
        const int layer = o.layer & 31;
        if (!c->isTrigger && !(s.matrix[layer] & triggerLayers)) continue;
        const Bounds b = c->bounds();
        PhysicsState::Entry e{c, b.min(), b.max(), &o, 1u << layer, s.matrix[layer], {}, {}, c->isTrigger};
        // A box with no place meets nothing.
        if (std::isnan(e.lo.x + e.lo.y + e.lo.z + e.hi.x + e.hi.y + e.hi.z)) e.meets = 0;
        anyTrigger |= e.trigger && e.meets;
        s.entries.push_back(e);
    }
    if (anyTrigger) FindPairs();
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
    return P().colliderCount;
}

}  // namespace platform
