/*
 * Makes ball shapes from formulas. A shape starts as a soup of loose triangles, either from Grid,
 * which samples a surface function, or from an icosahedron cut finer in Gem; Build then scales the
 * soup to a common size and turns it into an indexed mesh with flat or smooth normals. Normals
 * follow the winding, so triangles must face outwards before they reach Build. Nothing is cached:
 * a call works out a new mesh.
 */
#include "app/character_mesh.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

using platform::Mesh;
using platform::Vector3;

namespace character_mesh {
namespace {
constexpr float kPi = 3.14159265358979f;

struct Triangle {
    Vector3 a, b, c;
};
using Soup = std::vector<Triangle>;

// A closed surface given over a (u, v) grid, u around, v from pole to pole. Each corner of the grid is
// worked out once: the shapes are made while the game starts.
Soup Grid(int columns, int rows, const std::function<Vector3(float u, float v)>& at) {
    // One more corner than cells each way: the last column repeats the first at u = 1. A 32 by 20
    // grid has 33 * 21 = 693 corners and 1280 triangles.
    std::vector<Vector3> corners(static_cast<std::size_t>((columns + 1) * (rows + 1)));
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c)
            corners[static_cast<std::size_t>(r * (columns + 1) + c)] =
                at(float(c) / columns, float(r) / rows);
    auto corner = [&](int c, int r) { return corners[static_cast<std::size_t>(r * (columns + 1) + c)]; };
    Soup soup;
    soup.reserve(static_cast<std::size_t>(2 * columns * rows));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // Where a row shrinks to a pole, two of these corners meet and one of the two
            // triangles has practically no area, so it adds next to nothing to smooth normals.
            Vector3 p00 = corner(c, r), p10 = corner(c + 1, r), p01 = corner(c, r + 1),
                    p11 = corner(c + 1, r + 1);
            soup.push_back({p00, p01, p10});
            soup.push_back({p10, p01, p11});
        }
    // Outward faces are the front ones: turn the whole surface if its volume comes out negative.
    double volume = 0;
    // Each term is six times the signed volume of the tetrahedron from the origin to the face.
    // Only the sign of the sum matters, and it means something only for a closed surface.
    for (const auto& t : soup) volume += glm::dot(t.a, glm::cross(t.b, t.c));
    if (volume < 0)
        for (auto& t : soup) std::swap(t.b, t.c);
    return soup;
}

// v = 0 is the top pole (0, 1, 0) and v = 1 the bottom one; on the equator u = 0 points along x
// and u = 0.25 along z.
Vector3 UnitSphere(float u, float v) {
    float theta = 2 * kPi * u, phi = kPi * v;
    return {std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
}

// Centres the triangles on the origin and fits them into the unit box.
void Fit(Soup& soup) {
    Vector3 lo(1e30f), hi(-1e30f);
    for (const auto& t : soup)
        for (const Vector3& p : {t.a, t.b, t.c}) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    Vector3 centre = (lo + hi) * 0.5f, size = hi - lo;
    // One scale for the three axes keeps the proportions: a 2 by 2 by 1 box becomes 1 by 1 by 0.5.
    // The 1e-6 keeps a soup without size from dividing by zero.
    float scale = 1.0f / std::max({size.x, size.y, size.z, 1e-6f});
    for (auto& t : soup)
        for (Vector3* p : {&t.a, &t.b, &t.c}) *p = (*p - centre) * scale;
}

// Smooth shading shares a vertex (and averages the normals) wherever the surface meets itself: along
// the grid's seam and at its poles.
std::shared_ptr<Mesh> Build(const std::string& name, Soup soup, bool flat) {
    Fit(soup);
    auto m = std::make_shared<Mesh>();
    m->name = name;
    if (flat) {
        // Corners are not shared here, so that a face keeps a single normal across its whole area.
        for (const auto& t : soup) {
            Vector3 n = platform::Normalize(glm::cross(t.b - t.a, t.c - t.a));
            for (const Vector3& p : {t.a, t.b, t.c}) {
                m->indices.push_back(static_cast<uint16_t>(m->vertices.size()));
                m->vertices.push_back({p, n});
            }
        }
    } else {
        // Points are the same where they round alike to a ten-thousandth of the ball's size.
        struct Key {
            long x, y, z;
            bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
        };
        struct KeyHash {
            std::size_t operator()(const Key& k) const {
                return std::hash<long>()(k.x) ^ (std::hash<long>()(k.y) * 31) ^
                       (std::hash<long>()(k.z) * 1031);
            }
        };
        std::unordered_map<Key, uint16_t, KeyHash> index;
        index.reserve(soup.size() * 3);
        // Sine and cosine at u = 1 do not land exactly on their values at u = 0; rounding lets
        // 0.49996 and 0.50004 both become 5000 and share a vertex.
        auto key = [](const Vector3& p) {
            return Key{std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
        };
        for (const auto& t : soup) {
            Vector3 n = glm::cross(t.b - t.a, t.c - t.a);  // area-weighted
            for (const Vector3& p : {t.a, t.b, t.c}) {
                // The index offered is the vertex count before the push, which is where a new
                // point then lands; a known point keeps its old index.
                auto [it, added] = index.try_emplace(key(p), static_cast<uint16_t>(m->vertices.size()));
                if (added) m->vertices.push_back({p, Vector3(0.0f)});
                m->vertices[it->second].normal += n;
                m->indices.push_back(it->second);
            }
        }
        for (auto& v : m->vertices) v.normal = platform::Normalize(v.normal);
    }
    m->RecalculateBounds();
    return m;
}

// The icosahedron's twelve corners, on the unit sphere.
std::vector<Vector3> IcosahedronCorners() {
    // The golden ratio, about 1.618: the corners are (±1, ±g, 0) and its two cyclic shifts, 3 * 4
    // = 12 in all.
    const float g = (1.0f + std::sqrt(5.0f)) * 0.5f;
    std::vector<Vector3> v;
    for (float s : {-1.0f, 1.0f})
        for (float t : {-g, g}) {
            v.push_back(platform::Normalize({s, t, 0}));
            v.push_back(platform::Normalize({0, s, t}));
            v.push_back(platform::Normalize({t, 0, s}));
        }
    return v;
}
}  // namespace

std::shared_ptr<Mesh> Sphere() {
    return Build("sphere", Grid(32, 20, UnitSphere), false);
}

// Each step of detail quadruples the faces: 20, 80, 320. Flat shading takes three vertices a face
// and indices have 16 bits, so detail 5, with 61440 vertices, is the highest that fits.
std::shared_ptr<Mesh> Gem(int detail) {
    // The twenty faces: every triple of corners at the edge length from each other.
    std::vector<Vector3> c = IcosahedronCorners();
    // Neighbours are about 1.05 apart and the next nearest corners about 1.70, so the 1% margin
    // below absorbs rounding without letting in a wrong pair.
    float edge = 1e30f;
    for (std::size_t i = 1; i < c.size(); ++i) edge = std::min(edge, glm::distance(c[0], c[i]));
    auto near = [&](std::size_t i, std::size_t j) { return glm::distance(c[i], c[j]) < edge * 1.01f; };
    Soup soup;
    for (std::size_t i = 0; i < c.size(); ++i)
        for (std::size_t j = i + 1; j < c.size(); ++j)
            for (std::size_t k = j + 1; k < c.size(); ++k)
                if (near(i, j) && near(j, k) && near(i, k)) soup.push_back({c[i], c[j], c[k]});
    for (int d = 0; d < detail; ++d) {
        Soup finer;
        for (const auto& t : soup) {
            // Edge midpoints are pushed out onto the sphere; Normalize makes halving the sums
            // needless.
            Vector3 ab = platform::Normalize(t.a + t.b), bc = platform::Normalize(t.b + t.c),
                    ca = platform::Normalize(t.c + t.a);
            finer.push_back({t.a, ab, ca});
            finer.push_back({ab, t.b, bc});
            finer.push_back({ca, bc, t.c});
            finer.push_back({ab, bc, ca});
        }
        soup = std::move(finer);
    }
    // The surface is convex: a face looks away from the centre.
    for (auto& t : soup)
        if (glm::dot(glm::cross(t.b - t.a, t.c - t.a), t.a + t.b + t.c) < 0) std::swap(t.b, t.c);
    return Build("gem", std::move(soup), true);
}

std::shared_ptr<Mesh> Ribbed(int ribs, float depth) {
    return Build("ribbed",
                 Grid(ribs * 8, 24,
                      [=](float u, float v) {
                          // Runs from 0 on a ridge to 1 midway between two: depth 0.2 gives radius
                          // 0.8 there on the equator. The sine fades the grooves out at the poles,
                          // where the columns meet. A whole number of ribs, at least 1, makes the
                          // seam close.
                          float groove = 0.5f - 0.5f * std::cos(2 * kPi * ribs * u);
                          return UnitSphere(u, v) * (1.0f - depth * groove * std::sin(kPi * v));
                      }),
                 false);
}

std::shared_ptr<Mesh> Spiky(float depth, float sharpness) {
    const std::vector<Vector3> tips = IcosahedronCorners();
    return Build("spiky",
                 Grid(72, 48,
                      [&](float u, float v) {
                          Vector3 n = UnitSphere(u, v);
                          float r = 1.0f;
                          // The dot product is the cosine of the angle to the tip, so a higher
                          // sharpness narrows the spike: 0.9 to the power 20 is about 0.12.
                          // Negative cosines are cut to 0, since pow gives NaN for them with a
                          // fractional exponent.
                          for (const Vector3& tip : tips)
                              r += depth * std::pow(std::max(0.0f, glm::dot(n, tip)), sharpness);
                          return n * r;
                      }),
                 false);
}

std::shared_ptr<Mesh> Superellipsoid(float exponent) {
    // Exponent 1 keeps the sphere, smaller ones swell it towards a cube, and 2 gives an
    // octahedron. The sign is put back so that points stay in their octant.
    auto signedPow = [=](float x) { return std::copysign(std::pow(std::abs(x), exponent), x); };
    return Build("superellipsoid",
                 Grid(40, 28,
                      [&](float u, float v) {
                          Vector3 n = UnitSphere(u, v);
                          return Vector3(signedPow(n.x), signedPow(n.y), signedPow(n.z));
                      }),
                 false);
}

std::shared_ptr<Mesh> Planet(float core, float tilt) {
    Soup soup = Grid(32, 20, [=](float u, float v) { return UnitSphere(u, v) * core; });
    // The ring reaches out to 1.08 and sets the size Fit scales by: a core of 0.6 ends with radius
    // 0.6 / 2.16, about 0.28. The tilt is in degrees.
    const float ring = 1.0f, tube = 0.08f, a = tilt * kPi / 180.0f;
    Soup band = Grid(48, 10, [=](float u, float v) {
        float theta = 2 * kPi * u, phi = 2 * kPi * v;
        Vector3 p((ring + tube * std::cos(phi)) * std::cos(theta), tube * std::sin(phi) * 0.35f,
                  (ring + tube * std::cos(phi)) * std::sin(theta));
        // Tilted about the forward axis, so the ring shows as the ball rolls.
        return Vector3(p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a), p.z);
    });
    // Joined only after Grid has turned each closed surface outwards by itself; one volume test
    // over both could hide an inward ring behind the core.
    soup.insert(soup.end(), band.begin(), band.end());
    return Build("planet", std::move(soup), false);
}
}  // namespace character_mesh
