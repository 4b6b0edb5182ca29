// The real window backend from the outside: SDL with OpenGL ES, drawn with no display (SDL's offscreen
// driver) and on a virtual X server, checked through a capture of what autoplay shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/screens/scene_look.h"
#include "platform/device/image.h"
#include "support/files.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int exitCode = -1;
    std::string err;
};

// Runs `argv` (no shell) with the test's environment, minus `unset`, plus `set` ("NAME=value").
Outcome Spawn(std::vector<std::string> argv, const fs::path& dir, const std::vector<std::string>& set,
              const std::vector<std::string>& unset = {}) {
    Outcome run;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool drop = std::find(unset.begin(), unset.end(), name) != unset.end();
        for (const std::string& s : set) drop = drop || s.substr(0, s.find('=')) == name;
        drop = drop || name == "ASAN_OPTIONS";
        if (!drop) env.push_back(entry);
    }
    env.insert(env.end(), set.begin(), set.end());
    // The sanitizers still watch every access, but the leak report is left out: the system's GL driver
    // and D-Bus keep allocations for the life of the process that it cannot tell from leaks.
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    std::vector<char*> args, envp;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string errPath = (dir / "stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(spawned);
        return run;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.err = testfiles::ReadText(errPath);
    return run;
}

platform::Color PixelAt(const platform::Bitmap& shot, int x, int y) {
    const uint8_t* p = &shot.pixels[(static_cast<std::size_t>(y) * shot.width + x) * 4];
    return platform::Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
}

bool Near(const platform::Color& a, const platform::Color& b, float tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// The first levels' ground colours, from the shipped table.
std::vector<platform::Color> FirstGrounds() {
    nlohmann::json table =
        nlohmann::json::parse(testfiles::ReadText(fs::path(TUMBLERON_ASSET_DIR) / "levels.json"));
    std::vector<platform::Color> grounds;
    for (const auto& hex : table["levels"][0]["GroundColors"]) {
        unsigned v = std::stoul(hex.get<std::string>().substr(1), nullptr, 16);
        grounds.push_back({(v >> 16 & 255) / 255.0f, (v >> 8 & 255) / 255.0f, (v & 255) / 255.0f, 1});
    }
    return grounds;
}

class WindowSmoke : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::path(TUMBLERON_TEST_TMP) / (std::string("window-") + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        testfiles::WriteText(dir / "capture.script", "150 capture " + (dir / "shot.png").string() + "\n");
    }
    // The binary, a few seconds of autoplay in the window, a capture near the end. Offline: the interface
    // draws advertisements, and one must not cover the track when the player dies in a slow window.
    std::vector<std::string> GameArgs() const {
        return {TUMBLERON_BINARY,
                "--screen",
                "Gameplay",
                "--autoplay",
                "--offline",
                "--seed",
                "5",
                "--frames",
                "155",
                "--fixed-step",
                "--data-dir",
                (dir / "data").string(),
                "--script",
                (dir / "capture.script").string()};
    }
    // The capture shows the level's ground where the track runs near the camera and the sky above.
    void ExpectTrackUnderSky() {
        platform::Bitmap shot;
        std::string error;
        ASSERT_TRUE(platform::LoadPng((dir / "shot.png").string(), shot, error)) << error;
        ASSERT_EQ(shot.width, 540);
        ASSERT_EQ(shot.height, 960);
        auto pixel = [&](int x, int y) { return PixelAt(shot, x, y); };
        const std::vector<platform::Color> grounds = FirstGrounds();
        // The side lanes just below the ball (the track's first tile may still be in view at the very
        // bottom): most of these show bare ground whatever stands on the track or rides in one lane.
        const platform::Color* ground = nullptr;
        int lanesOnGround = 0;
        for (int x : {shot.width / 5, shot.width * 4 / 5})
            for (int y : {shot.height * 70 / 100, shot.height * 78 / 100}) {
                platform::Color seen = pixel(x, y);
                for (const auto& g : grounds)
                    if (Near(seen, g, 0.16f)) {
                        ground = &g;
                        ++lanesOnGround;
                        break;
                    }
            }
        ASSERT_GE(lanesOnGround, 2) << "the track near the camera does not show the level's ground colour";
        // The top of the picture is sky: between the sky's horizon and its top colour for that ground.
        auto sky = SceneLook::SkyFor(*ground);
        for (int x : {10, shot.width / 2, shot.width - 10}) {
            platform::Color seen = pixel(x, 8);
            const float slack = 0.08f;
            EXPECT_GE(seen.r, std::min(sky.top.r, sky.horizon.r) - slack);
            EXPECT_LE(seen.r, std::max(sky.top.r, sky.horizon.r) + slack);
            EXPECT_GE(seen.g, std::min(sky.top.g, sky.horizon.g) - slack);
            EXPECT_LE(seen.g, std::max(sky.top.g, sky.horizon.g) + slack);
            EXPECT_GE(seen.b, std::min(sky.top.b, sky.horizon.b) - slack);
            EXPECT_LE(seen.b, std::max(sky.top.b, sky.horizon.b) + slack);
            EXPECT_FALSE(Near(seen, *ground, 0.03f)) << "the sky has the ground's colour";
        }
    }
    fs::path dir;
};

TEST_F(WindowSmoke, OffscreenDriverDrawsTheTrackUnderTheSky) {
    Outcome run = Spawn(GameArgs(), dir, {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"}, {"DISPLAY"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ExpectTrackUnderSky();
}

TEST_F(WindowSmoke, VirtualXServerDrawsTheTrackUnderTheSky) {
    // Servers started at the same moment by other runs on this machine must not pick the same number.
    const std::string server = std::to_string(100 + getpid() % 5000);
    std::vector<std::string> args = {"xvfb-run", "-a", "-n", server, "-s", "-screen 0 1280x1024x24"};
    for (auto& a : GameArgs()) args.push_back(a);
    Outcome run = Spawn(args, dir, {"SDL_AUDIODRIVER=dummy"}, {"SDL_VIDEODRIVER"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ExpectTrackUnderSky();
}

TEST_F(WindowSmoke, TheSplashShowsItsSkyAtOnceThenTheBallRollingOnTheTrack) {
    // The first frame is on screen before the scene's shaders are made: the sky's colour, cleared. From
    // then on the scene is drawn under the splash's texts, not hidden behind a backdrop.
    testfiles::WriteText(dir / "splash.script", "1 capture " + (dir / "first.png").string() +
                                                    "\n30 capture " + (dir / "later.png").string() + "\n");
    Outcome run = Spawn({TUMBLERON_BINARY, "--frames", "31", "--fixed-step", "--data-dir",
                         (dir / "data").string(), "--script", (dir / "splash.script").string()},
                        dir, {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"}, {"DISPLAY"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    platform::Bitmap first, later;
    std::string error;
    ASSERT_TRUE(platform::LoadPng((dir / "first.png").string(), first, error)) << error;
    ASSERT_TRUE(platform::LoadPng((dir / "later.png").string(), later, error)) << error;
    const platform::Color ground = FirstGrounds().front();
    const platform::Color sky = SceneLook::SkyFor(ground).horizon;
    for (int x : {0, first.width / 2, first.width - 1})
        for (int y : {0, first.height / 2, first.height - 1})
            EXPECT_TRUE(Near(PixelAt(first, x, y), sky, 0.02f)) << x << ", " << y;
    // The track across the bottom edge, under a light shade.
    const platform::Color bottom = PixelAt(later, later.width / 2, later.height - 4);
    EXPECT_TRUE(Near(bottom, ground, 0.2f));
    EXPECT_FALSE(Near(bottom, sky, 0.08f));
    // The ball (a first launch wears the first character) low in the middle of the screen.
    nlohmann::json characters =
        nlohmann::json::parse(testfiles::ReadText(fs::path(TUMBLERON_ASSET_DIR) / "characters.json"));
    const auto& rgb = characters["characters"][0]["color"];
    const platform::Color ball{rgb[0].get<float>(), rgb[1].get<float>(), rgb[2].get<float>(), 1};
    bool ballSeen = false;
    for (int y = later.height / 2; y < later.height * 4 / 5; ++y)
        ballSeen = ballSeen || Near(PixelAt(later, later.width / 2, y), ball, 0.2f);
    EXPECT_TRUE(ballSeen);
}

TEST_F(WindowSmoke, WithoutADisplayItSaysSoInOneLineAndFails) {
    Outcome run = Spawn({TUMBLERON_BINARY, "--frames", "5", "--data-dir", (dir / "data").string()}, dir, {},
                        {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find("no display"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--headless"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("SDL_VIDEODRIVER=offscreen"), std::string::npos) << run.err;
}

// Paused, the scene stands still under the dim: once it has, the window shows it from a picture kept of
// it, through the same dim, with the panel drawn live over it.
TEST_F(WindowSmoke, APausedSceneIsShownFromItsPictureThroughTheDim) {
    constexpr int kPause = 100, kFirst = 112, kLast = 128;
    auto shot = [&](int frame) { return (dir / ("at" + std::to_string(frame) + ".png")).string(); };
    std::string script = std::to_string(kPause) + " click pauseBtn\n";
    for (int f = kFirst; f <= kLast; ++f) script += std::to_string(f) + " capture " + shot(f) + "\n";
    testfiles::WriteText(dir / "capture.script", script);
    std::vector<std::string> args = GameArgs();
    *std::find(args.begin(), args.end(), "155") = std::to_string(kLast + 1);
    Outcome run = Spawn(args, dir, {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"}, {"DISPLAY"});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    auto load = [&](int frame) {
        platform::Bitmap b;
        std::string error;
        EXPECT_TRUE(platform::LoadPng(shot(frame), b, error)) << error;
        return b;
    };
    // The largest difference of one colour channel between two captures.
    auto largest = [](const platform::Bitmap& a, const platform::Bitmap& b) {
        int most = 0;
        for (std::size_t i = 0; i < a.pixels.size(); ++i)
            if (i % 4 != 3) most = std::max(most, std::abs(a.pixels[i] - b.pixels[i]));
        return most;
    };
    std::vector<platform::Bitmap> shots;
    for (int f = kFirst; f <= kLast; ++f) shots.push_back(load(f));
    ASSERT_FALSE(::testing::Test::HasFailure());
    // The frames while the scene settles (its trail fading, coins turning) change; from one on, none does.
    std::size_t still = shots.size() - 1;
    while (still > 0 && largest(shots[still - 1], shots[still]) == 0) --still;
    ASSERT_GT(still, 0u) << "no frame drawn live under the dim to compare the picture with";
    ASSERT_LE(still, shots.size() - 4) << "the paused scene is drawn anew every frame";
    // The first frame shown from the picture is the frame the picture was made from, give or take the
    // rounding of laying the dim in another pass.
    EXPECT_LE(largest(shots[still - 1], shots[still]), 3) << "frame " << kFirst + static_cast<int>(still);
}

}  // namespace
