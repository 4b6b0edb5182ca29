// The death screenshot from the outside, with the data directory given as a relative path or left to
// the fallback: the picture is taken into that directory once, and the game-over panel shows it. It is
// the scene alone: what the HUD covers on screen shows the scene in the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "platform/device/image.h"
#include "support/files.h"
#include "support/run_binary.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Outcome {
    int exitCode = -1;
    std::vector<json> events;
    std::string err;
};

// Runs the binary in `cwd` with the test's environment minus `unset` plus `set`; the trace goes to
// trace.jsonl there.
Outcome RunIn(const fs::path& cwd, std::vector<std::string> args, const std::vector<std::string>& set,
              const std::vector<std::string>& unset) {
    Outcome run;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool drop = std::find(unset.begin(), unset.end(), name) != unset.end() || name == "ASAN_OPTIONS";
        for (const std::string& s : set) drop = drop || s.substr(0, s.find('=')) == name;
        if (!drop) env.push_back(entry);
    }
    env.insert(env.end(), set.begin(), set.end());
    // The system's GL driver keeps allocations for the life of the process that look like leaks.
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    args.insert(args.begin(), TUMBLERON_BINARY);
    args.insert(args.end(), {"--trace", "trace.jsonl"});
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(spawned);
        return run;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.err = testfiles::ReadText(cwd / "stderr.txt");
    std::istringstream lines(testfiles::ReadText(cwd / "trace.jsonl"));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) run.events.push_back(json::parse(line));
    return run;
}

// Play from frame 10 with no steering: the ball dies on level 1 within a few seconds, and offline the
// revive offer passes to the game-over panel a second later.
std::vector<std::string> DyingRun(const fs::path& dir, int frames) {
    testfiles::WriteText(dir / "die.script", "10 click playBtn\n");
    return {"--screen", "Gameplay",  "--offline", "--seed", "5", "--frames", std::to_string(frames),
            "--script", "die.script"};
}

std::vector<json> Screenshots(const Outcome& run) {
    return testrun::OfType(run.events, "screenshot");
}

// What the game-over panel logs when it finds no picture to show.
std::vector<std::string> PictureProblems(const Outcome& run) {
    std::vector<std::string> lines;
    for (const auto& e : testrun::OfType(run.events, "log")) {
        const std::string text = e.value("text", "");
        if (text.rfind("screenshot", 0) == 0) lines.push_back(text);
    }
    return lines;
}

TEST(ScreenshotRun, IsTakenIntoTheDataDirectoryOnceWhereverThatIs) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> unset;
        std::string file;  // where the picture goes, from the run's folder
    };
    const Case cases[] = {
        {"relative --data-dir", {"--data-dir", "w1"}, {}, "w1/screenshot.png"},
        {"relative --data-dir below a folder", {"--data-dir", "runs/w2"}, {}, "runs/w2/screenshot.png"},
        {"fallback with no HOME", {}, {"HOME", "XDG_DATA_HOME"}, "tumbleron-data/screenshot.png"},
    };
    testrun::Folder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = DyingRun(dir.path(), 450);
        args.insert(args.begin(), "--headless");
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome run = RunIn(dir.path(), args, {}, c.unset);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto shots = Screenshots(run);
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(fs::path(shots[0].value("file", "")).lexically_normal(), fs::path(c.file));
    }
}

// The pixel at (x, y), counted from the top left, as one number per channel.
std::array<int, 3> At(const platform::Bitmap& b, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(b.width) + x) * 4;
    return {b.pixels[i], b.pixels[i + 1], b.pixels[i + 2]};
}
int Distance(const std::array<int, 3>& a, const std::array<int, 3>& b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

TEST(ScreenshotRun, TheGameOverPanelShowsThePictureOfTheSceneAloneWithARelativeDataDirectory) {
    testrun::Folder dir;
    // Small, so software drawing keeps the run short; the panel shows from frame 434.
    const std::vector<std::string> window = {"--fixed-step", "--size", "180x320", "--data-dir", "w1"};
    const std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
    std::vector<std::string> args = DyingRun(dir.path(), 440);
    args.insert(args.end(), window.begin(), window.end());
    const Outcome run = RunIn(dir.path(), args, env, {"DISPLAY"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto shots = Screenshots(run);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].value("file", ""), "w1/screenshot.png");
    EXPECT_TRUE(shots[0].value("written", false));
    EXPECT_EQ(PictureProblems(run), std::vector<std::string>{});
    const auto gameOver = std::find_if(run.events.begin(), run.events.end(), [](const json& e) {
        return e.value("type", "") == "ui" && e.value("element", "") == "shareImage" &&
               e.value("shown", false);
    });
    EXPECT_NE(gameOver, run.events.end()) << "the game-over panel never showed its picture";
    platform::Bitmap picture;
    std::string error;
    ASSERT_TRUE(platform::LoadPng((dir / "w1" / "screenshot.png").string(), picture, error)) << error;
    EXPECT_EQ(picture.width, 180);

    // The same run again up to the death, the whole screen captured in that frame.
    const int frame = shots[0].value("frame", 0);
    testfiles::WriteText(dir / "die.script",
                         "10 click playBtn\n" + std::to_string(frame) + " capture screen.png\n");
    args = {"--screen", "Gameplay",  "--offline", "--seed", "5", "--frames", std::to_string(frame + 1),
            "--script", "die.script"};
    args.insert(args.end(), window.begin(), window.end());
    const Outcome again = RunIn(dir.path(), args, env, {"DISPLAY"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    ASSERT_EQ(Screenshots(again).size(), 1u);
    ASSERT_EQ(Screenshots(again)[0].value("frame", 0), frame);
    platform::Bitmap screen;
    ASSERT_TRUE(platform::LoadPng((dir / "w1" / "screenshot.png").string(), picture, error)) << error;
    ASSERT_TRUE(platform::LoadPng((dir / "screen.png").string(), screen, error)) << error;
    ASSERT_EQ(picture.width, screen.width);
    ASSERT_EQ(picture.height, screen.height);

    // Where the coin counter and the pause button sit (a 9:16 screen is the 1080 x 1920 design scaled),
    // the screen shows the HUD's dark panels and the picture the scene's colours.
    const float k = 180.0f / 1080.0f;
    const int row = static_cast<int>((43.2f + 70.0f) * k);
    for (const int x :
         {static_cast<int>((43.2f + 150.0f) * k), static_cast<int>(180 - (43.2f + 70.0f) * k)}) {
        SCOPED_TRACE(x);
        EXPECT_GT(Distance(At(picture, x, row), At(screen, x, row)), 60);
    }
    // Everywhere else the two are one frame: most of the picture is the screen's own pixels.
    std::size_t same = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) same += Distance(At(picture, x, y), At(screen, x, y)) <= 6;
    EXPECT_GT(same, static_cast<std::size_t>(picture.width * picture.height) * 3 / 4);
}

}  // namespace
