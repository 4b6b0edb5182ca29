#pragma once
// Draws the UI toolkit's canvases over the 3D scene: shapes with soft edges (rounded panels, pills,
// rings, filled timers), vector icons, raw images and text rasterised from a TrueType font at the
// exact pixel size it is shown at, so it stays crisp on every screen.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ui.h"

namespace platform::gles {

class Renderer;

class UIPass {
  public:
    UIPass();
    ~UIPass();
    UIPass(const UIPass&) = delete;
    UIPass& operator=(const UIPass&) = delete;

    // Compiles the shader and loads the font (the first of `fontFiles` that reads). False with
    // `error` set when the device cannot draw it or no font is found.
    bool Init(const std::vector<std::string>& fontFiles, std::string& error);
    // Draws every shown canvas; the GL state is left as ResetState() leaves it. `veiled`: the renderer
    // has laid the veil this pass found for the frame, which is then left out.
    void Draw(Renderer& renderer, int width, int height, bool veiled = false);
    // Init, then Draw over `renderer`'s scene in every frame. Without a font the game still plays,
    // unlabelled: the reason goes to the log. `renderer` and this pass must live as long as its frames.
    void DrawOver(Renderer& renderer, const std::vector<std::string>& fontFiles);

    // The fonts tried by default: a rounded sans-serif, then a plain one.
    static std::vector<std::string> DefaultFonts();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::gles
