#pragma once
// The OpenGL ES 3.0 renderer shared by every windowed backend. It draws what the runtime's scene holds:
// the sky, meshes batched by mesh (one instanced draw call each, whatever the track holds), particles
// and 3D captions, then any overlay passes (the UI), into a multisampled frame that it resolves for
// presenting and for screen captures. Needs a current ES 3.0 context for every call.
#include <GLES3/gl3.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/scene/scene.h"

namespace platform::gles {

struct FrameStats {
    int drawCalls = 0;
    int instances = 0;
};

// Drawn after the 3D scene into the same (multisampled) frame, before it is resolved. Called with
// the frame's size in pixels; the GL state is the one ResetState() leaves, and must be left so.
using OverlayPass = std::function<void(int width, int height)>;

class Renderer {
  public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Compiles the shaders and asks for `samples`-fold multisampling (fewer where the device has
    // fewer). False with `error` set when the device cannot draw. `drawToWindow` draws straight into the
    // default frame buffer, which then needs a depth buffer of its own, with no multisampling of ours:
    // where every pixel is dear (a browser drawing in software) the copy out of an own frame costs more
    // than the scene. Its pixels can then be read only before the frame is presented.
    bool Init(int samples, std::string& error, bool drawToWindow = false);
    // Draws the scene at `width` x `height` pixels and leaves it in the default frame buffer.
    void RenderFrame(int width, int height);
    // Clears the frame and presents nothing else (what a frame costs without a scene).
    void RenderEmpty(int width, int height);
    // Waits until the device has carried out every command given so far (benchmarks).
    void Finish() { glFinish(); }
    // The last frame drawn, RGBA rows top first. False when nothing has been drawn yet.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);

    void AddOverlay(OverlayPass pass) { overlays_.push_back(std::move(pass)); }
    // For overlay passes, so a frame's draw calls are counted in one place.
    void CountDrawCall(int instances = 1) {
        ++stats_.drawCalls;
        stats_.instances += instances;
    }
    const FrameStats& stats() const { return stats_; }
    int samples() const { return samples_; }

  private:
    struct MeshGpu {
        std::shared_ptr<Mesh> mesh;  // kept alive while its buffers exist
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    struct Instance {
        float model[16];
        float normal[9];
        float color[4];
        float params[4];  // x: unlit, y: rim, z: bevel width, w: glow
    };
    struct Item {
        MeshGpu* mesh;
        bool transparent;
        float depth;  // along the view, for drawing see-through things far to near
        Instance instance;
    };

    void EnsureTargets(int width, int height);
    MeshGpu* Upload(const std::shared_ptr<Mesh>& mesh);
    void Collect();
    void Add(MeshGpu* mesh, const glm::mat4& model, const Color& color, bool unlit, float rim,
             float bevel = 0.0f, float glow = 0.0f);
    void BuildTrails();
    void DrawSky();
    void DrawItems();
    void DrawRange(std::size_t from, std::size_t to);
    void Resolve(int width, int height);
    GLuint SceneFrame() const { return drawToWindow_ ? 0 : samples_ > 0 ? msaaFbo_ : plainFbo_; }

    GLuint meshProgram_ = 0, skyProgram_ = 0;
    GLuint instanceBuffer_ = 0;
    GLsizeiptr instanceCapacity_ = 0;
    GLuint skyVao_ = 0;
    GLuint msaaFbo_ = 0, msaaColor_ = 0, msaaDepth_ = 0;
    GLuint plainFbo_ = 0, plainColor_ = 0, plainDepth_ = 0;
    int targetWidth_ = 0, targetHeight_ = 0;
    int samples_ = 0;
    bool drawToWindow_ = false;
    bool drawn_ = false;

    std::unordered_map<const Mesh*, MeshGpu> meshes_;
    MeshGpu* block_ = nullptr;  // particles and caption cells
    MeshGpu* trail_ = nullptr;  // every trail of the frame, rebuilt each frame
    std::vector<const TrailRenderer*> trails_;
    std::vector<Vertex> trailVertices_;
    std::vector<uint16_t> trailIndices_;
    std::vector<Item> items_;
    std::vector<Instance> upload_;
    std::vector<OverlayPass> overlays_;
    FrameStats stats_;

    glm::mat4 view_{1.0f}, projection_{1.0f};
    Vector3 cameraPosition_{0.0f}, cameraForward_{0, 0, 1};

    struct Uniforms {
        GLint viewProj, cameraPos, lightDir, lightColor, ambientSky, ambientGround, fogColor, fog, shadow,
            shadowStrength;
    } u_{};
    struct SkyUniforms {
        GLint invViewProj, cameraPos, top, horizon, sunDir;
    } sky_{};
};

}  // namespace platform::gles
