#pragma once
// What is drawn: shared meshes and materials, renderers, 3D text, particle effects, the camera.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace platform {

struct Vertex {
    Vector3 position;
    Vector3 normal;
};

// Generated once per run and shared by every renderer that shows it.
class Mesh {
  public:
    std::string name;
    Bounds bounds;  // local
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;

    static std::shared_ptr<Mesh> Cube();                                     // 1 x 1 x 1, centred
    static std::shared_ptr<Mesh> Sphere(int rings = 12, int segments = 18);  // diameter 1
    static std::shared_ptr<Mesh> Cylinder(int segments = 20);                // diameter 1, height 1, axis y
    static std::shared_ptr<Mesh> Torus(float ringRadius = 0.5f, float tubeRadius = 0.12f, int rings = 24,
                                       int sides = 10);  // ring in the x-y plane
    void RecalculateBounds();
};

class Material {
  public:
    explicit Material(std::string n, Color c = {}) : name(std::move(n)), color(c) {}
    std::string name;
    Color color;
    bool unlit = false;
    float rim = 0.0f;    // strength of a bright edge that lifts the object off what is behind it
    float bevel = 0.0f;  // width in world units of the darkened edges of a block (0: none)
    float glow = 0.0f;   // 0..1: how much of its own colour shows whatever the light (coins shine)
};

class MeshFilter : public Component {
  public:
    std::shared_ptr<Mesh> sharedMesh;
};

class MeshRenderer : public Component {
  public:
    std::shared_ptr<Material> sharedMaterial;
    // World-space box around the mesh of this object's MeshFilter; empty at the position without one.
    Bounds bounds() const;

  private:
    mutable MeshFilter* filter_ = nullptr;
};

class TextMesh : public Component {
  public:
    std::string text;
    Color color{1, 1, 1, 1};
    float characterSize = 1.0f;  // world height of a line
};

// A burst of particles, simulated here and drawn by the backend.
class ParticleSystem : public Component {
  public:
    float startLifetime = 1.0f;  // seconds a particle lives (the lifetime multiplier)
    float startSpeed = 3.0f;
    float startSize = 0.2f;
    int burstCount = 16;
    Color startColor{1, 1, 1, 1};
    bool playOnAwake = true;

    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    float elapsed() const { return elapsed_; }
    // Particle i's position at the current moment, for drawing.
    Vector3 ParticlePosition(int i) const;

    void OnEnable() override;
    void Update() override;

  private:
    bool playing_ = false;
    float elapsed_ = 0;
};

// One corner of a trail's ribbon: `fade` from 1 where it starts down to 0 at its tail, `across` -1 and +1
// on its two edges.
struct TrailVertex {
    Vector3 position;
    float fade;
    float across;
};

// A tapered ribbon along the recent path of its object (the ball's trail), facing the camera; the backend
// adds it onto what is behind it. It starts where it leaves the outline of a sphere of `clearRadius` about
// the object, as the camera sees it, so it never crosses the ball's face, and it narrows and fades to
// nothing at its tail.
class TrailRenderer : public Component {
  public:
    static constexpr int kMaxPoints = 48;
    static constexpr int kMaxVertices = 2 * (kMaxPoints + 1);
    static constexpr float kClearAngle = 0.003f;  // radians kept between the ribbon and the outline
    float time = 0.3f;                            // seconds a point of the path stays
    float width = 0.5f;          // across, where the ribbon starts; it narrows to nothing at the tail
    Vector3 offset{0.0f};        // from the object's position
    float clearRadius = 0.0f;    // of the sphere about the object that the ribbon stays off (0: none)
    Color color{1, 1, 1, 0.5f};  // added onto what is behind, in proportion to its alpha

    void OnEnable() override;
    void Update() override;
    // Points from the newest; `age` in seconds.
    int pointCount() const { return count_; }
    Vector3 Point(int i, float& age) const;
    // The ribbon as seen from `eye`, as a triangle strip into `out` (room for kMaxVertices); the number
    // of vertices written, 0 when there is nothing to draw.
    int BuildStrip(const Vector3& eye, TrailVertex* out) const;

  private:
    Vector3 points_[kMaxPoints];
    double times_[kMaxPoints];
    int head_ = 0, count_ = 0;
};

class Camera : public Component {
  public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 200.0f;
    Color backgroundColor{0.08f, 0.09f, 0.16f, 1};

    static Camera* main();
    // Screen pixels (origin bottom left) to a world point `depth` units in front of the camera.
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    // The reverse: a world point to screen pixels, with its depth in front of the camera as z (a point
    // behind the camera has a negative z, and its x and y are mirrored).
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 forward() const;
    Vector3 up() const;
    Vector3 right() const;

    void Awake() override;
    void OnDestroy() override;
};

// How the world is lit and what surrounds it; read by the renderer every frame. A screen sets it.
struct RenderSettings {
    Color skyTop{0.36f, 0.55f, 0.86f, 1};
    Color skyHorizon{0.80f, 0.88f, 0.96f, 1};     // also the fog's colour, so the track melts into the sky
    float fogStart = 18.0f, fogEnd = 42.0f;       // distances from the camera
    Vector3 lightDirection{-0.35f, -0.8f, 0.5f};  // the way the key light travels
    Color lightColor{1.0f, 0.94f, 0.84f, 1};
    Color ambientSky{0.52f, 0.56f, 0.66f, 1}, ambientGround{0.40f, 0.37f, 0.38f, 1};
    // A soft dark disc on upward faces at and below a point (the ball's lowest), widening and fading as
    // the point rises above them.
    bool shadow = false;
    Vector3 shadowCenter{0.0f};
    float shadowRadius = 0.6f, shadowStrength = 0.45f;

    static RenderSettings& Get();
};

}  // namespace platform
