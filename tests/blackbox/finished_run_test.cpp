// What stays as it is from the outside: a finished run stays finished whatever is pressed, a claimed
// reward is not due again at the edge of the calendar, and a stored character the player cannot wear
// gives the first one.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/run_binary.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A headless run on the gameplay screen, offline (a death goes on to the game over a second later) with
// `script` and `prefs` (when not null) as the stored preferences.
testrun::Result Play(const testrun::Folder& dir, std::vector<std::string> args, const std::string& script,
                     const json& prefs = nullptr) {
    fs::remove_all(dir / "data");
    fs::create_directories(dir / "data");
    if (!prefs.is_null()) testfiles::WriteText(dir / "data" / "prefs.json", prefs.dump());
    testfiles::WriteText(dir / "run.script", script);
    args.insert(args.begin(),
                {"--headless", "--screen", "Gameplay", "--offline", "--seed", "5", "--data-dir",
                 (dir / "data").string(), "--script", (dir / "run.script").string(), "--trace", "-"});
    return testrun::Run(args, dir.path());
}

std::vector<std::string> States(const testrun::Result& run) {
    std::vector<std::string> names;
    for (const auto& e : testrun::OfType(run.events, "state")) names.push_back(e.value("name", ""));
    return names;
}

TEST(FinishedRun, PauseAndResumeAroundTheGameOverLeaveItOver) {
    testrun::Folder dir;
    // Played from frame 10, the ball dies at frame 313; the revive offer stands until 374.
    const std::string script =
        "10 click playBtn\n"
        "330 click pauseBtn\n"
        "340 click unPauseBtn\n"
        "450 click pauseBtn\n"
        "460 click unPauseBtn\n";
    const auto run = Play(dir, {"--frames", "900"}, script);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(States(run), (std::vector<std::string>{"Prepare", "Playing", "Revive", "GameOver"}));
    const auto summaries = testrun::OfType(run.events, "summary");
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0].value("state", ""), "GameOver");
}

TEST(FinishedRun, ARewardClaimedAtTheEndOfTheCalendarIsNotDueAgain) {
    testrun::Folder dir;
    // The claim is pressed over and over on the game-over panel.
    std::string script = "10 click playBtn\n";
    for (int f = 450; f <= 1800; f += 20) script += std::to_string(f) + " click dailyRewardBtn\n";
    for (const char* clock : {"9999-12-31T20:00:00+00:00", "9999-12-31T20:00:00-14:00"}) {
        SCOPED_TRACE(clock);
        const auto run = Play(dir, {"--frames", "1800", "--clock", clock}, script);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        int claims = 0;
        for (const auto& e : testrun::OfType(run.events, "prefs"))
            claims += e.value("key", "") == "KESTROVGAMES_DAILY_REWARD_TIME";
        EXPECT_EQ(claims, 1);
    }
    // A clock the reward times cannot be kept in is refused before the first frame.
    const auto refused = Play(dir, {"--frames", "5", "--clock", "0000-06-01T00:00:00+00:00"}, "");
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("year 0000"), std::string::npos) << refused.err;
}

TEST(FinishedRun, AStoredCharacterOutOfRangeIsWornAsTheFirstAndLeftStored) {
    testrun::Folder dir;
    const auto run = Play(dir, {"--frames", "5"}, "", json{{"KESTROV_CURRENT_CHARACTER", 99}});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> lines;
    for (const auto& e : testrun::OfType(run.events, "log")) {
        const std::string text = e.value("text", "");
        if (text.rfind("characters: ", 0) == 0) lines.push_back(text);
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("characters: the stored character 99 is not one of the ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("wearing the first (PEBBLE)"), std::string::npos) << lines[0];
    const auto summaries = testrun::OfType(run.events, "summary");
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0]["prefs"].value("KESTROV_CURRENT_CHARACTER", 0), 99);
}

}  // namespace
