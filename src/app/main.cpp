// tumbleron: the game in a window, or headless for tests, benchmarks and the autoplay player.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>

#include "app/autoplay.h"
#include "app/command_line.h"
#include "app/desktop_controls.h"
#include "app/game_assets.h"
#include "app/run_summary.h"
#include "app/screens/screens.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/device/data_dir.h"
#include "platform/device/debug.h"
#include "platform/device/trace.h"
#include "platform/headless/headless_runner.h"
#include "platform/prefs/prefs.h"
#include "platform/sdl/sdl_window.h"

using namespace platform;

namespace {
int Fail(const std::string& message) {
    std::fprintf(stderr, "tumbleron: %s\n", message.c_str());
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!ParseCommandLine(argc, argv, options, error))
        return Fail(error + "\n" + "run 'tumbleron --help' for the options");
    if (options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    // Everything that can be wrong with the input is found before the first frame.
    try {
        GameAssets::Load(GameAssets::DefaultAssetDir());
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    std::vector<ScriptEvent> script;
    if (!options.scriptPath.empty()) {
        try {
            script = LoadScript(options.scriptPath, options.width, options.height);
        } catch (const std::exception& e) {
            return Fail(e.what());
        }
    }
    Screen::SetSize(options.width, options.height);
    screens::RegisterAll();
    std::string firstScreen = options.screen.empty() ? screens::Gameplay : options.screen;
    if (SceneManager::IndexOf(firstScreen) < 0)
        return Fail("--screen: no screen named '" + firstScreen + "'");
    if (!options.tracePath.empty() && !Trace::Open(options.tracePath, error))
        return Fail("--trace: " + error);

    if (options.seed)
        Random::Seed(*options.seed);
    else
        Random::SeedFromEntropy();
    // The trace carries the log; stderr keeps it too unless the trace already goes to stdout.
    Debug::SetSink([](const std::string& line) { Trace::Event("log", {{"text", line}}); });
    if (options.tracePath == "-") Debug::SetEcho(false);
    Prefs::Open(options.dataDir.empty() ? DefaultDataDir() : std::filesystem::path(options.dataDir));

    std::unique_ptr<AutoplayDriver> autoplay;
    if (options.autoplay) autoplay = std::make_unique<AutoplayDriver>();
    int64_t frames = 0;
    if (options.headless) {
        HeadlessConfig config;
        config.frames = options.frames;
        config.script = std::move(script);
        if (autoplay) config.beforeInput = [&] { autoplay->Tick(); };
        SceneManager::LoadScene(firstScreen);
        frames = RunHeadless(config);
    } else {
        DesktopControls controls;
        WindowConfig config;
        config.width = options.width;
        config.height = options.height;
        config.fullscreen = options.fullscreen;
        config.frames = options.frames;
        config.script = std::move(script);
        config.action = [&](DesktopAction a) { controls.OnAction(a); };
        config.beforeInput = [&] {
            if (autoplay) autoplay->Tick();
            controls.Tick();
        };
        SdlWindow window(std::move(config));
        bool noDisplay = false;
        if (!window.Open(error, noDisplay)) {
            Prefs::Close();
            Debug::SetSink({});
            Trace::Close();
            if (noDisplay) {
                std::fprintf(
                    stderr,
                    "tumbleron: no display to open the window on; run 'tumbleron --headless' to play "
                    "without one, or set SDL_VIDEODRIVER=offscreen to draw into captures\n");
                return 1;
            }
            std::fprintf(stderr, "tumbleron: %s\n", error.c_str());
            return 1;
        }
        SceneManager::LoadScene(firstScreen);
        frames = window.Run();
    }
    WriteRunSummary(frames);
    Prefs::Close();
    Debug::SetSink({});
    if (!Trace::Close()) {
        std::fprintf(stderr, "tumbleron: --trace: could not write all of the trace to %s\n",
                     options.tracePath.c_str());
        return 1;
    }
    return 0;
}
