// make bench-render: what drawing the game costs next to drawing nothing, in one run, at a phone's sizes.
// The real window backend on SDL's offscreen driver, vsync off, the built-in player at the controls.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "app/autoplay.h"
#include "app/game_assets.h"
#include "app/screens/screens.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/device/debug.h"
#include "platform/gles/renderer.h"
#include "platform/input/input.h"
#include "platform/sdl/sdl_window.h"

using namespace platform;

namespace {

// Mean seconds per iteration of each benchmark, by name.
class Collector : public benchmark::ConsoleReporter {
  public:
    Collector() : ConsoleReporter(OO_Tabular) {}
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                seconds[r.benchmark_name()] = r.real_accumulated_time / static_cast<double>(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
};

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
        SceneManager::LoadScene(screens::Gameplay);
        // Into play, with the track laid ahead and the first shaders compiled.
        for (int i = 0; i < 120; ++i) window.Step();

        gles::Renderer& renderer = window.renderer();
        int drawCalls = 0;
        const std::string tag = std::to_string(size.width) + "x" + std::to_string(size.height);
        benchmark::RegisterBenchmark(("game frame " + tag).c_str(), [&](benchmark::State& state) {
            for (auto _ : state) {
                window.Step();
                renderer.Finish();
                drawCalls = std::max(drawCalls, renderer.stats().drawCalls);
            }
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("empty frame " + tag).c_str(), [&](benchmark::State& state) {
            for (auto _ : state) {
                window.PresentEmpty();
                renderer.Finish();
            }
        })->Unit(benchmark::kMillisecond);
        Collector collector;
        benchmark::RunSpecifiedBenchmarks(&collector);
        benchmark::ClearRegisteredBenchmarks();
        double game = collector.seconds["game frame " + tag], empty = collector.seconds["empty frame " + tag];
        char line[160];
        std::snprintf(line, sizeof line, "render %s: game frame / empty frame = %.2f, draw calls = %d",
                      tag.c_str(), empty > 0 ? game / empty : 0.0, drawCalls);
        lines.push_back(line);
    }
    for (const std::string& l : lines) std::printf("%s\n", l.c_str());
    Runtime::Reset();
    return 0;
}
