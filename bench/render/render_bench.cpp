// make bench-render: what drawing the game costs next to drawing nothing, in one run, at a phone's sizes.
// The real window backend on SDL's offscreen driver, vsync off, the built-in player at the controls.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/game_assets.h"
#include "app/screens/screens.h"
#include "game_flow/game_manager.h"
#include "platform/ads/ad_networks.h"
#include "platform/ads/orvane_sdk.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/device/debug.h"
#include "platform/gles/renderer.h"
#include "platform/gles/ui_pass.h"
#include "platform/input/input.h"
#include "platform/sdl/sdl_window.h"
#include "platform/ui/ui.h"

using namespace platform;

namespace {

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

struct Size {
    int width, height;
};

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    Debug::SetEcho(false);
    GameAssets::Load(GameAssets::DefaultAssetDir());
    std::vector<std::string> lines;
    for (Size size : {Size{540, 960}, Size{1080, 1920}}) {
        Runtime::Reset();
        Input::Reset();
        Random::Seed(11);
        Screen::SetSize(size.width, size.height);
        screens::RegisterAll();
        AutoplayDriver autoplay;
        WindowConfig config;
        config.width = size.width;
        config.height = size.height;
        config.vsync = false;
        config.beforeInput = [&] { autoplay.Tick(); };
        SdlWindow window(config);
        std::string error;
        bool noDisplay = false;
        if (!window.Open(error, noDisplay)) {
            std::fprintf(stderr, "bench-render: %s\n", error.c_str());
            return 1;
        }
        // The interface over the scene, as the game draws it: the HUD in play, the cover of an
        // advertisement, the pause panel.
        gles::UIPass ui;
        ui.DrawOver(window.renderer(), gles::UIPass::DefaultFonts());
        // The window leaves the scene's shaders for after its first frame: these frames want the scene.
        if (!window.renderer().PrepareScene(error)) {
            std::fprintf(stderr, "bench-render: %s\n", error.c_str());
            return 1;
        }
        SceneManager::LoadScene(screens::Gameplay);
        // Into play, with the track laid ahead and the first shaders compiled.
        for (int i = 0; i < 120; ++i) window.Step();

        gles::Renderer& renderer = window.renderer();
        // Game and empty frames alternate, each timed on its own, and the medians are compared: the
        // machine's other load then weighs on both alike.
        std::vector<double> game, empty;
        game.reserve(1 << 16);
        empty.reserve(1 << 16);
        int drawCalls = 0;
        const std::string tag = std::to_string(size.width) + "x" + std::to_string(size.height);
        benchmark::RegisterBenchmark(("game and empty frames " + tag).c_str(), [&](benchmark::State& state) {
            using Clock = std::chrono::steady_clock;
            for (auto _ : state) {
                auto t0 = Clock::now();
                window.Step();
                renderer.Finish();
                auto t1 = Clock::now();
                drawCalls = std::max(drawCalls, renderer.stats().drawCalls);
                window.PresentEmpty();
                renderer.Finish();
                auto t2 = Clock::now();
                game.push_back(std::chrono::duration<double>(t1 - t0).count());
                empty.push_back(std::chrono::duration<double>(t2 - t1).count());
            }
            state.counters["game ms"] = Median(game) * 1e3;
            state.counters["empty ms"] = Median(empty) * 1e3;
        })->Unit(benchmark::kMillisecond);
        benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::ClearRegisteredBenchmarks();
        double g = Median(game), e = Median(empty);
        char line[160];
        std::snprintf(line, sizeof line,
                      "render %s: game frame / empty frame = %.2f (%.2f / %.2f ms), draw calls = %d",
                      tag.c_str(), e > 0 ? g / e : 0.0, g * 1e3, e * 1e3, drawCalls);
        lines.push_back(line);

        // The same play under a full-screen advertisement: the scene stands still behind its cover.
        ads::orvane::InterstitialAd ad("bench");
        ad.LoadAd(ads::orvane::BuildRequest());
        for (int i = 0; i < 2000 && !ad.IsLoaded(); ++i) window.Step();
        ad.Show();
        window.Step();
        std::vector<double> covered;
        int coveredCalls = 0;
        covered.reserve(1 << 12);
        using Clock = std::chrono::steady_clock;
        while (ads::Showing() && covered.size() < 300) {
            auto t0 = Clock::now();
            window.Step();
            renderer.Finish();
            covered.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
            coveredCalls = renderer.stats().drawCalls;
        }
        ads::CloseShowing();
        const double c = Median(covered);
        std::snprintf(
            line, sizeof line,
            "render %s: frame under an advertisement / game frame = %.2f (%.2f ms, draw calls = %d)",
            tag.c_str(), g > 0 ? c / g : 0.0, c * 1e3, coveredCalls);
        lines.push_back(line);

        // Paused: the scene stands still (its coins turning) under the dim, the panel over it.
        auto paused = [] {
            GameManager* gm = GameManager::Instance();
            return gm && gm->GetGameState() == GameState::Pause;
        };
        for (int i = 0; i < 2000 && !paused(); ++i) {
            UI::Click("pauseBtn");
            window.Step();
        }
        for (int i = 0; i < 60; ++i) window.Step();
        std::vector<double> dimmed;
        int dimmedCalls = 0;
        dimmed.reserve(1 << 12);
        while (paused() && dimmed.size() < 300) {
            auto t0 = Clock::now();
            window.Step();
            renderer.Finish();
            dimmed.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
            dimmedCalls = renderer.stats().drawCalls;
        }
        const double d = Median(dimmed);
        std::snprintf(line, sizeof line,
                      "render %s: frame under the pause dim / game frame = %.2f (%.2f ms, draw calls = %d)%s",
                      tag.c_str(), g > 0 ? d / g : 0.0, d * 1e3, dimmedCalls,
                      dimmed.empty() ? " (never paused)" : "");
        lines.push_back(line);
    }
    for (const std::string& l : lines) std::printf("%s\n", l.c_str());
    Runtime::Reset();
    return 0;
}
