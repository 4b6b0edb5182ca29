// tumbleron in a browser: the page's address gives the options (?autoplay, ?trace), the assets are packed
// into the page's files, progress lives in the browser, and the browser's frame loop runs the game.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "app/autoplay.h"
#include "app/command_line.h"
#include "app/desktop_controls.h"
#include "app/game_assets.h"
#include "app/run_summary.h"
#include "app/screens/screens.h"
#include "platform/ads/ad_networks.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/device/data_dir.h"
#include "platform/device/debug.h"
#include "platform/device/reachability.h"
#include "platform/device/trace.h"
#include "platform/gles/renderer.h"
#include "platform/gles/ui_pass.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"
#include "platform/web/web_backend.h"

using namespace platform;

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

namespace {
int Fail(const std::string& message) {
    std::fprintf(stderr, "tumbleron: %s\n", message.c_str());
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!ParseCommandLine(argc, argv, options, error)) return Fail(error);
    try {
        GameAssets::Load(GameAssets::DefaultAssetDir());
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    screens::RegisterAll();
    std::string firstScreen = options.screen;
    if (firstScreen.empty())
        firstScreen = SceneManager::IndexOf(screens::Splash) >= 0 ? screens::Splash : screens::Gameplay;
    if (SceneManager::IndexOf(firstScreen) < 0) return Fail("no screen named '" + firstScreen + "'");
    if (!options.tracePath.empty() && !Trace::Open(options.tracePath, error)) return Fail("trace: " + error);
    if (options.tracePath == "-") Debug::SetEcho(false);

    if (options.seed)
        Random::Seed(*options.seed);
    else
        Random::SeedFromEntropy();
    SetPersistentDataPath(kWebDataDir);
    Prefs::Open(kWebDataDir);
    ads::Configure(GameAssets::Get().adNetworks);
    ads::Seed(Random::CurrentSeed() ^ 0x9e3779b97f4a7c15ULL);
    Network::SetReachability(options.offline || !GameAssets::Get().reachable
                                 ? NetworkReachability::NotReachable
                                 : NetworkReachability::ReachableViaLocalAreaNetwork);

    // Everything below lives as long as the page: the browser's loop keeps calling into it after main.
    static std::unique_ptr<AutoplayDriver> autoplay;
    if (options.autoplay) autoplay = std::make_unique<AutoplayDriver>();
    // A desktop browser's keys drive the ball as the window's do.
    static DesktopControls controls;
    WebConfig config;
    config.action = [](DesktopAction a) { controls.OnAction(a); };
    config.beforeInput = [] {
        if (autoplay) autoplay->Tick();
        controls.Tick();
    };
    static WebBackend web(std::move(config));
    if (!web.Open(error)) {
        Prefs::Close();
        return Fail(error);
    }
    // The interface over the scene, in the font packed with the page; without it the game still plays,
    // unlabelled.
    static gles::UIPass ui;
    if (ui.Init({kWebFont}, error))
        web.renderer().AddOverlay([](int w, int h) { ui.Draw(web.renderer(), w, h); });
    else
        Debug::Log("interface: " + error);
    SceneManager::LoadScene(firstScreen);
    web.Run();
    return 0;
}
