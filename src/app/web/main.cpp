// tumbleron in a browser: the page's address gives the options (?autoplay, ?trace), the assets are packed
// into the page's files, progress lives in the browser, and the browser's frame loop runs the game.
#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/autoplay.h"
#include "app/command_line.h"
#include "app/desktop_controls.h"
#include "app/run_summary.h"
#include "app/start_up.h"
#include "app/vibration.h"
#include "platform/core/runtime.h"
#include "platform/device/clock.h"
#include "platform/device/recording.h"
#include "platform/gles/renderer.h"
#include "platform/gles/ui_pass.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"
#include "platform/web/web_backend.h"

using namespace platform;

#ifndef TUMBLERON_VERSION
#define TUMBLERON_VERSION "dev"
#endif

// A short buzz where the device has one (navigator.vibrate; desktop browsers and iOS have none).
// clang-format off
EM_JS(void, tumbleron_vibrate, (int milliseconds), {
    if (navigator.vibrate) navigator.vibrate(milliseconds);
});
// clang-format on

// For the page and the tools that drive it: where an interface element is, in drawing-buffer pixels
// from the bottom left, as JSON ({"shown":false} when it is not on screen).
extern "C" EMSCRIPTEN_KEEPALIVE const char* tumbleron_element(const char* name) {
    static std::string answer;
    RectTransform* element = UI::Find(name);
    const auto shown = UI::ShownNames();
    if (!element || std::find(shown.begin(), shown.end(), name) == shown.end()) {
        answer = R"({"shown":false})";
        return answer.c_str();
    }
    const Rect r = element->screenRect();
    answer = nlohmann::json{{"shown", true}, {"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}}
                 .dump();
    return answer.c_str();
}

// The run as it stands, with the same fields as the trace's closing summary.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tumbleron_state() {
    static std::string answer;
    answer = RunSummary(Time::frameCount()).dump();
    return answer.c_str();
}

// ?record: the recording so far, for the page to offer as a download ("" when the page does not record).
extern "C" EMSCRIPTEN_KEEPALIVE const char* tumbleron_recording() {
    static std::string answer;
    const std::string path = Recorder::Flush();
    answer = path.empty() ? "" : FileText(path).get<std::string>();
    return answer.c_str();
}

int main(int argc, char** argv) {
    WebBackend::LogToConsole();
    Options options;
    std::string error;
    if (!ParseCommandLine(argc, argv, options, error)) return FailToStart(error);
    std::string firstScreen;
    if (!LoadGame(error) || !OpenRun(options, firstScreen, error)) return FailToStart(error);
    const bool recording = !options.recordPath.empty();
    // A recorded page keeps its own clock, moved on by its frames, so that a replay can move it the same.
    std::shared_ptr<ManualClock> clock;
    if (recording) {
        SystemClock system;
        const int64_t now = system.UtcNow();
        clock = std::make_shared<ManualClock>(now, system.UtcOffsetSecondsAt(now));
        Clock::SetSource(clock);
    }
    const nlohmann::json startingPrefs =
        recording ? FileText(std::string(kWebDataDir) + "/prefs.json") : nullptr;
    StartServices(options, kWebDataDir);
    FollowGameForVibration(tumbleron_vibrate);

    // Everything below lives as long as the page: the browser's loop keeps calling into it after main.
    static std::unique_ptr<AutoplayDriver> autoplay;
    if (options.autoplay) autoplay = std::make_unique<AutoplayDriver>();
    // A desktop browser's keys drive the ball as the window's do.
    static DesktopControls controls;
    WebConfig config;
    config.clock = clock;
    config.action = [](DesktopAction a) { controls.OnAction(a); };
    config.beforeInput = [] {
        if (autoplay) autoplay->Tick();
        controls.Tick();
    };
    static WebBackend web(std::move(config));
    if (!web.Open(error)) {
        Prefs::Close();
        return FailToStart(error);
    }
    // The interface over the scene, in the font packed with the page; without it the game still plays,
    // unlabelled.
    static gles::UIPass ui;
    ui.DrawOver(web.renderer(), {kWebFont});
    if (recording) {
        if (!StartRecording(options, firstScreen, kWebDataDir, startingPrefs, TUMBLERON_VERSION, error)) {
            Prefs::Close();
            return FailToStart("--record: " + error);
        }
        Recorder::Listen(true, false);
    }
    SceneManager::LoadScene(firstScreen);
    web.Run();
    return 0;
}
