// A whole run as the headless binary makes it, with its real start-up, the preferences on disk and the
// built-in player from the splash screen through level after level: no frame allocates, except a frame
// that loads a screen and that screen's first frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/command_line.h"
#include "app/screens/screens.h"
#include "app/start_up.h"
#include "game_flow/game_manager.h"
#include "support/alloc_counter.h"
#include "support/files.h"
#include "support/game_fixture.h"

namespace {

namespace fs = std::filesystem;

class RunAllocationTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The fixture's own record of the log would be counted as the game's.
        platform::Debug::SetSink({});
        dir = fs::path(TUMBLERON_TEST_TMP) / testfiles::TestName();
        fs::remove_all(dir);
    }
    void TearDown() override {
        GameFixture::TearDown();
        fs::remove_all(dir);
    }
    fs::path dir;
};

TEST_F(RunAllocationTest, LevelAfterLevelOnlyScreenLoadsAllocate) {
    // A returning player's file: the first coin of a first launch adds its key to the store, once in
    // the game's life.
    fs::create_directories(dir);
    testfiles::WriteText(dir / "prefs.json", R"({"KESTROV_COINS": 12, "MaxPassedLevel": 1})");
    Options options;
    options.seed = 3;
    // Without a network no advertisement is asked for: the ad networks make a fresh request object for
    // every load, as their SDKs do, and that is theirs, not the frame's.
    options.offline = true;
    StartServices(options, dir);
    platform::SceneManager::LoadScene(screens::Splash);
    AutoplayDriver player;
    platform::Runtime& rt = platform::Runtime::Get();
    rt.SetBackend({[&] {
                       player.Tick();
                       platform::Input::BeginFrame();
                   },
                   nullptr});
    // Long enough for several levels, each its own screen, and for the preferences to be written many
    // times over.
    constexpr int kFrames = 12000;
    struct Frame {
        int64_t number;
        uint64_t allocations;
    };
    std::vector<Frame> allocating;
    allocating.reserve(kFrames);
    int64_t loadsSeen = rt.screensLoaded;
    bool firstOfScreen = true;
    for (int i = 0; i < kFrames; ++i) {
        const uint64_t before = alloc_counter::Count();
        rt.Step(1.0f / 60.0f);
        const uint64_t made = alloc_counter::Count() - before;
        const bool loaded = rt.screensLoaded != loadsSeen;
        loadsSeen = rt.screensLoaded;
        if (made > 0 && !loaded && !firstOfScreen) allocating.push_back({rt.frameCount, made});
        firstOfScreen = loaded;
    }
    rt.SetBackend({});
    ASSERT_GE(GameManager::CurrentLevel, 5) << "the run should have passed several levels";
    ASSERT_TRUE(fs::exists(dir / "prefs.json"));
    std::string frames;
    for (std::size_t i = 0; i < allocating.size() && i < 20; ++i)
        frames +=
            " " + std::to_string(allocating[i].number) + ":" + std::to_string(allocating[i].allocations);
    EXPECT_EQ(allocating.size(), 0u) << "frame:allocations" << frames;
    EXPECT_TRUE(platform::Prefs::Close());
}

}  // namespace
