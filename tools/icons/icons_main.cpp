// tumbleron_icons OUT_DIR: the app's icons, drawn by the game's own renderer on SDL's offscreen driver:
// the ball at the start of the first level's track, under its sky, with no interface over it. Writes
//   icon-N.png           the launcher icon (a rounded square, clear corners) at the desktop's and the
//                        browser's sizes,
//   maskable-N.png       a full square whose subject stays inside the middle 80 % circle that a phone's
//                        launcher may cut it to,
//   apple-touch-icon.png a full square at 180 px (iOS rounds it itself),
//   palette.json         the colours the page and its manifest take from the same scene.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/game_assets.h"
#include "app/screens/screens.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/device/debug.h"
#include "platform/device/image.h"
#include "platform/gles/renderer.h"
#include "platform/input/input.h"
#include "platform/scene/scene.h"
#include "platform/sdl/sdl_window.h"
#include "player/player_controller.h"

using namespace platform;

namespace {

// Drawn this large and shrunk, so the small sizes get smooth edges from the big one.
constexpr int kDrawSize = 1024;

// The camera's place behind and above the ball and its downward tilt. The launcher icon is framed close;
// the maskable one from further back, so that the ball and the lanes around it fit the safe circle.
struct Framing {
    float up, back, tiltDegrees;
};
constexpr Framing kClose{1.55f, 2.6f, 20.0f};
constexpr Framing kSafe{2.1f, 3.7f, 20.0f};

// Averages `from` (square, side a multiple of nothing in particular) down to `size` x `size`: each
// output pixel is the mean of the source pixels its area covers, weighted by how much of each it covers.
Bitmap Shrink(const Bitmap& from, int size) {
    Bitmap to;
    to.width = to.height = size;
    to.pixels.assign(static_cast<std::size_t>(size) * size * 4, 0);
    const double k = static_cast<double>(from.width) / size;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double sum[4] = {0, 0, 0, 0}, weight = 0;
            const double x0 = x * k, x1 = (x + 1) * k, y0 = y * k, y1 = (y + 1) * k;
            for (int sy = static_cast<int>(y0);
                 sy < std::min<int>(from.height, static_cast<int>(std::ceil(y1))); ++sy) {
                const double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
                for (int sx = static_cast<int>(x0);
                     sx < std::min<int>(from.width, static_cast<int>(std::ceil(x1))); ++sx) {
                    const double w = wy * (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0));
                    const uint8_t* p = &from.pixels[(static_cast<std::size_t>(sy) * from.width + sx) * 4];
                    for (int c = 0; c < 4; ++c) sum[c] += w * p[c];
                    weight += w;
                }
            }
            uint8_t* q = &to.pixels[(static_cast<std::size_t>(y) * size + x) * 4];
            for (int c = 0; c < 4; ++c) q[c] = static_cast<uint8_t>(std::lround(sum[c] / weight));
        }
    }
    return to;
}

// Clears the corners outside a rounded square (corner radius a fifth of the side), with the edge's
// pixels partly covered so it is smooth at every size.
void RoundCorners(Bitmap& image) {
    const double side = image.width, radius = side * 0.2;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Coverage by 4 x 4 samples of the pixel.
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    const double px = x + (sx + 0.5) / 4, py = y + (sy + 0.5) / 4;
                    const double cx = std::clamp(px, radius, side - radius);
                    const double cy = std::clamp(py, radius, side - radius);
                    if ((px - cx) * (px - cx) + (py - cy) * (py - cy) <= radius * radius) ++inside;
                }
            }
            uint8_t& alpha = image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4 + 3];
            alpha = static_cast<uint8_t>(alpha * inside / 16);
        }
    }
}

std::string Hex(const Color& c) {
    char text[8];
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return text;
}

bool Write(const std::filesystem::path& path, const Bitmap& image) {
    std::string error;
    if (WritePng(path.string(), image, error)) return true;
    std::fprintf(stderr, "tumbleron_icons: %s\n", error.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tumbleron_icons OUT_DIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "tumbleron_icons: %s: %s\n", out.string().c_str(), ec.message().c_str());
        return 1;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Debug::SetEcho(false);
    try {
        GameAssets::Load(GameAssets::DefaultAssetDir());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tumbleron_icons: %s\n", e.what());
        return 2;
    }
    Runtime::Reset();
    Input::Reset();
    Random::Seed(1);
    Screen::SetSize(kDrawSize, kDrawSize);
    screens::RegisterAll();
    WindowConfig config;
    config.width = config.height = kDrawSize;
    config.vsync = false;
    config.fixedStep = true;
    SdlWindow window(config);
    std::string error;
    bool noDisplay = false;
    if (!window.Open(error, noDisplay)) {
        std::fprintf(stderr, "tumbleron_icons: %s\n", error.c_str());
        return 1;
    }
    // The window leaves the scene's shaders for after its first frame: these frames want the scene.
    if (!window.renderer().PrepareScene(error)) {
        std::fprintf(stderr, "tumbleron_icons: %s\n", error.c_str());
        return 1;
    }
    SceneManager::LoadScene(screens::Gameplay);
    // The track laid and the scene's look settled, before play starts: the camera stays where it is put.
    for (int i = 0; i < 30; ++i) window.Step();
    PlayerController* ball = PlayerController::Instance();
    Camera* camera = Camera::main();
    if (!ball || !camera) {
        std::fprintf(stderr, "tumbleron_icons: the gameplay screen has no ball or no camera\n");
        return 1;
    }

    auto draw = [&](Framing f) {
        const Vector3 b = ball->transform().position();
        camera->transform().SetPosition({b.x, b.y + f.up, b.z - f.back});
        camera->transform().SetEulerAngles({f.tiltDegrees, 0.0f, 0.0f});
        window.Step();
        window.Step();
        Bitmap frame;
        if (!window.renderer().ReadPixels(frame.pixels, frame.width, frame.height) ||
            frame.width != frame.height) {
            std::fprintf(stderr, "tumbleron_icons: nothing drawn at %d x %d\n", frame.width, frame.height);
            std::exit(1);
        }
        // The scene is opaque; the canvas's alpha is not its own.
        for (std::size_t i = 3; i < frame.pixels.size(); i += 4) frame.pixels[i] = 255;
        return frame;
    };
    const Bitmap close = draw(kClose);
    const Bitmap safe = draw(kSafe);

    bool ok = true;
    for (int size : {16, 32, 48, 64, 128, 192, 256, 512}) {
        Bitmap icon = Shrink(close, size);
        RoundCorners(icon);
        ok = Write(out / ("icon-" + std::to_string(size) + ".png"), icon) && ok;
    }
    for (int size : {192, 512})
        ok = Write(out / ("maskable-" + std::to_string(size) + ".png"), Shrink(safe, size)) && ok;
    ok = Write(out / "apple-touch-icon.png", Shrink(close, 180)) && ok;

    // The page's colours: the sky's top behind the browser's bar, its horizon behind the page while it
    // loads (the colour the icon's scene fades into).
    const RenderSettings& look = RenderSettings::Get();
    std::ofstream palette(out / "palette.json");
    palette << "{\"theme\": \"" << Hex(look.skyTop) << "\", \"background\": \"" << Hex(look.skyHorizon)
            << "\"}\n";
    palette.close();
    if (!palette) {
        std::fprintf(stderr, "tumbleron_icons: could not write %s\n",
                     (out / "palette.json").string().c_str());
        ok = false;
    }
    return ok ? 0 : 1;
}
