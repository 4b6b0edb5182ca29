// tumbleron: the game in a window, or headless for tests, benchmarks and the autoplay player.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include "platform/core/random.h"
#include "platform/device/recording.h"
#include "platform/headless/replay_runner.h"
#include "platform/input/input.h"
#include "platform/lifecycle/app_focus.h"

#include "app/autoplay.h"
#include "app/command_line.h"
#include "app/desktop_controls.h"
#include "app/game_assets.h"
#include "app/level_checker.h"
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

#ifndef TUMBLERON_VERSION
#define TUMBLERON_VERSION "dev"
#endif

// What a replay takes from the recording; given again on its command line, it would be ignored.
bool CheckReplayOptions(const Options& o, std::string& error) {
    const char* taken = o.seed                                ? "--seed"
                        : o.autoplay                          ? "--autoplay"
                        : o.explore                           ? "--explore"
                        : o.offline                           ? "--offline"
                        : o.clock                             ? "--clock"
                        : !o.screen.empty()                   ? "--screen"
                        : !o.scriptPath.empty()               ? "--script"
                        : !o.recordPath.empty()               ? "--record"
                        : o.fullscreen                        ? "--fullscreen"
                        : o.fixedStep                         ? "--fixed-step"
                        : o.frameRate                         ? "--frame-rate"
                        : (o.width != 540 || o.height != 960) ? "--size"
                                                              : nullptr;
    if (!taken) return true;
    error = std::string("--replay: the recording sets what ") + taken + " would; leave it out";
    return false;
}

// The level checker plays nothing: options about a run would be ignored.
bool CheckLevelsAlone(const Options& o, std::string& error) {
    const char* run = o.autoplay              ? "--autoplay"
                      : !o.scriptPath.empty() ? "--script"
                      : !o.replayPath.empty() ? "--replay"
                      : !o.recordPath.empty() ? "--record"
                      : !o.tracePath.empty()  ? "--trace"
                      : !o.screen.empty()     ? "--screen"
                      : o.seed                ? "--seed"
                      : o.frames              ? "--frames"
                                              : nullptr;
    if (!run) return true;
    error = std::string("--check-levels: ") + run + " plays a run; the checker lays its own attempts";
    return false;
}

// The recording's settings as a run's options; false with `error` naming the field on a bad header.
bool ReplayOptions(const nlohmann::json& h, const std::string& file, Options& o, std::string& error) {
    try {
        o.seed = h.at("seed").get<uint64_t>();
        o.width = h.at("width").get<int>();
        o.height = h.at("height").get<int>();
        const auto& s = h.at("settings");
        o.screen = s.at("screen").get<std::string>();
        o.autoplay = s.at("autoplay").get<bool>();
        o.explore = s.at("explore").get<bool>();
        o.offline = s.at("offline").get<bool>();
        h.at("clock").at("utcTicks").get<int64_t>();
        h.at("clock").at("utcOffsetSeconds").get<int>();
        h.at("screenshots").get<bool>();
        if (!h.at("prefs").is_null()) h.at("prefs").get<std::string>();
    } catch (const std::exception& e) {
        error = file + ":1: not a complete recording header (" + e.what() + ")";
        return false;
    }
    if (o.width < 1 || o.height < 1 || o.width > 65536 || o.height > 65536) {
        error = file + ":1: screen size out of range";
        return false;
    }
    return true;
}

// A replay's data directory: the one given, which must not hold preferences already (they would be
// replaced), or a new one.
bool ReplayDataDir(const Options& o, std::filesystem::path& dir, std::string& error) {
    std::error_code ec;
    if (!o.dataDir.empty()) {
        dir = o.dataDir;
        if (std::filesystem::exists(dir / "prefs.json", ec)) {
            error = "--replay: " + (dir / "prefs.json").string() +
                    " exists; the replay starts from the recorded preferences, so give it a directory "
                    "without them";
            return false;
        }
        std::filesystem::create_directories(dir, ec);
        return true;
    }
    const auto base = std::filesystem::temp_directory_path(ec) / "tumbleron-replay-XXXXXX";
    std::string pattern = base.string();
    if (ec || !::mkdtemp(pattern.data())) {
        error = "--replay: cannot make a data directory under " + base.parent_path().string();
        return false;
    }
    dir = pattern;
    std::fprintf(stderr, "tumbleron: replaying with the data directory %s\n", pattern.c_str());
    return true;
}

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
                 const std::string& firstScreen, const std::function<bool(std::string&)>& startRecording,
                 int64_t& frames) {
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
    window.action = [&](DesktopAction a) {
        if (Recorder::listening()) {
            RecordedInput in;
            in.kind = RecordedInput::Kind::Action;
            in.id = static_cast<int>(a);
            Recorder::Note(std::move(in));
        }
        controls.OnAction(a);
    };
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
    if (!startRecording(error)) return FailInWindow("--record: " + error);
    SceneManager::LoadScene(firstScreen);
    // The first frame is on screen at once: the first screen's camera colour, cleared. The interface (its
    // font and shader), the scene's shaders, the gamepads and the sound card are made ready after it, and
    // the splash's countdown starts when they are.
    const bool more = sdl.Step();
    // The interface over the scene; without a font the game still plays, unlabelled.
    gles::UIPass ui;
    ui.DrawOver(sdl.renderer(), gles::UIPass::DefaultFonts());
    if (!sdl.renderer().PrepareScene(error)) return FailInWindow(error);
    sdl.OpenGamepads();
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
    if (!Recorder::Close()) {
        std::fprintf(stderr, "tumbleron: --record: could not write all of %s\n", options.recordPath.c_str());
        exitCode = 1;
    }
    // Changes that could not be written are lost: the run did not succeed.
    if (!Prefs::Close()) exitCode = 1;
    // A stopped run says so in its exit code, as a shell expects of a process a signal ended.
    return stopSignal ? 128 + stopSignal : exitCode;
}

// A replay's recording, loaded and checked, and the options it sets; false with `error` set.
bool LoadReplay(Options& options, Recording& recording, std::string& error) {
    if (!CheckReplayOptions(options, error)) return false;
    try {
        recording = LoadRecording(options.replayPath);
    } catch (const std::exception& e) {
        error = std::string("--replay: ") + e.what();
        return false;
    }
    if (!ReplayOptions(recording.header, options.replayPath, options, error)) return false;
    options.headless = true;
    const std::string version = recording.header.value("version", "");
    if (version != TUMBLERON_VERSION)
        std::fprintf(stderr, "tumbleron: the recording was made by version %s, this is %s\n", version.c_str(),
                     TUMBLERON_VERSION);
    return true;
}

// The frames' count and rate, the clicks and the script; false with `error` set on a bad script.
bool ConfigureFrames(const Options& options, HeadlessConfig& config, std::string& error) {
    config.frames = options.frames;
    if (options.frameRate) config.frameRate = *options.frameRate;
    config.click = ClickElement;
    if (!options.scriptPath.empty()) {
        try {
            config.script = LoadScript(options.scriptPath, options.width, options.height);
        } catch (const std::exception& e) {
            error = e.what();
            return false;
        }
    }
    return true;
}

std::shared_ptr<ManualClock> ChooseClock(const Options& options, const Recording& recording, bool replaying) {
    if (replaying) {
        const auto& c = recording.header["clock"];
        return std::make_shared<ManualClock>(c["utcTicks"].get<int64_t>(), c["utcOffsetSeconds"].get<int>());
    }
    std::shared_ptr<ManualClock> clock = RunClock(options);
    if (!clock && !options.recordPath.empty()) {
        // A recorded window run keeps its own clock, moved on by its frames, so a replay can move it the
        // same.
        SystemClock system;
        const int64_t now = system.UtcNow();
        clock = std::make_shared<ManualClock>(now, system.UtcOffsetSecondsAt(now));
    }
    return clock;
}

// The data directory; a replay's starts with the recorded preferences. False with `error` set.
bool PrepareDataDir(const Options& options, const Recording& recording, bool replaying,
                    std::filesystem::path& dataDir, std::string& error) {
    dataDir = options.dataDir.empty() ? DefaultDataDir() : std::filesystem::path(options.dataDir);
    if (!replaying) return true;
    if (!ReplayDataDir(options, dataDir, error)) return false;
    const auto& prefs = recording.header["prefs"];
    if (prefs.is_string()) {
        std::ofstream out(dataDir / "prefs.json", std::ios::binary);
        out << prefs.get<std::string>();
        if (!out) {
            error = "--replay: cannot write " + (dataDir / "prefs.json").string();
            return false;
        }
    }
    return true;
}

// A script's clicks, a recording's too.
std::function<std::string(const std::string&)> RecordedClicks(
    std::function<std::string(const std::string&)> press) {
    return [press = std::move(press)](const std::string& element) {
        if (!Recorder::listening()) return press(element);
        RecordedInput in;
        in.kind = RecordedInput::Kind::Click;
        in.text = element;
        Recorder::Note(std::move(in));
        // The press the click makes is the click's own: a replay's click makes it again.
        Recorder::Listen(false, false);
        std::string why = press(element);
        Recorder::Listen(true, true);
        return why;
    };
}

int64_t PlayReplay(const Options& options, const Recording& recording, const HeadlessConfig& config,
                   AutoplayDriver* autoplay, const std::string& firstScreen) {
    DesktopControls controls;
    ReplayConfig replay;
    replay.recording = &recording;
    replay.frames = options.frames;
    replay.beforeInput = [&] {
        if (autoplay) autoplay->Tick();
        controls.Tick();
    };
    replay.click = config.click;
    replay.action = [&](int a) {
        if (a == static_cast<int>(DesktopAction::Back))
            Input::QueueBackKey();
        else
            controls.OnAction(static_cast<DesktopAction>(a));
    };
    replay.focus = [](bool focused) { AppFocus::Report(focused); };
    replay.clock = config.clock;
    replay.screenshots = recording.header["screenshots"].get<bool>();
    SceneManager::LoadScene(firstScreen);
    return RunReplay(replay);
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
    Recording recording;
    const bool replaying = !options.replayPath.empty();
    if (replaying && !LoadReplay(options, recording, error)) return FailToStart(error);
    if (options.explore && !options.autoplay) return FailToStart("--explore: only with --autoplay");
    if (options.checkLevels && !CheckLevelsAlone(options, error)) return FailToStart(error);
    // Everything that can be wrong with the input is found before the first frame.
    if (!LoadGame(error)) return FailToStart(error);
    if (options.checkLevels) {
        // Headless, on the headless clock, the table's attempts laid one after another.
        Screen::SetSize(options.width, options.height);
        Clock::SetSource(std::make_shared<ManualClock>(kHeadlessClockStart, 0));
        return level_checker::CheckLevels(GameAssets::Get().levels.levels, *options.checkLevels, stdout);
    }
    HeadlessConfig config;
    if (!ConfigureFrames(options, config, error)) return FailToStart(error);
    Screen::SetSize(options.width, options.height);
    std::string firstScreen;
    if (!OpenRun(options, firstScreen, error)) return FailToStart(error);
    config.clock = ChooseClock(options, recording, replaying);
    if (config.clock) Clock::SetSource(config.clock);
    std::filesystem::path dataDir;
    if (!PrepareDataDir(options, recording, replaying, dataDir, error)) return FailToStart(error);
    // Read before the store opens it: a damaged file is moved aside then.
    const nlohmann::json startingPrefs =
        options.recordPath.empty() ? nullptr : FileText(dataDir / "prefs.json");
    StartServices(options, dataDir);
    auto startRecording = [&] {
        return options.recordPath.empty() ||
               StartRecording(options, firstScreen, dataDir, startingPrefs, TUMBLERON_VERSION, error);
    };
    config.click = RecordedClicks(std::move(config.click));
    std::unique_ptr<AutoplayDriver> autoplay;
    if (options.autoplay)
        autoplay =
            std::make_unique<AutoplayDriver>(options.explore, static_cast<uint32_t>(Random::CurrentSeed()));
    int64_t frames = 0;
    if (replaying) {
        frames = PlayReplay(options, recording, config, autoplay.get(), firstScreen);
    } else if (options.headless) {
        if (!startRecording()) return FailToStart("--record: " + error);
        frames = PlayHeadless(config, autoplay.get(), firstScreen);
    } else if (int failed = PlayInWindow(
                   options, config, autoplay.get(), firstScreen,
                   [&](std::string& why) {
                       const bool ok = startRecording();
                       why = error;
                       return ok;
                   },
                   frames)) {
        return failed;
    }
    return FinishRun(options, frames);
}
