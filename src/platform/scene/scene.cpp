/*
 * Builds the stock meshes in code, computes world bounds for renderers, advances particle bursts
 * and trails, and converts between screen and world points. Each mesh builder fills vertices and
 * indices and then stores local bounds, which the renderer's world box is later derived from.
 * Particles keep only a clock, and their positions are worked out from it on request. Trails
 * record a point per update into a ring buffer, which the strip builder turns into a camera-facing
 * ribbon without changing it. The current camera is one file-wide pointer, set and cleared by the
 * camera's own lifecycle calls.
 */
#include "platform/scene/scene.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/runtime.h"

namespace platform {

namespace {
constexpr float kPi = 3.14159265358979f;

// The corners go round the face, counter-clockwise as seen from the side `n` points to; the fan
// 0-1-2, 0-2-3 splits it along a-c. Corners are not shared between quads, so each face keeps its
// own flat normal. Indices are 16-bit, so a mesh must stay within 65536 vertices.
void AddQuad(Mesh& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n) {
    auto base = static_cast<uint16_t>(m.vertices.size());
    for (const Vector3& p : {a, b, c, d}) m.vertices.push_back({p, n});
    for (uint16_t i : {0, 1, 2, 0, 2, 3}) m.indices.push_back(static_cast<uint16_t>(base + i));
}
// Two triangles per cell of a (rows + 1) x (columns + 1) vertex grid laid out row by row.
void AddGridIndices(Mesh& m, int rows, int columns) {
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // `a` is the cell's corner in this row and `b` the one in the next. With 18 columns a
            // row holds 19 vertices, so row 1, column 0 gives a = 19, b = 38 and the triangles
            // 19-38-20 and 20-38-39.
            int a = r * (columns + 1) + c;
            int b = a + columns + 1;
            for (int i : {a, b, a + 1, a + 1, b, b + 1}) m.indices.push_back(static_cast<uint16_t>(i));
        }
}
}  // namespace

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds = {};
        return;
    }
    // Seeded from a real vertex rather than zero, so a mesh lying away from the origin does not
    // get a box stretched to include it.
    Vector3 lo = vertices[0].position, hi = lo;
    for (auto& v : vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    bounds = Bounds::FromMinMax(lo, hi);
}

std::shared_ptr<Mesh> Mesh::Cube() {
    auto m = std::make_shared<Mesh>();
    m->name = "cube";
    const float h = 0.5f;
    AddQuad(*m, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
    AddQuad(*m, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});
    AddQuad(*m, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {1, 0, 0});
    AddQuad(*m, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0});
    AddQuad(*m, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}, {0, 1, 0});
    AddQuad(*m, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
    m->RecalculateBounds();
    return m;
}

// Rows run from the top pole to the bottom one. Both counts must be at least 1, since they are
// divisors.
std::shared_ptr<Mesh> Mesh::Sphere(int rings, int segments) {
    auto m = std::make_shared<Mesh>();
    m->name = "sphere";
    for (int r = 0; r <= rings; ++r) {
        float phi = kPi * r / rings;
        // The last column repeats the first one's positions, so the grid closes without wrapping
        // its indices.
        for (int s = 0; s <= segments; ++s) {
            float theta = 2 * kPi * s / segments;
            Vector3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            m->vertices.push_back({n * 0.5f, n});
        }
    }
    AddGridIndices(*m, rings, segments);
    m->RecalculateBounds();
    return m;
}

std::shared_ptr<Mesh> Mesh::Cylinder(int segments) {
    auto m = std::make_shared<Mesh>();
    m->name = "cylinder";
    for (int s = 0; s < segments; ++s) {
        float a0 = 2 * kPi * s / segments, a1 = 2 * kPi * (s + 1) / segments;
        Vector3 p0(0.5f * std::cos(a0), 0, 0.5f * std::sin(a0)),
            p1(0.5f * std::cos(a1), 0, 0.5f * std::sin(a1));
        Vector3 up(0, 0.5f, 0);
        // One normal for the whole panel, pointing out through its middle, so the sides are shaded
        // flat.
        AddQuad(*m, p1 - up, p0 - up, p0 + up, p1 + up, Normalize((p0 + p1) * 0.5f));
        // The caps need vertices of their own because their normals differ from the side's. Each
        // segment adds 4 + 6 vertices, 200 for the default 20 segments.
        auto base = static_cast<uint16_t>(m->vertices.size());
        m->vertices.push_back({up, {0, 1, 0}});
        m->vertices.push_back({p1 + up, {0, 1, 0}});
        m->vertices.push_back({p0 + up, {0, 1, 0}});
        m->vertices.push_back({-up, {0, -1, 0}});
        m->vertices.push_back({p0 - up, {0, -1, 0}});
        m->vertices.push_back({p1 - up, {0, -1, 0}});
        for (uint16_t i = 0; i < 6; ++i) m->indices.push_back(static_cast<uint16_t>(base + i));
    }
    m->RecalculateBounds();
    return m;
}

// `u` goes round the ring and `v` round the tube. The radius is measured to the tube's centre, so
// the defaults reach 0.5 + 0.12 = 0.62 from the middle.
std::shared_ptr<Mesh> Mesh::Torus(float ringRadius, float tubeRadius, int rings, int sides) {
    auto m = std::make_shared<Mesh>();
    m->name = "torus";
    for (int r = 0; r <= rings; ++r) {
        float u = 2 * kPi * r / rings;
        Vector3 centre(ringRadius * std::cos(u), ringRadius * std::sin(u), 0);
        for (int s = 0; s <= sides; ++s) {
            float v = 2 * kPi * s / sides;
            Vector3 n(std::cos(v) * std::cos(u), std::cos(v) * std::sin(u), std::sin(v));
            m->vertices.push_back({centre + n * tubeRadius, n});
        }
    }
    AddGridIndices(*m, rings, sides);
    m->RecalculateBounds();
    return m;
}

Bounds MeshRenderer::bounds() const {
    // The filter is remembered between calls and looked up again once destroyed; a failed lookup
    // is repeated on the next call.
    if (!filter_ || filter_->isDestroyed()) filter_ = gameObject().GetComponent<MeshFilter>();
    const Transform& t = transform();
    if (!filter_ || !filter_->sharedMesh) return {t.position(), Vector3(0.0f)};
    const Bounds& local = filter_->sharedMesh->bounds;
    glm::mat4 m = t.localToWorld();
    Vector3 lo(1e30f), hi(-1e30f);
    // The bits of `i` pick the corner's signs: 5 is (+, -, +). All eight are needed because
    // rotation can make any of them the extreme; a unit cube turned 45 degrees about y gets a box
    // about 1.41 wide.
    for (int i = 0; i < 8; ++i) {
        Vector3 corner =
            local.center + local.extents() * Vector3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        Vector3 w(m * glm::vec4(corner, 1.0f));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    return Bounds::FromMinMax(lo, hi);
}

// Playing again while a burst is running restarts it from the beginning.
void ParticleSystem::Play() {
    playing_ = true;
    elapsed_ = 0;
}
void ParticleSystem::Stop() {
    playing_ = false;
}
void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}
void ParticleSystem::Update() {
    if (!playing_) return;
    elapsed_ += Time::deltaTime();
    if (elapsed_ >= startLifetime) playing_ = false;
}
Vector3 ParticleSystem::ParticlePosition(int i) const {
    // A fixed fan of directions: the same burst every time, no random draws taken from the game.
    float golden = 2.39996323f;
    // Heights are spread evenly: with 16 particles `y` goes from 0.9375 down to -0.9375, and the
    // abs below folds the lower half upwards. `r` is taken from the same `y`, which keeps the
    // direction at unit length.
    float y = 1.0f - (i + 0.5f) * 2.0f / static_cast<float>(std::max(1, burstCount));
    float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
    Vector3 dir(r * std::cos(golden * i), std::abs(y), r * std::sin(golden * i));
    // Straight-line motion from the object's present position, so a burst moves along with its
    // object.
    return transform().position() + dir * startSpeed * elapsed_;
}

void TrailRenderer::OnEnable() {
    // Resetting the count is enough: the ring may start at any slot, and slots outside the count
    // are not read.
    count_ = 0;
}
void TrailRenderer::Update() {
    // A jump back (a revive, a restart) starts a fresh trail instead of drawing a streak across.
    Vector3 p = transform().position() + offset;
    if (count_ > 0 && Distance(p, points_[head_]) > 5.0f) count_ = 0;
    head_ = (head_ + 1) % kMaxPoints;
    points_[head_] = p;
    times_[head_] = Time::time();
    count_ = std::min(count_ + 1, kMaxPoints);
    // Points are stored in time order, so expiry only shortens the count from the old end. The two
    // newest stay whatever their age.
    while (count_ > 2) {
        // Adding kMaxPoints keeps the left side of % from going negative: head 2 with 5 points
        // gives (2 - 5 + 1 + 48) % 48 = 46, and the points sit in 46, 47, 0, 1, 2.
        int oldest = (head_ - count_ + 1 + kMaxPoints) % kMaxPoints;
        if (Time::time() - times_[oldest] <= time) break;
        --count_;
    }
}
// `i` must be below pointCount(); it is not checked here.
Vector3 TrailRenderer::Point(int i, float& age) const {
    int k = (head_ - i + kMaxPoints) % kMaxPoints;
    age = static_cast<float>(Time::time() - times_[k]);
    return points_[k];
}

int TrailRenderer::BuildStrip(const Vector3& eye, TrailVertex* out) const {
    if (time <= 0.0f || width <= 0.0f) return 0;
    // The path: where the object is now, then the recorded points, newest first.
    Vector3 path[kMaxPoints + 1];
    float ages[kMaxPoints + 1];
    path[0] = transform().position() + offset;
    ages[0] = 0.0f;
    int n = 1;
    for (int i = 0; i < count_; ++i) {
        float age = 0.0f;
        const Vector3 p = Point(i, age);
        // A step of almost no length would give no usable direction for the ribbon's side.
        if (Distance(p, path[n - 1]) < 1e-3f) continue;  // the newest is usually where the object is
        path[n] = p;
        ages[n] = age;
        ++n;
    }
    if (n < 2) return 0;
    // How far the ribbon's cross-section at `p` (its full width along `side`) stays off the sphere's
    // outline, as the smallest angle seen from the eye: negative where it would be drawn over the sphere.
    const float halfWidth = width * 0.5f;
    const Vector3 toCentre = transform().position() - eye;
    const float centreDistance = glm::length(toCentre);
    // From inside the sphere there is no outline, and asin below would get an argument above 1.
    if (clearRadius > 0.0f && centreDistance <= clearRadius) return 0;
    // Angular radius of the sphere: 0.5 at a distance of 10 gives asin(0.05), about 0.05 radians.
    const float outline = clearRadius > 0.0f ? std::asin(clearRadius / centreDistance) : 0.0f;
    // Perpendicular to both the path and the line of sight, which turns the ribbon to the eye.
    // Movement straight along the line of sight has no such direction, hence the fixed fallback.
    auto sideOf = [&](const Vector3& along, const Vector3& p) {
        const Vector3 across = glm::cross(along, p - eye);
        return glm::length(across) > 1e-6f ? glm::normalize(across) : Vector3(1.0f, 0.0f, 0.0f);
    };
    auto clearance = [&](const Vector3& p, const Vector3& side) {
        if (clearRadius <= 0.0f) return 1.0f;
        float least = 10.0f;
        // Nine samples over the full starting width, even for points where the ribbon will be
        // drawn narrower.
        for (int k = -4; k <= 4; ++k) {
            const Vector3 toPoint = p + side * (halfWidth * static_cast<float>(k) / 4.0f) - eye;
            const float d = glm::length(toPoint);
            if (d < 1e-4f) return -1.0f;
            // Rounding can push the cosine just past 1, where acos would return NaN.
            const float cosine = std::clamp(glm::dot(toCentre, toPoint) / (centreDistance * d), -1.0f, 1.0f);
            least = std::min(least, std::acos(cosine));
        }
        return least - outline - kClearAngle;
    };
    // Each point's across, from the path a few points either side: the recorded steps of a lane change
    // zigzag a little.
    Vector3 sides[kMaxPoints + 1];
    for (int i = 0; i < n; ++i)
        sides[i] = sideOf(path[std::max(i - 2, 0)] - path[std::min(i + 2, n - 1)], path[i]);
    // The ribbon runs from where the path first clears the outline (a point found on the step that
    // crosses it) to the last point before it would meet it again.
    int first = 0;
    if (clearance(path[0], sides[0]) < 0.0f) {
        while (first + 1 < n && clearance(path[first + 1], sides[first + 1]) < 0.0f) ++first;
        if (first + 1 == n) return 0;
        auto at = [&](float t, Vector3& p, Vector3& side) {
            p = Lerp(path[first], path[first + 1], t);
            side = Normalize(Lerp(sides[first], sides[first + 1], t));
            if (side == Vector3(0.0f)) side = sides[first + 1];
        };
        float inside = 0.0f, outside = 1.0f;
        Vector3 p, side;
        // Twelve halvings narrow the crossing to 1/4096 of the step. `outside` is used afterwards
        // because it is the end known to be clear.
        for (int i = 0; i < 12; ++i) {
            const float mid = 0.5f * (inside + outside);
            at(mid, p, side);
            (clearance(p, side) < 0.0f ? inside : outside) = mid;
        }
        at(outside, path[first], sides[first]);
        // The moved start needs a matching age, or the fade would not begin at 1 there.
        ages[first] = Lerp(ages[first], ages[first + 1], outside);
    }
    int last = first;
    while (last + 1 < n && clearance(path[last + 1], sides[last + 1]) >= 0.0f) ++last;
    const float startAge = ages[first], span = ages[last] - startAge;
    // A lone point makes no strip, and `span` is a divisor below.
    if (last == first || span <= 1e-4f) return 0;
    // Across the path and across the line of sight; widest and brightest at the start, narrowing and
    // fading to nothing at the tail.
    int v = 0;
    for (int i = first; i <= last; ++i) {
        const Vector3& side = sides[i];
        // Runs from 1 at the start to 0 at the last point: with ages from 0.05 to 0.30, a point
        // aged 0.175 gets 0.5 and half the width.
        const float left = 1.0f - (ages[i] - startAge) / span;
        const float half = halfWidth * left;
        out[v++] = {path[i] - side * half, left, -1.0f};
        out[v++] = {path[i] + side * half, left, 1.0f};
    }
    return v;
}

namespace {
Camera* gMainCamera = nullptr;
}
RenderSettings& RenderSettings::Get() {
    static RenderSettings settings;
    return settings;
}
Camera* Camera::main() {
    return gMainCamera;
}
void Camera::Awake() {
    // The camera that woke last becomes the main one.
    gMainCamera = this;
}
void Camera::OnDestroy() {
    // Only the current main camera clears the pointer, so destroying an older one leaves its
    // successor in place. No earlier camera is restored.
    if (gMainCamera == this) gMainCamera = nullptr;
}

namespace {
// glm::rotate multiplies on the right, so a vector is turned about z first, then x, then y. An x
// angle of 90 sends the forward axis (0, 0, 1) to (0, -1, 0), straight down.
glm::mat4 RotationOf(const Transform& t) {
    Vector3 e = t.eulerAngles();
    glm::mat4 m(1.0f);
    m = glm::rotate(m, glm::radians(e.y), Vector3(0, 1, 0));
    m = glm::rotate(m, glm::radians(e.x), Vector3(1, 0, 0));
    m = glm::rotate(m, glm::radians(e.z), Vector3(0, 0, 1));
    return m;
}
}  // namespace

Vector3 Camera::forward() const {
    return Vector3(RotationOf(transform()) * glm::vec4(0, 0, 1, 0));
}
Vector3 Camera::up() const {
    return Vector3(RotationOf(transform()) * glm::vec4(0, 1, 0, 0));
}
Vector3 Camera::right() const {
    return Vector3(RotationOf(transform()) * glm::vec4(1, 0, 0, 0));
}

// `screen.z` is measured along forward(), not along the slanted ray. At 60 degrees and depth 10
// the half height is 5.77; on a 1920 x 1080 screen the half width is 10.26, so pixel (1920, 540)
// lands 10.26 to the right of the axis.
Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    float ndcX = w > 0 ? screen.x / w * 2.0f - 1.0f : 0.0f;
    float ndcY = h > 0 ? screen.y / h * 2.0f - 1.0f : 0.0f;
    float halfH = screen.z * std::tan(glm::radians(fieldOfView) * 0.5f);
    float halfW = halfH * (h > 0 ? w / h : 1.0f);
    return transform().position() + forward() * screen.z + right() * (ndcX * halfW) + up() * (ndcY * halfH);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    Vector3 d = world - transform().position();
    float depth = glm::dot(d, forward());
    float halfH = depth * std::tan(glm::radians(fieldOfView) * 0.5f);
    float halfW = halfH * (h > 0 ? w / h : 1.0f);
    // A point level with the camera has zero depth and so zero half sizes; it maps to the screen's
    // centre with z = 0, so callers need to look at z before using x and y.
    float ndcX = halfW != 0.0f ? glm::dot(d, right()) / halfW : 0.0f;
    float ndcY = halfH != 0.0f ? glm::dot(d, up()) / halfH : 0.0f;
    return {(ndcX + 1.0f) * 0.5f * w, (ndcY + 1.0f) * 0.5f * h, depth};
}

}  // namespace platform
