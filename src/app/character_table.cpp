#include "app/character_table.h"

#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <tuple>

#include <nlohmann/json.hpp>

#include "platform/data/data_file.h"

using nlohmann::json;
using platform::Mesh;
using platform::Vector3;

namespace character_mesh {
namespace {
constexpr float kPi = 3.14159265358979f;

struct Triangle {
    Vector3 a, b, c;
};
using Soup = std::vector<Triangle>;

// A closed surface given over a (u, v) grid, u around, v from pole to pole.
Soup Grid(int columns, int rows, const std::function<Vector3(float u, float v)>& at) {
    Soup soup;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            float u0 = float(c) / columns, u1 = float(c + 1) / columns;
            float v0 = float(r) / rows, v1 = float(r + 1) / rows;
            Vector3 p00 = at(u0, v0), p10 = at(u1, v0), p01 = at(u0, v1), p11 = at(u1, v1);
            soup.push_back({p00, p01, p10});
            soup.push_back({p10, p01, p11});
        }
    // Outward faces are the front ones: turn the whole surface if its volume comes out negative.
    double volume = 0;
    for (const auto& t : soup) volume += glm::dot(t.a, glm::cross(t.b, t.c));
    if (volume < 0)
        for (auto& t : soup) std::swap(t.b, t.c);
    return soup;
}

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
        for (const auto& t : soup) {
            Vector3 n = platform::Normalize(glm::cross(t.b - t.a, t.c - t.a));
            for (const Vector3& p : {t.a, t.b, t.c}) {
                m->indices.push_back(static_cast<uint16_t>(m->vertices.size()));
                m->vertices.push_back({p, n});
            }
        }
    } else {
        std::map<std::tuple<long, long, long>, uint16_t> index;
        auto key = [](const Vector3& p) {
            return std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f));
        };
        for (const auto& t : soup) {
            Vector3 n = glm::cross(t.b - t.a, t.c - t.a);  // area-weighted
            for (const Vector3& p : {t.a, t.b, t.c}) {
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

std::shared_ptr<Mesh> Gem(int detail) {
    // The twenty faces: every triple of corners at the edge length from each other.
    std::vector<Vector3> c = IcosahedronCorners();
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
                          for (const Vector3& tip : tips)
                              r += depth * std::pow(std::max(0.0f, glm::dot(n, tip)), sharpness);
                          return n * r;
                      }),
                 false);
}

std::shared_ptr<Mesh> Superellipsoid(float exponent) {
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
    const float ring = 1.0f, tube = 0.08f, a = tilt * kPi / 180.0f;
    Soup band = Grid(48, 10, [=](float u, float v) {
        float theta = 2 * kPi * u, phi = 2 * kPi * v;
        Vector3 p((ring + tube * std::cos(phi)) * std::cos(theta), tube * std::sin(phi) * 0.35f,
                  (ring + tube * std::cos(phi)) * std::sin(theta));
        // Tilted about the forward axis, so the ring shows as the ball rolls.
        return Vector3(p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a), p.z);
    });
    soup.insert(soup.end(), band.begin(), band.end());
    return Build("planet", std::move(soup), false);
}
}  // namespace character_mesh

namespace {

using Fields = platform::DataObject;

std::shared_ptr<Mesh> ReadMesh(Fields f) {
    const std::string shape = f.Text("shape");
    std::shared_ptr<Mesh> mesh;
    if (shape == "sphere") {
        mesh = character_mesh::Sphere();
    } else if (shape == "gem") {
        mesh = character_mesh::Gem(f.Integer("detail", 0, 2));
    } else if (shape == "ribbed") {
        int ribs = f.Integer("ribs", 3, 24);
        mesh = character_mesh::Ribbed(ribs, f.Number("depth", 0.0, 0.4));
    } else if (shape == "spiky") {
        float depth = f.Number("depth", 0.0, 0.6);
        mesh = character_mesh::Spiky(depth, f.Number("sharpness", 2.0, 200.0));
    } else if (shape == "superellipsoid") {
        mesh = character_mesh::Superellipsoid(f.Number("exponent", 0.1, 2.0));
    } else if (shape == "planet") {
        float core = f.Number("core", 0.3, 0.9);
        mesh = character_mesh::Planet(core, f.Number("tilt", 0.0, 60.0));
    } else {
        f.Fail(f.At("shape"), "must be one of sphere, gem, ribbed, spiky, superellipsoid, planet");
    }
    f.Done();
    return mesh;
}

platform::Color ReadColor(const json& v, const Fields& owner, const std::string& where) {
    if (!v.is_array() || v.size() != 3)
        owner.Fail(where, "must be a list of three numbers (red, green, blue)");
    float c[3];
    for (std::size_t i = 0; i < 3; ++i) {
        if (!v[i].is_number()) owner.Fail(where + "[" + std::to_string(i) + "]", "must be a number");
        double d = v[i].get<double>();
        if (!std::isfinite(d) || d < 0 || d > 1)
            owner.Fail(where + "[" + std::to_string(i) + "]", "must be in 0..1");
        c[i] = static_cast<float>(d);
    }
    return {c[0], c[1], c[2], 1.0f};
}

}  // namespace

namespace {

std::vector<CharacterLook> ReadCharacters(const json& doc, const std::string& file) {
    Fields top(file, doc, "");
    const json& list = top.Take("characters");
    top.Done();
    if (!list.is_array()) top.Fail("characters", "must be a list");
    if (list.empty()) top.Fail("characters", "must list at least one character");
    if (list.size() > 64) top.Fail("characters", "lists more than 64 characters");

    std::vector<CharacterLook> looks;
    std::set<std::string> keys;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string path = "characters[" + std::to_string(i) + "]";
        Fields f(file, list[i], path);
        CharacterLook look;
        look.name = f.Text("name");
        // The upper-cased name is the owned flag's preference key: plain words only, so it can never
        // be mistaken for another setting.
        if (look.name.empty() || look.name.size() > 24)
            f.Fail(f.At("name"), "must be 1 to 24 characters long");
        std::string key;
        for (unsigned char ch : look.name) {
            if (!std::isalnum(ch) && ch != ' ' && ch != '-')
                f.Fail(f.At("name"), "may hold only letters, digits, spaces and hyphens");
            key += static_cast<char>(std::toupper(ch));
        }
        if (!keys.insert(key).second)
            f.Fail(f.At("name"), "'" + look.name + "' is already used (names ignore case)");
        look.price = f.Integer("price", 0, 1000000);
        look.free = f.Bool("free");
        if (i == 0 && !look.free) f.Fail(f.At("free"), "the first character must be free");
        look.mesh = ReadMesh(Fields(file, f.Take("mesh"), f.At("mesh")));
        look.material =
            std::make_shared<platform::Material>(look.name, ReadColor(f.Take("color"), f, f.At("color")));
        f.Done();
        looks.push_back(std::move(look));
    }
    return looks;
}

}  // namespace

std::vector<CharacterLook> ParseCharacterTable(const std::string& text, const std::string& file) {
    try {
        return ReadCharacters(platform::ParseDataJson(text, file), file);
    } catch (const platform::DataFileError& error) {
        throw CharacterTableError(error.what());
    }
}

std::vector<CharacterLook> LoadCharacterTable(const std::string& path) {
    std::string text;
    try {
        text = platform::ReadDataFile(path);
    } catch (const platform::DataFileError& error) {
        throw CharacterTableError(error.what());
    }
    return ParseCharacterTable(text, platform::DataFileName(path));
}
