/*
 * Takes a run from its parsed options to the point where the first frame can be drawn. Steps that
 * can fail return false with a message in `error`, which a caller can hand to FailToStart for the
 * exit code. They share process-wide state, so their order matters: OpenRun checks the first
 * screen against what LoadGame registered, StartServices reads the loaded assets, and
 * StartRecording writes down the seed that StartServices set.
 */
#include "app/start_up.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>

#include "app/game_assets.h"
#include "app/screens/screens.h"
#include "platform/ads/ad_networks.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/device/clock.h"
#include "platform/device/data_dir.h"
#include "platform/device/debug.h"
#include "platform/device/reachability.h"
#include "platform/device/recording.h"
#include "platform/device/trace.h"
#include "platform/prefs/prefs.h"

using namespace platform;

int FailToStart(const std::string& message) {
    std::fprintf(stderr, "tumbleron: %s\n", message.c_str());
    return 2;
}

// Turns a loader's exception into a false return, so a caller handles a bad data file like any
// other failed step; the screens are registered only when the load succeeded.
bool LoadGame(std::string& error) {
    try {
        GameAssets::Load(GameAssets::DefaultAssetDir());
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    screens::RegisterAll();
    return true;
}

bool OpenRun(const Options& options, std::string& firstScreen, std::string& error) {
    firstScreen = options.screen.empty() ? screens::Splash : options.screen;
    // A negative index means no such screen. Checked before the trace is opened, so a mistyped
    // name stops the run first.
    if (SceneManager::IndexOf(firstScreen) < 0) {
        error = "--screen: no screen named '" + firstScreen + "'";
        return false;
    }
    if (!options.tracePath.empty() && !Trace::Open(options.tracePath, error)) {
        // Trace::Open has left its reason in `error`; the right side is built from it before the
        // assignment replaces it.
        error = "--trace: " + error;
        return false;
    }
    // The trace carries the log; stderr keeps it too unless the trace already goes to stdout.
    if (options.tracePath == "-") Debug::SetEcho(false);
    return true;
}

void StartServices(const Options& options, const std::filesystem::path& dataDir) {
    // Tests whether a seed was given, not its value, so a seed of 0 counts as one.
    if (options.seed)
        Random::Seed(*options.seed);
    else
        Random::SeedFromEntropy();
    SetPersistentDataPath(dataDir);
    Prefs::Open(dataDir);
    // The ad networks draw their fill from their own source, seeded from the run's, so a seeded run
    // sees the same ads every time without the ads moving the game's own draws.
    ads::Configure(GameAssets::Get().adNetworks);
    // Has to follow the seeding above, since it reads CurrentSeed. The xor with a fixed nonzero
    // number gives a different seed that is still the same for equal run seeds.
    ads::Seed(Random::CurrentSeed() ^ 0x9e3779b97f4a7c15ULL);
    // Either the option or the settings can take the network down; neither can bring it up against
    // the other.
    Network::SetReachability(options.offline || !GameAssets::Get().reachable
                                 ? NetworkReachability::NotReachable
                                 : NetworkReachability::ReachableViaLocalAreaNetwork);
}

// An empty file gives an empty string, which is not the same as null. Binary mode keeps line
// endings as they are in the file.
nlohmann::json FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool StartRecording(const Options& options, const std::string& firstScreen,
                    const std::filesystem::path& dataDir, const nlohmann::json& startingPrefs,
                    const char* version, std::string& error) {
    nlohmann::json header;
    header["version"] = version;
    // Taken from Random, not from the options: a run seeded from entropy has its seed only there.
    header["seed"] = Random::CurrentSeed();
    header["width"] = Screen::width();
    header["height"] = Screen::height();
    header["settings"] = {{"screen", firstScreen},
                          {"autoplay", options.autoplay},
                          {"explore", options.explore},
                          {"offline", options.offline},
                          {"fixedStep", options.fixedStep}};
    header["clock"] = {{"utcTicks", Clock::UtcNow()}, {"utcOffsetSeconds", Clock::UtcOffsetSeconds()}};
    header["screenshots"] = !options.headless;
    header["prefs"] = startingPrefs;
    header["dataDir"] = dataDir.string();
    return Recorder::Start(options.recordPath, header, error);
}
