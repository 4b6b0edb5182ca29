// A recorded run played again: the same trace, event for event, from a headless run and from a window
// driven by real input on a virtual X server; and the replay's refusals.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/run_binary.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::vector<json> ReadLines(const fs::path& path) {
    std::vector<json> lines;
    std::istringstream in(testfiles::ReadText(path));
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) lines.push_back(json::parse(line));
    return lines;
}

// Event for event, naming the first that differs.
void ExpectSameTrace(const std::vector<json>& recorded, const std::vector<json>& replayed) {
    const std::size_t n = std::min(recorded.size(), replayed.size());
    for (std::size_t i = 0; i < n; ++i)
        ASSERT_EQ(recorded[i], replayed[i]) << "trace event " << i << " differs";
    ASSERT_EQ(recorded.size(), replayed.size());
    ASSERT_EQ(recorded.back().value("type", ""), "summary");
}

// A player's progress to start from, so that the recording has to carry it.
const char* kStartingPrefs = R"({"KESTROV_COINS":250,"MaxPassedLevel":3,"MutePreference":1})";

// A data directory in `dir` holding kStartingPrefs.
fs::path StartingData(const testrun::Folder& dir) {
    const fs::path data = dir / "data";
    fs::create_directories(data);
    testfiles::WriteText(data / "prefs.json", kStartingPrefs);
    return data;
}

// Plays `dir`/run.rec again on `data` emptied (where it was recorded: the trace names files in it) and
// expects `recorded`.
void ExpectReplayedTrace(const testrun::Folder& dir, const fs::path& data,
                         const std::vector<json>& recorded) {
    fs::remove_all(data);
    auto replay = testrun::Run({"--replay", (dir / "run.rec").string(), "--data-dir", data.string(),
                                "--trace", (dir / "replayed.jsonl").string()},
                               dir.path());
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    ExpectSameTrace(recorded, ReadLines(dir / "replayed.jsonl"));
}

TEST(RecordReplay, AHeadlessRunWithScriptAndAutoplayReplaysToTheSameTrace) {
    testrun::Folder dir;
    const fs::path data = StartingData(dir);
    // The script's swipes, a click and the back key, on top of the built-in player's own moves.
    testfiles::WriteText(dir / "run.script",
                         "30 swipe left\n90 key back\n100 click noQuit\n200 swipe up 300\n400 tap 270 480\n");
    auto run =
        // Seeded: the exploring player draws from the seed and could otherwise press the sound switch.
        testrun::Run(
            {"--headless", "--autoplay", "--explore", "--seed", "7", "--screen", "Gameplay", "--frames",
             "1500", "--data-dir", data.string(), "--script", (dir / "run.script").string(), "--record",
             (dir / "run.rec").string(), "--trace", (dir / "recorded.jsonl").string()},
            dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto recorded = ReadLines(dir / "recorded.jsonl");
    ExpectReplayedTrace(dir, data, recorded);
    EXPECT_EQ(recorded.back()["prefs"]["MutePreference"], 1);
}

TEST(RecordReplay, AWindowRunWithRealInputAndItsOwnFrameTimesReplaysHeadlessToTheSameTrace) {
    testrun::Folder dir;
    const fs::path data = StartingData(dir);
    // Keys and drags from outside the game, as X events, while the window paces itself by the wall clock.
    testfiles::WriteText(dir / "drive.sh", R"(#!/bin/sh
"$@" &
game=$!
w=$(xdotool search --sync --onlyvisible --name Tumbleron | head -1)
sleep 0.4
xdotool key --window "$w" space
sleep 0.5
xdotool mousemove --window "$w" 270 560 mousedown 1
sleep 0.05
xdotool mousemove --window "$w" 270 460
sleep 0.05
xdotool mousemove --window "$w" 270 300 mouseup 1
sleep 0.3
xdotool key --window "$w" Left
sleep 0.3
xdotool mousemove --window "$w" 270 500 mousedown 1 mousemove --window "$w" 420 505 mouseup 1
sleep 0.3
xdotool key --window "$w" Up
wait $game
)");
    fs::permissions(dir / "drive.sh", fs::perms::owner_all);
    const std::string server = std::to_string(5100 + getpid() % 4000);
    auto run = testrun::RunProgram(
        "xvfb-run",
        {"-a", "-n", server, "-s", "-screen 0 1280x1024x24", (dir / "drive.sh").string(), TUMBLERON_BINARY,
         "--screen", "Gameplay", "--seed", "9", "--frames", "240", "--data-dir", data.string(), "--record",
         (dir / "run.rec").string(), "--trace", (dir / "recorded.jsonl").string()},
        // The system GL driver keeps allocations that a leak check cannot tell from leaks.
        dir.path(), {"SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The run had what the replay must reproduce: input from the X server and frames of their own length.
    const auto frames = ReadLines(dir / "run.rec");
    int downs = 0, actions = 0;
    float shortest = 1, longest = 0;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        for (const auto& in : frames[i]["in"]) {
            downs += in["k"] == "down";
            actions += in["k"] == "action";
        }
        shortest = std::min(shortest, frames[i]["dt"].get<float>());
        longest = std::max(longest, frames[i]["dt"].get<float>());
    }
    ASSERT_GE(downs, 2);
    ASSERT_GE(actions, 2);
    ASSERT_GT(longest - shortest, 0.001f);
    // Only the window itself reports its video driver and its first frame; everything the game did must come
    // back.
    std::vector<json> recorded;
    for (const auto& e : ReadLines(dir / "recorded.jsonl")) {
        const std::string text = e.value("text", "");
        const bool windowsOwn =
            text.rfind("video ", 0) == 0 || text.rfind("no vsync", 0) == 0 || text == "first frame on screen";
        if (e["type"] == "log" && e["frame"] <= 1 && windowsOwn) continue;
        recorded.push_back(e);
    }
    ExpectReplayedTrace(dir, data, recorded);
}

TEST(RecordReplay, AReplayRefusesWhatWouldChangeTheRunOrLoseSavedProgress) {
    testrun::Folder dir;
    auto made = testrun::Run({"--headless", "--frames", "30", "--data-dir", (dir / "data").string(),
                              "--record", (dir / "run.rec").string()},
                             dir.path());
    ASSERT_EQ(made.exitCode, 0) << made.err;
    std::string text = testfiles::ReadText(dir / "run.rec");
    // A frame line cut short, as by a full disk.
    testfiles::WriteText(dir / "cut.rec", text.substr(0, text.find('\n', text.find('\n') + 1) + 12));
    fs::create_directories(dir / "played");
    testfiles::WriteText(dir / "played" / "prefs.json", kStartingPrefs);
    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--replay", (dir / "run.rec").string(), "--seed", "4"},
         "--replay: the recording sets what --seed would"},
        {{"--replay", (dir / "run.rec").string(), "--autoplay"},
         "--replay: the recording sets what --autoplay"},
        {{"--replay", (dir / "cut.rec").string()}, "cut.rec:3: not JSON"},
        {{"--replay", (dir / "none.rec").string()}, "none.rec: cannot read"},
        {{"--replay", (dir / "run.rec").string(), "--data-dir", (dir / "played").string()},
         "prefs.json exists"},
    };
    for (const auto& c : cases) {
        auto run = testrun::Run(c.args, dir.path());
        EXPECT_EQ(run.exitCode, 2) << c.error;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    }
    EXPECT_EQ(testfiles::ReadText(dir / "played" / "prefs.json"), kStartingPrefs);
}

}  // namespace
