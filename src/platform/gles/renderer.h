#pragma once
// The OpenGL ES 3.0 renderer shared by every windowed backend. It draws what the runtime's scene holds:
// the sky, meshes batched by mesh (one instanced draw call each, whatever the track holds), particles
// and 3D captions, then any overlay passes (the UI), into the window's own frame (multisampled by the
// window where it can be) or into a multisampled frame of its own that it resolves for presenting. Under
// an overlay's dim, a scene that stands still is drawn once and shown again from a picture of it. Opaque
// meshes are drawn as closed solids: only their outer faces. Needs a current ES 3.0 context for every
// call.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/scene.h"

namespace platform::gles {

struct FrameStats {
    int drawCalls = 0;
    int instances = 0;
};

// Drawn after the 3D scene into the same (multisampled) frame, before it is resolved. Called with
// the frame's size in pixels, and whether the renderer has already laid the overlay's veil (see
// Veil); the GL state is the one ResetState() leaves, and must be left so.
using OverlayPass = std::function<void(int width, int height, bool veiled)>;

// One plain colour an overlay lays over the whole screen (a dim, an advertisement's cover), found before
// the frame is drawn. The renderer may lay it itself, folded into what it draws under it: over a scene
// that stands still, a picture of the scene kept from an earlier frame; over a scene it hides, the
// background colour. The overlay then leaves the veil out and draws what it has under the veil in
// colours mixed towards the veil's.
struct Veil {
    Color color{0.0f, 0.0f, 0.0f, 0.0f};  // alpha 0: no veil
    bool hidesScene = false;              // opaque enough that the scene need not be drawn under it
    bool foldable = false;                // the overlay can draw what lies under it after it
};

class Renderer {
  public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Compiles the shaders and asks for `samples`-fold multisampling (fewer where the device has
    // fewer). False with `error` set when the device cannot draw. `drawToWindow` draws straight into the
    // default frame buffer, which then needs a depth buffer of its own, with no multisampling of ours
    // (the window's, if it has any): the copies out of an own frame cost more than the scene where every
    // pixel is dear, and their memory. Its pixels can then be read only before the frame is presented.
    bool Init(int samples, std::string& error, bool drawToWindow = false);
    // Called before Init: the scene's shaders (meshes, sky) are compiled by PrepareScene instead of by
    // Init. Until then a frame shows the camera's background colour under the overlays, so the first
    // frame is on screen without waiting for them.
    void DeferSceneShaders();
    // Compiles the scene's shaders if they are not yet. False with `error` set when the device cannot.
    bool PrepareScene(std::string& error);
    // Draws the scene at `width` x `height` pixels and leaves it in the default frame buffer.
    void RenderFrame(int width, int height);
    // Clears the frame and presents nothing else (what a frame costs without a scene).
    void RenderEmpty(int width, int height);
    // Waits until the device has carried out every command given so far (benchmarks).
    void Finish();
    // The last frame drawn, RGBA rows top first. False when nothing has been drawn yet.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);
    // Asked every frame before the overlays are drawn: while it says so, the frame's scene alone is read
    // back and kept, so only the frames that want a picture of the scene pay for the copy.
    void KeepSceneWhen(std::function<bool()> wanted) { sceneWanted_ = std::move(wanted); }
    // The scene of the last frame drawn, without its overlays, RGBA rows top first. False when that frame
    // kept none.
    bool ReadScenePixels(std::vector<uint8_t>& rgba, int& width, int& height);

    void AddOverlay(OverlayPass pass) { overlays_.push_back(std::move(pass)); }
    // Asked every frame before the scene is drawn, for the overlays' veil.
    void VeilWith(std::function<Veil()> find) { findVeil_ = std::move(find); }
    // For overlay passes, so a frame's draw calls are counted in one place.
    void CountDrawCall(int instances = 1) {
        ++stats_.drawCalls;
        stats_.instances += instances;
    }
    const FrameStats& stats() const { return stats_; }
    // Samples per pixel of the frame drawn into: the own frame's, or the window's.
    int samples() const;

  private:
    // Everything GL: only the renderer's own file sees the GL types.
    std::vector<OverlayPass> overlays_;
    std::function<Veil()> findVeil_;
    std::function<bool()> sceneWanted_;
    FrameStats stats_;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::gles
