/*
 * Draws the world through OpenGL ES: RenderFrame gathers the runtime's objects into a list of
 * instances, draws solids, sky, see-through things and trails, runs the overlay passes and
 * resolves the result to the window. Under a strong dim it also hashes the scene, and once two
 * frames in a row match it keeps a picture and shows that instead of drawing. Renderer forwards to
 * Impl, which owns the GL objects, so the context must be current from Init to destruction. Init
 * comes before any frame, and DeferSceneShaders before Init.
 */
#include "platform/gles/renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <unordered_map>

#include "platform/core/runtime.h"
#include "platform/device/debug.h"
#include "platform/gles/block_font.h"
#include "platform/gles/gl_util.h"
#include "platform/gles/shaders.h"

namespace platform::gles {

namespace {
// Locations 0 and 1 are the mesh's own position and normal; the per-instance data fills 2 to 10.
// Upload, DrawRange and the mesh shader have to agree on this layout.
constexpr GLuint kInstanceFirstAttribute = 2;
// A veil at least this opaque is a dim: what the scene does under it is hardly seen, so a scene that
// stands still there is shown from a picture of it (see Renderer::Impl::Key).
constexpr float kStillUnder = 0.5f;

Vector3 ToVec(const Color& c) {
    return {c.r, c.g, c.b};
}

// Tells one frame's scene from another's: FNV-1a over 32-bit words of what the scene pass draws from.
class SceneKey {
  public:
    // Hashes whole 4-byte words; a shorter tail is left out, so a lone bool or byte would not
    // change the key. The word is copied with memcpy because the data need not be aligned for a
    // uint32_t.
    void Add(const void* data, std::size_t bytes) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i + 4 <= bytes; i += 4) {
            uint32_t word;
            std::memcpy(&word, p + i, 4);
            hash_ = (hash_ ^ word) * 1099511628211ull;
        }
    }
    void Add(const Color& c) { Add(&c, sizeof c); }
    template <typename T>
    void AddValue(T value) {
        Add(&value, sizeof value);
    }
    uint64_t value() const { return hash_; }

  private:
    uint64_t hash_ = 14695981039346656037ull;
};

// The format of the window's frame, which a copy resolving its samples must match exactly.
GLenum WindowFormat() {
    // Leaves the window's framebuffer bound, so a caller that was drawing elsewhere must bind its
    // own again. Five red bits mean RGB565; otherwise alpha bits decide between RGBA8 and RGB8.
    GLint red = 0, alpha = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetIntegerv(GL_RED_BITS, &red);
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    return red == 5 ? GL_RGB565 : alpha > 0 ? GL_RGBA8 : GL_RGB8;
}
}  // namespace

// Holds the GL objects and the frame's lists. items_, trails_ and the camera fields are refilled
// by each frame that draws the scene and mean nothing outside it; meshes_ and the programs live
// until the destructor.
struct Renderer::Impl {
    explicit Impl(Renderer& owner);
    ~Impl();
    bool Init(int samples, std::string& error, bool drawToWindow);
    bool PrepareScene(std::string& error);
    // A frame that needs the scene's shaders before they were asked for makes them then (unless they wait
    // for PrepareScene); should that fail, the scene is not drawn and the reason is logged once.
    bool SceneReady() {
        if (meshProgram_ && skyProgram_ && trailProgram_) return true;
        if (deferScene_) return false;
        std::string error;
        if (!sceneError_.empty() || PrepareScene(error)) return sceneError_.empty();
        Debug::Log("renderer: " + error);
        return false;
    }
    void RenderFrame(int width, int height);
    void RenderEmpty(int width, int height);
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);
    bool ReadScenePixels(std::vector<uint8_t>& rgba, int& width, int& height);
    void KeepScene(int width, int height);
    void ReadFrame(std::vector<uint8_t>& rgba, int width, int height);

    // One mesh's buffers, made by Upload on first use. The mesh's address is the key in meshes_,
    // and holding the mesh also keeps that address from passing to another one.
    struct MeshGpu {
        std::shared_ptr<Mesh> mesh;  // kept alive while its buffers exist
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    // Uploaded byte for byte: 33 floats without padding, 132 bytes an instance. DrawRange finds
    // the fields with offsetof, so a new field needs an attribute there and in the shader.
    struct Instance {
        float model[16];
        float normal[9];
        float color[4];
        float params[4];  // x: unlit, y: rim, z: bevel width, w: glow
    };
    // One mesh to draw, waiting to be sorted. `mesh` points into meshes_, whose elements keep
    // their address when the map grows.
    struct Item {
        MeshGpu* mesh;
        bool transparent;
        bool mirrored;  // a negative scale turns its faces' winding round
        float depth;    // along the view, for drawing see-through things far to near
        Instance instance;
    };

    void EnsureTargets(int width, int height);
    MeshGpu* Upload(const std::shared_ptr<Mesh>& mesh);
    void Collect();
    void Add(MeshGpu* mesh, const glm::mat4& model, const Color& color, bool unlit, float rim,
             float bevel = 0.0f, float glow = 0.0f);
    void BuildTrails();
    void DrawTrails();
    void DrawSky();
    void DrawItems();
    void DrawRange(std::size_t from, std::size_t to, bool cull = false);
    void Resolve(int width, int height);
    uint64_t Key(int width, int height, const Color& veil) const;
    void KeepStill(uint64_t key, int width, int height, const Color& veil);
    void ShowStill(int width, int height);
    void FillScreen(const Color& color);
    void DropStill();
    // The framebuffer that scene and overlays are drawn into: the window, the multisampled target,
    // or the plain one without samples. It has to be bound again after any detour through another
    // framebuffer.
    GLuint SceneFrame() const { return drawToWindow_ ? 0 : samples_ > 0 ? msaaFbo_ : plainFbo_; }

    GLuint meshProgram_ = 0, skyProgram_ = 0;
    GLuint instanceBuffer_ = 0;
    // In bytes; it grows by at least doubling and never shrinks.
    GLsizeiptr instanceCapacity_ = 0;
    GLuint skyVao_ = 0;
    GLuint msaaFbo_ = 0, msaaColor_ = 0, msaaDepth_ = 0;
    GLuint plainFbo_ = 0, plainColor_ = 0, plainDepth_ = 0;
    // Also set when drawing to the window, where no targets are made, since ReadPixels takes its
    // size from here.
    int targetWidth_ = 0, targetHeight_ = 0;
    int samples_ = 0, windowSamples_ = 0;
    bool drawToWindow_ = false;
    bool deferScene_ = false;
    std::string sceneError_;  // why the scene's shaders could not be made, once they could not
    bool drawn_ = false;
    // The scene of the frame just drawn, before its overlays, when that frame was asked to keep it.
    std::vector<uint8_t> scene_;
    int sceneWidth_ = 0, sceneHeight_ = 0;
    bool sceneKept_ = false;

    // The scene kept, with the dim laid over it, while the dim lies over it and it stands still: made
    // from the frame that showed both unchanged twice running, dropped with the dim. `lastKey_` is the
    // previous dimmed frame's.
    GLuint stillProgram_ = 0, stillTexture_ = 0, stillFbo_ = 0;
    GLint stillColor_ = -1;
    int stillWidth_ = 0, stillHeight_ = 0;
    bool haveStill_ = false, haveLastKey_ = false;
    bool stillBlits_ = false;  // shown by a blit (a frame of single samples), else drawn
    uint64_t stillKey_ = 0, lastKey_ = 0;

    std::unordered_map<const Mesh*, MeshGpu> meshes_;
    MeshGpu* block_ = nullptr;  // particles and caption cells
    // The frame's trails: their ribbons share one vertex buffer, sized once; each is one strip.
    static constexpr std::size_t kMaxTrails = 4;
    // Borrowed pointers, good for the frame that collected them.
    std::vector<const TrailRenderer*> trails_;
    std::array<TrailVertex, kMaxTrails * TrailRenderer::kMaxVertices> trailVertices_{};
    struct TrailStrip {
        GLint first;
        GLsizei count;
        Color color;
    };
    std::array<TrailStrip, kMaxTrails> trailStrips_{};
    std::size_t trailStripCount_ = 0;
    GLuint trailProgram_ = 0, trailVao_ = 0, trailVbo_ = 0;
    std::vector<Item> items_;
    std::vector<Instance> upload_;
    Renderer& owner_;  // its overlay passes and the frame's figures

    glm::mat4 view_{1.0f}, projection_{1.0f};
    Vector3 cameraPosition_{0.0f}, cameraForward_{0, 0, 1};

    struct Uniforms {
        GLint viewProj, cameraPos, lightDir, lightColor, ambientSky, ambientGround, fogColor, fog, shadow,
            shadowStrength;
    } u_{};
    struct SkyUniforms {
        GLint invViewProj, cameraPos, top, horizon, sunDir;
    } sky_{};
    struct TrailUniforms {
        GLint viewProj, cameraPos, fog, color;
    } trailU_{};
};

// Room for 1024 items up front, so frames up to that size do not allocate for these lists.
Renderer::Impl::Impl(Renderer& owner) : owner_(owner) {
    items_.reserve(1024);
    upload_.reserve(1024);
    trails_.reserve(kMaxTrails);
}

// The glDelete calls ignore names that are still 0 (targets never made, shaders never asked for),
// so a renderer whose Init failed halfway is torn down the same way.
Renderer::Impl::~Impl() {
    for (auto& [key, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    DropStill();
    glDeleteProgram(stillProgram_);
    GLuint fbos[] = {msaaFbo_, plainFbo_};
    glDeleteFramebuffers(2, fbos);
    GLuint rbs[] = {msaaColor_, msaaDepth_, plainColor_, plainDepth_};
    glDeleteRenderbuffers(4, rbs);
    glDeleteBuffers(1, &instanceBuffer_);
    glDeleteVertexArrays(1, &skyVao_);
    glDeleteProgram(meshProgram_);
    glDeleteProgram(skyProgram_);
    glDeleteBuffers(1, &trailVbo_);
    glDeleteVertexArrays(1, &trailVao_);
    glDeleteProgram(trailProgram_);
}

// Ends the deferral, then links the three programs once. A failure is remembered in sceneError_
// and handed to later calls without compiling again.
bool Renderer::Impl::PrepareScene(std::string& error) {
    deferScene_ = false;
    if (meshProgram_ && skyProgram_ && trailProgram_) return true;
    if (!sceneError_.empty()) {
        error = sceneError_;
        return false;
    }
    meshProgram_ = LinkProgram("mesh", shaders::kMeshVertex, shaders::kMeshFragment, error);
    // Each program is made only if the one before it linked, so `error` keeps the first failure's
    // text.
    if (meshProgram_) skyProgram_ = LinkProgram("sky", shaders::kSkyVertex, shaders::kSkyFragment, error);
    if (skyProgram_)
        trailProgram_ = LinkProgram("trail", shaders::kTrailVertex, shaders::kTrailFragment, error);
    if (!meshProgram_ || !skyProgram_ || !trailProgram_) {
        sceneError_ = error;
        return false;
    }
    auto at = [&](const char* name) { return glGetUniformLocation(meshProgram_, name); };
    // Filled by position, so this order must match the members of Uniforms; the same holds for the
    // sky's and the trail's below. A name the linker dropped gives -1, which the glUniform calls
    // ignore.
    u_ = {at("uViewProj"),      at("uCameraPos"), at("uLightDir"), at("uLightColor"), at("uAmbientSky"),
          at("uAmbientGround"), at("uFogColor"),  at("uFog"),      at("uShadow"),     at("uShadowStrength")};
    auto sky = [&](const char* name) { return glGetUniformLocation(skyProgram_, name); };
    sky_ = {sky("uInvViewProj"), sky("uCameraPos"), sky("uTop"), sky("uHorizon"), sky("uSunDir")};
    auto trail = [&](const char* name) { return glGetUniformLocation(trailProgram_, name); };
    trailU_ = {trail("uViewProj"), trail("uCameraPos"), trail("uFog"), trail("uColor")};
    return true;
}

bool Renderer::Impl::Init(int samples, std::string& error, bool drawToWindow) {
    drawToWindow_ = drawToWindow;
    if (!deferScene_ && !PrepareScene(error)) return false;

    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    if (drawToWindow) {
        // The window's own samples, whatever it was given.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        GLint windowSamples = 0;
        glGetIntegerv(GL_SAMPLES, &windowSamples);
        windowSamples_ = windowSamples;
    }
    // A request for 8 samples where the driver allows 4 becomes 4. One sample is treated as none,
    // which spares the multisampled target and its extra blit.
    samples_ = drawToWindow ? 0 : std::clamp(samples, 0, static_cast<int>(maxSamples));
    if (samples_ == 1) samples_ = 0;

    glGenBuffers(1, &instanceBuffer_);
    // Has no attributes: the sky and FillScreen bind it to draw three vertices that read nothing
    // from a buffer.
    glGenVertexArrays(1, &skyVao_);
    // The pointer stays good for the renderer's life, as entries of meshes_ are not erased.
    block_ = Upload(Mesh::Cube());
    glGenVertexArrays(1, &trailVao_);
    glGenBuffers(1, &trailVbo_);
    glBindVertexArray(trailVao_);
    glBindBuffer(GL_ARRAY_BUFFER, trailVbo_);
    // As large as trailVertices_, so BuildTrails can write any frame's ribbons into it without
    // making it grow.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof trailVertices_), nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TrailVertex),
                          reinterpret_cast<const void*>(offsetof(TrailVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(TrailVertex),
                          reinterpret_cast<const void*>(offsetof(TrailVertex, fade)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ResetState();
    // GL keeps an error until it is read, so one check here covers all the setup calls above.
    std::string gl = TakeError();
    if (!gl.empty()) {
        error = "setting up the renderer: " + gl;
        return false;
    }
    return true;
}

void Renderer::Impl::EnsureTargets(int width, int height) {
    if (width == targetWidth_ && height == targetHeight_ && (plainFbo_ || drawToWindow_)) return;
    targetWidth_ = width;
    targetHeight_ = height;
    if (drawToWindow_) return;
    auto make = [&](GLuint& fbo, GLuint& color, GLuint& depth, int samples) {
        // Names are made once; a later change of size only replaces the storage behind them.
        if (!fbo) glGenFramebuffers(1, &fbo);
        if (!color) glGenRenderbuffers(1, &color);
        if (!depth) glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    };
    if (samples_ > 0) make(msaaFbo_, msaaColor_, msaaDepth_, samples_);
    // Needed with samples too: the multisampled target resolves into this one, and ReadFrame reads
    // from it. Both are RGBA8 because a blit that resolves samples needs equal formats.
    make(plainFbo_, plainColor_, plainDepth_, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Uploads a mesh the first time its address is seen, so vertices or indices changed later do not
// reach the GPU. Indices are 16 bits wide, as DrawRange's GL_UNSIGNED_SHORT expects.
Renderer::Impl::MeshGpu* Renderer::Impl::Upload(const std::shared_ptr<Mesh>& mesh) {
    auto found = meshes_.find(mesh.get());
    if (found != meshes_.end()) return &found->second;
    MeshGpu& m = meshes_[mesh.get()];
    m.mesh = mesh;
    m.indexCount = static_cast<GLsizei>(mesh->indices.size());
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(Vertex)),
                 mesh->vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, normal)));
    // The index buffer's binding belongs to the vertex array, so it is made while m.vao is bound
    // and must not be cleared before m.vao is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint16_t)),
                 mesh->indices.data(), GL_STATIC_DRAW);
    // A divisor of 1 moves these attributes on once per instance instead of once per vertex. Their
    // pointers are set in DrawRange, since each batch starts elsewhere in the shared buffer.
    for (GLuint a = kInstanceFirstAttribute; a <= 10; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return &m;
}

void Renderer::Impl::Add(MeshGpu* mesh, const glm::mat4& model, const Color& color, bool unlit, float rim,
                         float bevel, float glow) {
    glm::mat3 linear(model);
    // A zero scale (a shrunk particle, a flattened object) has no normals and shows nothing.
    const float determinant = glm::determinant(linear);
    // A uniform scale s has a determinant of s cubed, so anything scaled below about 0.0001 is
    // dropped. This also keeps the inverse below from dividing by zero.
    if (std::abs(determinant) < 1e-12f) return;
    // The inverse transpose keeps normals at right angles to their surface under an uneven scale,
    // where the model matrix itself would tilt them.
    glm::mat3 normal = glm::inverseTranspose(linear);
    Item item;
    item.mesh = mesh;
    // A colour a rounding step short of 1 still counts as solid and gets culling, batching and
    // depth writes.
    item.transparent = color.a < 0.999f;
    item.mirrored = determinant < 0.0f;
    Vector3 p(model[3]);
    // Taken at the object's origin, so cameraPosition_ and cameraForward_ must be set before
    // Collect runs. Things behind the camera get a negative depth and stay in the list.
    item.depth = glm::dot(p - cameraPosition_, cameraForward_);
    std::memcpy(item.instance.model, glm::value_ptr(model), sizeof item.instance.model);
    std::memcpy(item.instance.normal, glm::value_ptr(normal), sizeof item.instance.normal);
    item.instance.color[0] = color.r;
    item.instance.color[1] = color.g;
    item.instance.color[2] = color.b;
    item.instance.color[3] = color.a;
    item.instance.params[0] = unlit ? 1.0f : 0.0f;
    item.instance.params[1] = rim;
    item.instance.params[2] = bevel;
    item.instance.params[3] = glow;
    items_.push_back(item);
}

// Rebuilds the item and trail lists from the active objects, in the runtime's order; DrawItems
// sorts the items later. A component is handled by the first cast that succeeds, and kinds not
// listed here are passed over.
void Renderer::Impl::Collect() {
    items_.clear();
    trails_.clear();
    Runtime::Get().ForEachObject([&](GameObject& o) {
        if (!o.activeInHierarchy()) return;
        for (const auto& c : o.components()) {
            if (c->isDestroyed() || !c->enabled()) continue;
            Component* component = c.get();
            if (auto* r = dynamic_cast<MeshRenderer*>(component)) {
                auto* filter = o.GetComponent<MeshFilter>();
                if (!filter || !filter->sharedMesh || !r->sharedMaterial) continue;
                const Material& m = *r->sharedMaterial;
                Add(Upload(filter->sharedMesh), o.transform().localToWorld(), m.color, m.unlit, m.rim,
                    m.bevel, m.glow);
            } else if (auto* ps = dynamic_cast<ParticleSystem*>(component)) {
                if (!ps->isPlaying() || ps->startLifetime <= 0.0f) continue;
                // t runs from 0 to 1 over the lifetime and the size falls with its square: three
                // quarters are left at t = 0.5 and nothing at t = 1, where Add drops the block.
                float t = Clamp01(ps->elapsed() / ps->startLifetime);
                float size = ps->startSize * (1.0f - t * t);
                for (int i = 0; i < ps->burstCount; ++i) {
                    glm::mat4 m = glm::translate(glm::mat4(1.0f), ps->ParticlePosition(i));
                    // Each block starts 0.7 radians further round than the one before, and all
                    // turn by 9 radians over the lifetime.
                    m = glm::rotate(m, 0.7f * static_cast<float>(i) + t * 9.0f, Vector3(0.6f, 1.0f, 0.3f));
                    m = glm::scale(m, Vector3(size));
                    Add(block_, m, ps->startColor, false, 0.3f, 0.0f, 0.5f);
                }
            } else if (auto* trail = dynamic_cast<TrailRenderer*>(component)) {
                // trailVertices_ has room for kMaxTrails ribbons, so trails found after the fourth
                // are not drawn.
                if (trails_.size() < kMaxTrails) trails_.push_back(trail);
            } else if (auto* text = dynamic_cast<TextMesh*>(component)) {
                // Seven rows share characterSize, so a size of 0.7 gives cells of 0.1. Characters
                // stand six columns apart with no gap after the last: two of them take 2 x 6 - 1 =
                // 11 columns.
                float cell = text->characterSize / kGlyphRows;
                int count = static_cast<int>(text->text.size());
                float width = static_cast<float>(count * (kGlyphColumns + 1) - 1);
                glm::mat4 base = o.transform().localToWorld();
                for (int ch = 0; ch < count; ++ch) {
                    const uint8_t* rows = Glyph(text->text[static_cast<std::size_t>(ch)]);
                    for (int row = 0; row < kGlyphRows; ++row)
                        for (int col = 0; col < kGlyphColumns; ++col) {
                            // Column 0 tests bit 4 and column 4 tests bit 0; unlit cells add no
                            // block.
                            if (!(rows[row] & (1u << (kGlyphColumns - 1 - col)))) continue;
                            // Centres the caption on the object's origin: of 11 columns the first
                            // lies at 0 - 5.5 + 0.5 = -5 and the last at 10 - 5.5 + 0.5 = 5. Rows
                            // count downwards while y goes up, so row 0 lands at y = 3 and row 6
                            // at -3.
                            float x =
                                (static_cast<float>(ch * (kGlyphColumns + 1) + col) - width * 0.5f + 0.5f);
                            float y = static_cast<float>(kGlyphRows - 1 - row) - kGlyphRows * 0.5f + 0.5f;
                            glm::mat4 m = glm::translate(base, Vector3(x * cell, y * cell, 0.0f));
                            m = glm::scale(m, Vector3(cell, cell, cell * 1.5f));
                            Add(block_, m, text->color, false, 0.2f);
                        }
                }
            }
        }
    });
}

// Runs after the camera is set, as BuildStrip is given its position. Strips are packed end to end:
// after one of 10 vertices a second of 6 starts at 10, and 16 are uploaded.
void Renderer::Impl::BuildTrails() {
    trailStripCount_ = 0;
    GLint used = 0;
    for (const TrailRenderer* t : trails_) {
        const int n = t->BuildStrip(cameraPosition_, trailVertices_.data() + used);
        // Fewer than four vertices do not make one piece of ribbon. `used` stays where it is, so
        // the next trail writes over them.
        if (n < 4) continue;
        trailStrips_[trailStripCount_++] = {used, n, t->color};
        used += n;
    }
    if (used == 0) return;
    glBindBuffer(GL_ARRAY_BUFFER, trailVbo_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(used * sizeof(TrailVertex)),
                    trailVertices_.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Comes after the solids, whose depth hides it, and after the see-through things. The strips need
// no sorting, because adding light gives the same sum in any order.
void Renderer::Impl::DrawTrails() {
    if (trailStripCount_ == 0) return;
    const RenderSettings& s = RenderSettings::Get();
    glUseProgram(trailProgram_);
    glm::mat4 viewProj = projection_ * view_;
    glUniformMatrix4fv(trailU_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(trailU_.cameraPos, 1, glm::value_ptr(cameraPosition_));
    glUniform2f(trailU_.fog, s.fogStart, s.fogEnd);
    // Added onto what is behind it, depth-tested so the ball and the blocks in front hide it, writing no
    // depth; the frame's alpha stays as it is.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);  // a ribbon, seen from either side
    glBindVertexArray(trailVao_);
    for (std::size_t i = 0; i < trailStripCount_; ++i) {
        const TrailStrip& strip = trailStrips_[i];
        const Color& c = strip.color;
        // The blend adds the source unscaled, so alpha is multiplied in here: a red of 1 at alpha
        // 0.5 goes in as 0.5.
        glUniform3f(trailU_.color, c.r * c.a, c.g * c.a, c.b * c.a);
        glDrawArrays(GL_TRIANGLE_STRIP, strip.first, strip.count);
        owner_.CountDrawCall();
    }
    ResetState();
}

void Renderer::Impl::DrawSky() {
    const RenderSettings& s = RenderSettings::Get();
    glUseProgram(skyProgram_);
    // The inverse of the matrix the solids are drawn with, leading from the screen back into the
    // world, so the sky follows the same camera.
    glm::mat4 inv = glm::inverse(projection_ * view_);
    glUniformMatrix4fv(sky_.invViewProj, 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(sky_.cameraPos, 1, glm::value_ptr(cameraPosition_));
    Vector3 top = ToVec(s.skyTop), horizon = ToVec(s.skyHorizon), sun = -Normalize(s.lightDirection);
    glUniform3fv(sky_.top, 1, glm::value_ptr(top));
    glUniform3fv(sky_.horizon, 1, glm::value_ptr(horizon));
    glUniform3fv(sky_.sunDir, 1, glm::value_ptr(sun));
    // At the far plane, depth-tested: only what no solid thing covers is shaded.
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    // The depth clear leaves 1, which is the far plane's own value: LEQUAL lets the sky pass
    // there, where LESS would reject it.
    glDepthFunc(GL_LEQUAL);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    owner_.CountDrawCall();
    ResetState();
}

void Renderer::Impl::DrawItems() {
    // Solids first, batched by mesh; then the sky behind them; then see-through things far to near.
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        // This test comes first because the two DrawRange calls below need solids and see-through
        // things in separate runs. Solids then go by mesh before depth, giving up a strict
        // near-to-far order for larger batches; see-through things go by depth alone, since
        // blending is right only from far to near.
        if (a.transparent != b.transparent) return !a.transparent;
        if (a.transparent) return a.depth > b.depth;
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        if (a.mirrored != b.mirrored) return !a.mirrored;
        return a.depth < b.depth;  // near first, so hidden pixels are not shaded
    });
    upload_.clear();
    // Uploaded in sorted order, so an item's index is also its place in the instance buffer.
    for (const Item& i : items_) upload_.push_back(i.instance);
    auto bytes = static_cast<GLsizeiptr>(upload_.size() * sizeof(Instance));
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // When 1024 instances (135,168 bytes) fill the buffer, one more makes room for 2048. A frame
    // that fits reuses the storage.
    if (bytes > instanceCapacity_) {
        instanceCapacity_ = std::max<GLsizeiptr>(bytes, instanceCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, instanceCapacity_, nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, upload_.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    std::size_t seeThrough = 0;
    while (seeThrough < items_.size() && !items_[seeThrough].transparent) ++seeThrough;
    // Solids show only their outsides: their inner faces are neither set up nor shaded.
    DrawRange(0, seeThrough, true);
    // Must come before the see-through things: they write no depth, so a sky drawn after them
    // would cover them.
    DrawSky();
    if (seeThrough < items_.size()) {
        BeginBlending(true);
        DrawRange(seeThrough, items_.size());
        EndBlending();
    }
    DrawTrails();
    ResetState();
}

// Draws items_ from `from` up to but not including `to`, out of the buffer DrawItems has just
// filled, with one call per run of neighbours sharing mesh and winding. Solids A A B take two
// calls; see-through A B A take three, as joining the two A would break the order by depth.
void Renderer::Impl::DrawRange(std::size_t from, std::size_t to, bool cull) {
    if (from >= to) return;
    const RenderSettings& s = RenderSettings::Get();
    glUseProgram(meshProgram_);
    // glVertexAttribPointer records the buffer bound at that moment, so this binding has to last
    // through the loop.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glm::mat4 viewProj = projection_ * view_;
    glUniformMatrix4fv(u_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(u_.cameraPos, 1, glm::value_ptr(cameraPosition_));
    Vector3 light = -Normalize(s.lightDirection);
    glUniform3fv(u_.lightDir, 1, glm::value_ptr(light));
    // Fog takes the horizon's colour, so distant things fade towards the sky behind them.
    Vector3 lightColor = ToVec(s.lightColor), ambientSky = ToVec(s.ambientSky),
            ambientGround = ToVec(s.ambientGround), fog = ToVec(s.skyHorizon);
    glUniform3fv(u_.lightColor, 1, glm::value_ptr(lightColor));
    glUniform3fv(u_.ambientSky, 1, glm::value_ptr(ambientSky));
    glUniform3fv(u_.ambientGround, 1, glm::value_ptr(ambientGround));
    glUniform3fv(u_.fogColor, 1, glm::value_ptr(fog));
    glUniform2f(u_.fog, s.fogStart, s.fogEnd);
    // No uniform says whether the shadow is on; when it is off, its radius goes in as 0.
    glUniform4f(u_.shadow, s.shadowCenter.x, s.shadowCenter.y, s.shadowCenter.z,
                s.shadow ? s.shadowRadius : 0.0f);
    glUniform1f(u_.shadowStrength, s.shadowStrength);

    std::size_t start = from;
    while (start < to) {
        std::size_t end = start + 1;
        const Item& first = items_[start];
        while (end < to && items_[end].mesh == first.mesh && items_[end].mirrored == first.mirrored) ++end;
        // The view is left-handed, so a solid's outer faces wind clockwise on the screen (the other way
        // round when mirrored).
        if (cull) {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            glFrontFace(first.mirrored ? GL_CCW : GL_CW);
        } else {
            glDisable(GL_CULL_FACE);
        }
        glBindVertexArray(first.mesh->vao);
        const auto stride = static_cast<GLsizei>(sizeof(Instance));
        // ES 3.0 has no base instance for a draw call, so a batch is chosen by moving the
        // attribute pointers: one that starts at item 3 reads from byte 3 x 132 = 396 on.
        auto offset = [&](std::size_t field) {
            return reinterpret_cast<const void*>(start * sizeof(Instance) + field);
        };
        // A matrix takes one location per column: the model's four go to 2 to 5, 16 bytes apart,
        // and the normal matrix's three to 6 to 8, 12 bytes apart.
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, stride,
                                  offset(offsetof(Instance, model) + c * 4 * sizeof(float)));
        for (GLuint c = 0; c < 3; ++c)
            glVertexAttribPointer(6 + c, 3, GL_FLOAT, GL_FALSE, stride,
                                  offset(offsetof(Instance, normal) + c * 3 * sizeof(float)));
        glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, offset(offsetof(Instance, color)));
        glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride, offset(offsetof(Instance, params)));
        auto count = static_cast<GLsizei>(end - start);
        glDrawElementsInstanced(GL_TRIANGLES, first.mesh->indexCount, GL_UNSIGNED_SHORT, nullptr, count);
        owner_.CountDrawCall(count);
        start = end;
    }
    // ResetState does not touch the winding, so GL's default is put back here for whatever draws
    // next.
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Ends a frame. With samples it takes two blits, first into the plain target and from there to the
// window, which leaves the finished frame in the plain target for ReadFrame. A frame drawn to the
// window needs neither.
void Renderer::Impl::Resolve(int width, int height) {
    drawn_ = true;
    if (drawToWindow_) return;
    if (samples_ > 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, plainFbo_);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, plainFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::Impl::RenderFrame(int width, int height) {
    // Cleared before the size check, so a frame without a size does not report the draw calls or
    // the kept scene of the one before.
    owner_.stats_ = {};
    sceneKept_ = false;
    if (width <= 0 || height <= 0) return;
    EnsureTargets(width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, SceneFrame());
    glViewport(0, 0, width, height);
    // Comes before the clear because glClear obeys the depth mask: with depth writes off the old
    // depth would stay.
    ResetState();
    glClearColor(0, 0, 0, 1);
    // Colour is left alone here: solids and sky together cover the whole frame, and so does a kept
    // picture. The branch that draws no scene clears colour itself.
    glClear(GL_DEPTH_BUFFER_BIT);

    const Veil veil = owner_.findVeil_ ? owner_.findVeil_() : Veil{};
    // A frame whose scene is read back alone draws it plainly: neither a kept picture (the dim is in it)
    // nor a veil folded into the background.
    const bool sceneWanted = owner_.sceneWanted_ && owner_.sceneWanted_();
    const bool veiled = veil.color.a > 0.0f && veil.foldable && !sceneWanted;
    // A weaker veil counts as veiled but not as dimmed, and the scene under it is drawn in every
    // frame.
    const bool dimmed = veiled && veil.color.a >= kStillUnder;
    bool veilLaid = false;
    const Camera* cam = Camera::main();
    float aspect = static_cast<float>(width) / static_cast<float>(height);
    // SceneReady is asked last because it may compile shaders, which a frame without a camera or
    // with its scene hidden should not wait for.
    if (cam && cam->gameObject().activeInHierarchy() && !veil.hidesScene && SceneReady()) {
        cameraPosition_ = cam->transform().position();
        cameraForward_ = cam->forward();
        Vector3 r = cam->right(), u = cam->up(), f = cameraForward_;
        // Left-handed view: x right, y up, z ahead, as the world's +z is the way the ball goes.
        view_ = glm::mat4(1.0f);
        // glm indexes columns first, so this writes the camera's axes into the rows. For a camera
        // at (0, 0, -10) looking along +z, view_[3][2] becomes 10: the world's origin lies 10
        // units ahead.
        for (int i = 0; i < 3; ++i) {
            view_[i][0] = r[i];
            view_[i][1] = u[i];
            view_[i][2] = f[i];
        }
        view_[3][0] = -glm::dot(r, cameraPosition_);
        view_[3][1] = -glm::dot(u, cameraPosition_);
        view_[3][2] = -glm::dot(f, cameraPosition_);
        // LH matches the left-handed view, and NO maps depth to -1..1, the range GL clips to.
        projection_ =
            glm::perspectiveLH_NO(glm::radians(cam->fieldOfView), aspect, cam->nearClip, cam->farClip);
        Collect();
        BuildTrails();
        if (!dimmed) {
            DropStill();
            DrawItems();
        } else {
            // Under a dim a scene that has stopped changing (a paused game) is drawn once more, kept,
            // and from then on only shown again through the dim.
            const uint64_t key = Key(width, height, veil.color);
            if (haveStill_ && key == stillKey_) {
                ShowStill(width, height);
                veilLaid = true;
            } else {
                DrawItems();
                // Copied before the overlays run, so the picture holds scene and dim alone. The
                // frame on screen has no dim in it yet, so veilLaid stays false. A dim still
                // fading in changes the key each time, and nothing is kept until it settles.
                if (haveLastKey_ && key == lastKey_) KeepStill(key, width, height, veil.color);
            }
            lastKey_ = key;
        }
        // An undimmed frame in between starts the comparison over, so only two dimmed frames in
        // direct succession can match.
        haveLastKey_ = dimmed;
    } else {
        DropStill();
        haveLastKey_ = false;
        // A camera that is inactive, or whose scene is hidden or not ready, still gives its
        // background; the horizon's colour serves when there is no camera.
        Color bg = cam ? cam->backgroundColor : RenderSettings::Get().skyHorizon;
        if (veiled) {
            // The veil is laid by the clear itself.
            const float a = veil.color.a;
            // Mixes by the veil's alpha: a red of 0.8 under black at 0.75 becomes 0.8 + (0 - 0.8)
            // x 0.75 = 0.2.
            bg = {bg.r + (veil.color.r - bg.r) * a, bg.g + (veil.color.g - bg.g) * a,
                  bg.b + (veil.color.b - bg.b) * a, 1.0f};
            veilLaid = true;
        }
        glClearColor(bg.r, bg.g, bg.b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (sceneWanted) KeepScene(width, height);
    // Run in list order, into the same framebuffer as the scene. veilLaid tells them that the veil
    // is already in the picture, so it need not be laid a second time.
    for (const OverlayPass& pass : owner_.overlays_) pass(width, height, veilLaid);
    Resolve(width, height);
}

void Renderer::Impl::KeepScene(int width, int height) {
    // A multisampled scene is resolved into the plain frame to be read; the overlays then go on in the
    // frame drawn into, and its resolve at the end overwrites the plain one.
    if (!drawToWindow_ && samples_ > 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, plainFbo_);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    ReadFrame(scene_, width, height);
    sceneWidth_ = width;
    sceneHeight_ = height;
    sceneKept_ = true;
    // ReadFrame leaves the window's framebuffer bound, and the overlays still have to go into the
    // scene's.
    glBindFramebuffer(GL_FRAMEBUFFER, SceneFrame());
}

// Hands out a copy of what KeepScene stored. When the last frame kept no scene it returns false
// and leaves the arguments untouched.
bool Renderer::Impl::ReadScenePixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!sceneKept_) return false;
    rgba = scene_;
    width = sceneWidth_;
    height = sceneHeight_;
    return true;
}

// A frame of the horizon's colour without scene or overlays. It sets no state of its own: the
// depth clear counts on depth writes being on, as ResetState leaves them.
void Renderer::Impl::RenderEmpty(int width, int height) {
    owner_.stats_ = {};
    sceneKept_ = false;
    if (width <= 0 || height <= 0) return;
    EnsureTargets(width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, SceneFrame());
    glViewport(0, 0, width, height);
    const Color& c = RenderSettings::Get().skyHorizon;
    glClearColor(c.r, c.g, c.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Resolve(width, height);
}

// Hashes what the scene pass draws from, in a fixed order. A new material value or render setting
// used by that pass has to be added here, or a change in it under a dim would leave the old
// picture on the screen.
uint64_t Renderer::Impl::Key(int width, int height, const Color& veil) const {
    SceneKey key;
    key.AddValue(width);
    key.AddValue(height);
    key.Add(veil);
    key.Add(glm::value_ptr(view_), sizeof(float) * 16);
    key.Add(glm::value_ptr(projection_), sizeof(float) * 16);
    for (const Item& item : items_) {
        // A thing turning where it stands (a coin, a magnet) does not count as a change: under a dim it
        // is not worth a frame, and the picture shows it as it was. Where it is, its size, its colour do.
        key.AddValue(reinterpret_cast<uintptr_t>(item.mesh));
        // Rounded, so that the turn's own rounding errors do not count either (a thousandth of a unit
        // is far below a pixel).
        const float* m = item.instance.model;
        // Pairs each axis's squared length, which a turn leaves alone and a scale changes, with
        // one coordinate of the position. At 1024 steps a unit, x = 2.0 and x = 2.0004 both give
        // 2048, while 2.001 gives 2049.
        for (int c = 0; c < 3; ++c) {
            const float* axis = m + 4 * c;
            const float length = axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2];
            key.AddValue(std::lround(length * 1024.0f));
            key.AddValue(std::lround(m[12 + c] * 1024.0f));
        }
        key.Add(item.instance.color, sizeof item.instance.color);
        key.Add(item.instance.params, sizeof item.instance.params);
    }
    // A trail counts by where it runs: one behind a ball at rest lies all on one spot and shows
    // nothing, however its points come and go.
    for (const TrailRenderer* t : trails_) {
        long last[3] = {0, 0, 0};
        // Step 0 is the trail's live end, the object's position plus the offset; steps 1 to
        // pointCount() are its stored points, hence the <=. A point that rounds to the spot added
        // last is skipped.
        for (int i = 0; i <= t->pointCount(); ++i) {
            float age = 0.0f;
            const Vector3 p = i == 0 ? t->transform().position() + t->offset : t->Point(i - 1, age);
            const long at[3] = {std::lround(p.x * 1024.0f), std::lround(p.y * 1024.0f),
                                std::lround(p.z * 1024.0f)};
            if (i > 0 && at[0] == last[0] && at[1] == last[1] && at[2] == last[2]) continue;
            key.Add(at, sizeof at);
            std::memcpy(last, at, sizeof at);
        }
        // Closes the trail: without it, two trails of one spot each would hash like one trail
        // running through both.
        key.AddValue(-1L);
    }
    const RenderSettings& s = RenderSettings::Get();
    for (const Color* c : {&s.skyTop, &s.skyHorizon, &s.lightColor, &s.ambientSky, &s.ambientGround})
        key.Add(*c);
    // The shadow flag goes in as a float because SceneKey reads whole 4-byte words and would pass
    // over a bool.
    for (float f : {s.fogStart, s.fogEnd, s.shadowRadius, s.shadowStrength, s.shadow ? 1.0f : 0.0f})
        key.AddValue(f);
    key.Add(&s.lightDirection, sizeof s.lightDirection);
    key.Add(&s.shadowCenter, sizeof s.shadowCenter);
    return key.value();
}

// Expects the scene in SceneFrame without its dim, as DrawItems has just left it. It copies that
// into a texture, lays the veil over the copy and notes the key, then binds SceneFrame again for
// the overlays.
void Renderer::Impl::KeepStill(uint64_t key, int width, int height, const Color& veil) {
    if (!stillProgram_) {
        std::string error;
        stillProgram_ = LinkProgram("still", shaders::kStillVertex, shaders::kStillFragment, error);
        if (!stillProgram_) {
            // Without it every frame draws the scene, as it would without a dim.
            Debug::Log("renderer: " + error);
            return;
        }
        stillColor_ = glGetUniformLocation(stillProgram_, "uColor");
        // glUniform1i writes to the program in use. Unit 0 is where ShowStill binds the picture,
        // and the program remembers it, so setting it once is enough.
        glUseProgram(stillProgram_);
        glUniform1i(glGetUniformLocation(stillProgram_, "uStill"), 0);
        glUseProgram(0);
    }
    // glTexStorage2D fixes a texture's size for good, so a new size needs a new texture.
    if (!stillTexture_ || width != stillWidth_ || height != stillHeight_) {
        DropStill();
        glBindFramebuffer(GL_FRAMEBUFFER, SceneFrame());
        GLint samples = 0;
        // Answers for the bound framebuffer, which is why the scene's was bound just before.
        glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
        stillBlits_ = samples == 0;
        // A copy that resolves the window's samples must have the window's format.
        const GLenum format = drawToWindow_ && !stillBlits_ ? WindowFormat() : GL_RGBA8;
        glGenTextures(1, &stillTexture_);
        glBindTexture(GL_TEXTURE_2D, stillTexture_);
        glTexStorage2D(GL_TEXTURE_2D, 1, format, width, height);
        // The picture is shown pixel for pixel, so nothing needs smoothing, and this filter asks
        // for no mipmaps.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &stillFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, stillFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, stillTexture_, 0);
        stillWidth_ = width;
        stillHeight_ = height;
    }
    // Where the scene's frame is multisampled this blit also resolves it, which requires equal
    // rectangles on both sides.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, SceneFrame());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, stillFbo_);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // The dim is laid over the picture once, so showing it again is a plain copy.
    glBindFramebuffer(GL_FRAMEBUFFER, stillFbo_);
    // No depth test, as the picture's framebuffer has no depth attached. The alpha factors keep an
    // opaque picture opaque.
    BeginBlending(false);
    FillScreen(veil);
    EndBlending();
    ResetState();
    glBindFramebuffer(GL_FRAMEBUFFER, SceneFrame());
    haveStill_ = true;
    stillKey_ = key;
}

// Draws with whatever blending and depth state the caller has set. stillProgram_ must be linked by
// then, which holds because both callers need KeepStill to have got that far.
void Renderer::Impl::FillScreen(const Color& color) {
    glUseProgram(stillProgram_);
    glUniform4f(stillColor_, color.r, color.g, color.b, color.a);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

// Counts as one draw call either way, the blit included. Only colour comes back: depth stays as
// the frame's clear left it, so the overlays meet no scene depth.
void Renderer::Impl::ShowStill(int width, int height) {
    owner_.CountDrawCall();
    if (stillBlits_) {
        // Into a frame of single samples a blit copies, the cheapest full pass where a processor draws.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, stillFbo_);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // Sets reading and drawing back to the scene's frame in one call.
        glBindFramebuffer(GL_FRAMEBUFFER, SceneFrame());
        return;
    }
    // A multisampled frame cannot be blitted into.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, stillTexture_);
    // KeepStill only runs with an alpha of 0.5 or more, so -1 cannot be a dim's: it marks the fill
    // that shows the bound picture.
    FillScreen({0.0f, 0.0f, 0.0f, -1.0f});
    glBindTexture(GL_TEXTURE_2D, 0);
    ResetState();
}

// The flag falls even when there is no texture to delete. The program stays, since it does not
// depend on the size and the next dim can use it again.
void Renderer::Impl::DropStill() {
    haveStill_ = false;
    if (!stillTexture_) return;
    glDeleteFramebuffers(1, &stillFbo_);
    glDeleteTextures(1, &stillTexture_);
    stillFbo_ = stillTexture_ = 0;
    stillWidth_ = stillHeight_ = 0;
}

// Fails until a first frame has been finished; the size is the last frame's. When drawing to the
// window, call it before the buffers are swapped, as the back buffer's content is undefined
// afterwards.
bool Renderer::Impl::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!drawn_) return false;
    width = targetWidth_;
    height = targetHeight_;
    ReadFrame(rgba, width, height);
    return true;
}

// What the frame drawn into holds now (the window's, or the plain frame's), rows top first.
void Renderer::Impl::ReadFrame(std::vector<uint8_t>& rgba, int width, int height) {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    rgba.resize(row * static_cast<std::size_t>(height));
    // A multisampled window's frame is read through a plain copy, made for this capture only.
    GLuint copyFbo = 0, copyColor = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint windowSamples = 0;
    // Asked only for the window: offscreen, the plain target already holds single samples.
    if (drawToWindow_) glGetIntegerv(GL_SAMPLE_BUFFERS, &windowSamples);
    if (windowSamples > 0) {
        const GLenum format = WindowFormat();
        glGenFramebuffers(1, &copyFbo);
        glGenRenderbuffers(1, &copyColor);
        glBindRenderbuffer(GL_RENDERBUFFER, copyColor);
        glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copyFbo);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, copyColor);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, copyFbo);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawToWindow_ ? 0 : plainFbo_);
    }
    // Rows are packed without padding whatever was set before, so each fills exactly width x 4
    // bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (copyFbo) {
        glDeleteFramebuffers(1, &copyFbo);
        glDeleteRenderbuffers(1, &copyColor);
    }
    // GL's rows run bottom first; images top first.
    std::vector<uint8_t> line(row);
    // Swaps rows from the outside in through one spare line: of 5 rows, 0 changes with 4 and 1
    // with 3, while row 2 is already in place.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = rgba.data() + static_cast<std::size_t>(y) * row;
        uint8_t* b = rgba.data() + static_cast<std::size_t>(height - 1 - y) * row;
        std::memcpy(line.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, line.data(), row);
    }
}

// Impl keeps a reference to this object for its overlays and figures, so a Renderer must stay at
// the address it was made at.
Renderer::Renderer() : impl_(std::make_unique<Impl>(*this)) {}
// Defined here because the unique_ptr can delete Impl only where its type is complete.
Renderer::~Renderer() = default;
bool Renderer::ReadScenePixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    return impl_->ReadScenePixels(rgba, width, height);
}
bool Renderer::Init(int samples, std::string& error, bool drawToWindow) {
    return impl_->Init(samples, error, drawToWindow);
}
// Has to come before Init, which otherwise links the scene's programs at once. Until PrepareScene
// is called, RenderFrame clears to the background and still runs the overlays.
void Renderer::DeferSceneShaders() {
    impl_->deferScene_ = true;
}
bool Renderer::PrepareScene(std::string& error) {
    return impl_->PrepareScene(error);
}
void Renderer::RenderFrame(int width, int height) {
    impl_->RenderFrame(width, height);
}
void Renderer::RenderEmpty(int width, int height) {
    impl_->RenderEmpty(width, height);
}
// Blocks until GL has carried out every command given so far.
void Renderer::Finish() {
    glFinish();
}
bool Renderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    return impl_->ReadPixels(rgba, width, height);
}
// The count in use since Init, which can be lower than the one asked for; 0 means no
// multisampling.
int Renderer::samples() const {
    return impl_->drawToWindow_ ? impl_->windowSamples_ : impl_->samples_;
}

}  // namespace platform::gles
