// tumbleron: the game in a window, or headless for tests, benchmarks and the autoplay player.
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>

#include "app/autoplay.h"
#include "app/command_line.h"
#include "app/desktop_controls.h"
#include "app/game_assets.h"
#include "app/run_summary.h"
#include "app/start_up.h"
#include "platform/ads/ad_networks.h"
#include "platform/audio/audio.h"
#include "platform/core/runtime.h"
#include "platform/device/clock.h"
#include "platform/device/data_dir.h"
#include "platform/device/debug.h"
#include "platform/device/stop_signal.h"
#include "platform/device/trace.h"
#include "platform/gles/renderer.h"
#include "platform/gles/ui_pass.h"
#include "platform/headless/headless_runner.h"
#include "platform/prefs/prefs.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_window.h"
#include "platform/share/share_sheet.h"
#include "platform/ui/ui.h"

using namespace platform;

namespace {

// The placeholders that cover the game (an advertisement, the share overlay) have their own close
// buttons, pressed by name like the interface's.
std::string ClickElement(const std::string& element) {
    if (element == "adCloseBtn") return ads::CloseShowing() ? "" : "hidden";
    if (element == "shareCloseBtn") return share::CloseOverlay() ? "" : "hidden";
    return UI::Click(element);
}

// A headless run never reads the wall clock: its clock starts at --clock or a fixed date and moves on
// with the frames. A window runs on the system clock unless --clock sets one that moves with real time.
std::shared_ptr<ManualClock> RunClock(const Options& options) {
    if (options.clock) {
        const int64_t utcSeconds = options.clock->localEpochSeconds - options.clock->utcOffsetMinutes * 60;
        return std::make_shared<ManualClock>(kUnixEpochTicks + utcSeconds * kTicksPerSecond,
                                             options.clock->utcOffsetMinutes * 60);
    }
    if (options.headless) return std::make_shared<ManualClock>(kHeadlessClockStart, 0);
    return nullptr;
}

int64_t PlayHeadless(HeadlessConfig& config, AutoplayDriver* autoplay, const std::string& firstScreen) {
    if (autoplay) config.beforeInput = [autoplay] { autoplay->Tick(); };
    SceneManager::LoadScene(firstScreen);
    return RunHeadless(config);
}

// A window that could not open, or cannot draw the scene: said on stderr, the record closed.
int FailInWindow(const std::string& message) {
    Trace::Close();
    Prefs::Close();
    std::fprintf(stderr, "tumbleron: %s\n", message.c_str());
    return 1;
}

// The window, with the interface over the scene and sound where there is an output. Returns 0, or the
// exit code when no window could play.
int PlayInWindow(const Options& options, HeadlessConfig& config, AutoplayDriver* autoplay,
                 const std::string& firstScreen, int64_t& frames) {
    DesktopControls controls;
    WindowConfig window;
    window.width = options.width;
    window.height = options.height;
    window.fullscreen = options.fullscreen;
    window.fixedStep = options.fixedStep;
    window.frames = config.frames;
    window.script = std::move(config.script);
    window.click = config.click;
    window.clock = config.clock;
    window.action = [&](DesktopAction a) { controls.OnAction(a); };
    window.beforeInput = [&] {
        if (autoplay) autoplay->Tick();
        controls.Tick();
    };
    SdlWindow sdl(std::move(window));
    std::string error;
    bool noDisplay = false;
    if (!sdl.Open(error, noDisplay)) {
        if (noDisplay)
            return FailInWindow(
                "no display to open the window on; run 'tumbleron --headless' to play without one, or set "
                "SDL_VIDEODRIVER=offscreen to draw without a display");
        return FailInWindow(error);
    }
    // The interface over the scene; without a font the game still plays, unlabelled.
    gles::UIPass ui;
    ui.DrawOver(sdl.renderer(), gles::UIPass::DefaultFonts());
    SceneManager::LoadScene(firstScreen);
    // The first frame (the splash screen's, all interface) is on screen at once; the scene's shaders
    // and the sound card are made ready after it, and its countdown starts when they are.
    const bool more = sdl.Step();
    if (!sdl.renderer().PrepareScene(error)) return FailInWindow(error);
    // Sound, when there is an output; every clip is made ready before it can be played.
    if (auto audio = OpenSdlAudio()) {
        GameAssets::Get().sounds.ForEach([&](const std::shared_ptr<AudioClip>& c) { audio->Prepare(c); });
        Audio::SetDevice(std::move(audio));
    }
    sdl.RestartClock();
    frames = more ? sdl.Run() : sdl.framesRun();
    Audio::SetDevice(nullptr);
    return 0;
}

// The run's last word: the preferences and the trace written, and the exit code that says how it went.
int FinishRun(const Options& options, int64_t frames) {
    const int stopSignal = StopSignal::Received();
    if (stopSignal) Debug::Log(std::string("stopped by ") + StopSignal::Name(stopSignal));
    // The last write comes first, so that a failure is in the trace, before its closing summary.
    Prefs::Save();
    WriteRunSummary(frames);
    int exitCode = 0;
    if (!Trace::Close()) {
        std::fprintf(stderr, "tumbleron: --trace: could not write all of the trace to %s (%s)\n",
                     options.tracePath.c_str(), Trace::FailureReason().c_str());
        exitCode = 1;
    }
    // With the trace closed, stderr is where the last word goes.
    Debug::SetEcho(true);
    // Changes that could not be written are lost: the run did not succeed.
    if (!Prefs::Close()) exitCode = 1;
    // A stopped run says so in its exit code, as a shell expects of a process a signal ended.
    return stopSignal ? 128 + stopSignal : exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    // A trace piped into a reader that stops early (`| head`) must end the run as a failed write
    // does, with the preferences saved, not kill the process on the spot.
    std::signal(SIGPIPE, SIG_IGN);
    // Interrupted, hung up or told to stop, the run ends as a quit does, its record kept.
    StopSignal::Install();
    Options options;
    std::string error;
    if (!ParseCommandLine(argc, argv, options, error))
        return FailToStart(error + "\n" + "run 'tumbleron --help' for the options");
    if (options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    // Everything that can be wrong with the input is found before the first frame.
    if (!LoadGame(error)) return FailToStart(error);
    HeadlessConfig config;
    config.frames = options.frames;
    if (options.frameRate) config.frameRate = *options.frameRate;
    config.click = ClickElement;
    if (!options.scriptPath.empty()) {
        try {
            config.script = LoadScript(options.scriptPath, options.width, options.height);
        } catch (const std::exception& e) {
            return FailToStart(e.what());
        }
    }
    Screen::SetSize(options.width, options.height);
    std::string firstScreen;
    if (!OpenRun(options, firstScreen, error)) return FailToStart(error);
    config.clock = RunClock(options);
    if (config.clock) Clock::SetSource(config.clock);

    StartServices(options,
                  options.dataDir.empty() ? DefaultDataDir() : std::filesystem::path(options.dataDir));

    std::unique_ptr<AutoplayDriver> autoplay;
    if (options.autoplay) autoplay = std::make_unique<AutoplayDriver>();
    int64_t frames = 0;
    if (options.headless) {
        frames = PlayHeadless(config, autoplay.get(), firstScreen);
    } else if (int failed = PlayInWindow(options, config, autoplay.get(), firstScreen, frames)) {
        return failed;
    }
    return FinishRun(options, frames);
}
