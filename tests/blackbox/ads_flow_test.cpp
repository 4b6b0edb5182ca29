// Whole runs of the binary through the interface: the daily reward on the device clock, the
// interstitial rules, the revive and free-coins videos. Read from the trace.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "services/date_time.h"
#include "support/files.h"
#include "support/run_binary.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* kRewardKey = "KESTROVGAMES_DAILY_REWARD_TIME";

std::vector<std::string> TextsOf(const std::vector<json>& events, const std::string& element,
                                 std::vector<int64_t>* frames = nullptr) {
    std::vector<std::string> out;
    for (const auto& e : testrun::OfType(events, "ui")) {
        if (e["element"] != element || !e.contains("text")) continue;
        out.push_back(e["text"]);
        if (frames) frames->push_back(e["frame"]);
    }
    return out;
}

// The reward granted in `frame`: credited in one step in that very frame, a multiple of 5 from 50 to
// `most`, and nothing more after it.
void ExpectPaidInFives(const std::vector<json>& events, int64_t frame, int most) {
    int before = 0;
    std::vector<json> after;
    for (const auto& e : testrun::OfType(events, "coins")) {
        if (e["frame"].get<int64_t>() < frame)
            before = e["value"];
        else
            after.push_back(e);
    }
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0]["frame"], frame);
    const int paid = after[0]["value"].get<int>() - before;
    EXPECT_EQ(paid % 5, 0);
    EXPECT_GE(paid, 50);
    EXPECT_LE(paid, most);
}

std::vector<int64_t> FramesOf(const std::vector<json>& events, const std::string& type,
                              const std::string& name) {
    std::vector<int64_t> out;
    for (const auto& e : testrun::OfType(events, type))
        if (e.value("name", "") == name) out.push_back(e["frame"]);
    return out;
}

// A copy of the shipped assets whose levels are full of obstacles and gaps, so every attempt ends quickly,
// and whose ad networks always fill, quickly, with short advertisements.
class AdsFlowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        assets = testrun::CopyAssets(dir.path());
        std::string levels = testfiles::ReadText(assets / "levels.json");
        levels = std::regex_replace(levels, std::regex("\"ObstacleFrequency\": [0-9.]+"),
                                    "\"ObstacleFrequency\": 1.0");
        // A gap before every tile: a ball that never jumps falls at the first.
        levels = std::regex_replace(
            levels, std::regex("\"PlatformSpaceData\": \\{[^}]*\\}"),
            "\"PlatformSpaceData\": {\"MinPlatformSpace\": 4.0, \"MaxPlatformSpace\": 4.0, "
            "\"SpacingPlatformFrequency\": 1.0}");
        testfiles::WriteText(assets / "levels.json", levels);
        std::string ads = testfiles::ReadText(assets / "ads.json");
        ads = std::regex_replace(ads, std::regex("\"fillRate\": [0-9.]+"), "\"fillRate\": 1.0");
        ads = std::regex_replace(ads, std::regex("\"loadSeconds\": [0-9.]+"), "\"loadSeconds\": 0.5");
        ads = std::regex_replace(ads, std::regex("\"interstitialSeconds\": [0-9.]+"),
                                 "\"interstitialSeconds\": 1.0");
        ads = std::regex_replace(ads, std::regex("\"rewardedSeconds\": [0-9.]+"), "\"rewardedSeconds\": 2.0");
        testfiles::WriteText(assets / "ads.json", ads);
    }
    testrun::Result Run(std::vector<std::string> args, const std::string& script = "") {
        if (!script.empty()) {
            testfiles::WriteText(dir / "script.txt", script);
            args.insert(args.end(), {"--script", (dir / "script.txt").string()});
        }
        args.insert(args.end(), {"--headless", "--screen", "Gameplay", "--seed", "4", "--data-dir",
                                 (dir / "data").string(), "--trace", "-"});
        auto r = testrun::Run(args, dir.path(), {"TUMBLERON_ASSETS=" + assets.string()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r;
    }
    void StoreRewardTime(const std::string& code) {
        fs::create_directories(dir / "data");
        testfiles::WriteText(dir / "data" / "prefs.json",
                             json({{"MaxPassedLevel", 1}, {kRewardKey, code}}).dump());
    }
    testrun::Folder dir;
    fs::path assets;
};

UtcOffsetAt Fixed(int minutes) {
    return [minutes](DateTime) { return int64_t{minutes} * TimeSpan::TicksPerMinute; };
}

TEST_F(AdsFlowTest, TheDailyRewardIsClaimedOnTheGameOverPanelAndComesBackSixHoursLater) {
    // Offline: the revive goes straight to the game over. The claim is pressed until it takes.
    std::string script = "10 click playBtn\n";
    for (int f = 200; f <= 1400; f += 20) script += std::to_string(f) + " click dailyRewardBtn\n";
    auto r = Run({"--offline", "--frames", "1800", "--clock", "2025-03-01T09:59:00+00:00"}, script);
    std::vector<json> stores;
    for (const auto& e : testrun::OfType(r.events, "prefs"))
        if (e["key"] == kRewardKey) stores.push_back(e);
    ASSERT_EQ(stores.size(), 1u);
    // Six hours after the frame that claimed it, to the tick.
    const int64_t frame = stores[0]["frame"];
    auto stored = DecodeDateTime(*ParseInt64(stores[0]["value"].get<std::string>()), Fixed(0));
    ASSERT_TRUE(stored);
    const DateTime claimed =
        DateTime::Of(2025, 3, 1, 9, 59, 0) + TimeSpan{frame * TimeSpan::TicksPerSecond / 60};
    EXPECT_EQ(stored->ticks - claimed.ticks, 6 * TimeSpan::TicksPerHour);
    ExpectPaidInFives(r.events, frame, 100);
    const auto labels = TextsOf(r.events, "dailyRewardText");
    ASSERT_GE(labels.size(), 3u);
    EXPECT_EQ(labels[0], "Grap");
    EXPECT_EQ(labels[1], "6:0:0");
    EXPECT_EQ(labels[2], "5:59:59");
}

TEST_F(AdsFlowTest, TheLabelCountsDownToTheStoredTimeInTheDevicesZone) {
    struct Case {
        const char* clock;
        int offsetMinutes;
    };
    // 16:00:00 stored; the clock starts two seconds before it, here and two hours east.
    for (const Case& c : {Case{"2024-01-01T15:59:58+00:00", 0}, Case{"2024-01-01T17:59:58+02:00", 120}}) {
        SCOPED_TRACE(c.clock);
        StoreRewardTime(std::to_string(EncodeLocalDateTime(DateTime::Of(2024, 1, 1, 16), Fixed(0))));
        auto r = Run({"--offline", "--frames", "130", "--clock", c.clock});
        std::vector<int64_t> frames;
        const auto labels = TextsOf(r.events, "dailyRewardText", &frames);
        EXPECT_EQ(labels, (std::vector<std::string>{"0:0:1", "0:0:0", "Grap"}));
        // 15:59:59 exactly is frame 60, 16:00:00 frame 120.
        EXPECT_EQ(frames, (std::vector<int64_t>{1, 61, 120}));
    }
    // 12:00 in UTC is stored as this text.
    EXPECT_EQ(std::to_string(EncodeLocalDateTime(DateTime::Of(2024, 1, 1, 12), Fixed(0))),
              "-8584974964854775808");
}

TEST_F(AdsFlowTest, ABadStoredRewardTimeMakesTheRewardDue) {
    StoreRewardTime("tomorrow");
    auto r = Run({"--offline", "--frames", "5"});
    EXPECT_EQ(TextsOf(r.events, "dailyRewardText"), std::vector<std::string>{"Grap"});
    bool logged = false;
    for (const auto& e : testrun::OfType(r.events, "log"))
        logged = logged || e["text"].get<std::string>().find("is not a whole number") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(AdsFlowTest, ARuleOfThreeGameOversShowsPellarsInterstitialAtTheThirdSixthAndNinth) {
    std::string ads = testfiles::ReadText(assets / "ads.json");
    // The shipped rule is {GameOver, 3, 0.2 s, [PELLAR]}; Orvane's own interstitial is left out of it.
    ASSERT_NE(ads.find("\"GameStateCountForShowingAd\": 3"), std::string::npos);
    // Orvane has nothing to give here: no interstitial of its own after the deaths, no revive.
    const std::string from = "\"orvane\": {\"loadSeconds\": 0.5, \"fillRate\": 1.0}";
    ASSERT_NE(ads.find(from), std::string::npos);
    ads.replace(ads.find(from), from.size(), "\"orvane\": {\"loadSeconds\": 0.5, \"fillRate\": 0.0}");
    testfiles::WriteText(assets / "ads.json", ads);
    // Play, fall into the first gap, and restart from the game-over panel, over and over.
    std::string script = "10 click playBtn\n";
    for (int f = 100; f < 4000; f += 15) script += std::to_string(f) + " click restartBtn\n";
    auto r = Run({"--frames", "4000"}, script);
    const auto overs = FramesOf(r.events, "state", "GameOver");
    ASSERT_GE(overs.size(), 9u);
    std::vector<int> shownAt;
    for (const auto& e : testrun::OfType(r.events, "ad")) {
        if (e["network"] != "pellar" || e["kind"] != "interstitial" || e["action"] != "show") continue;
        const int64_t f = e["frame"];
        int index = 0;
        while (index < static_cast<int>(overs.size()) && overs[index] <= f) ++index;
        // 0.2 s after the game over.
        EXPECT_NEAR(f - overs[index - 1], 12, 1) << "show at frame " << f;
        shownAt.push_back(index);
    }
    shownAt.resize(std::min<std::size_t>(shownAt.size(), 3));
    EXPECT_EQ(shownAt, (std::vector<int>{3, 6, 9}));
}

// The frame of the first death and the revive panel's arrival.
int64_t FirstRevive(const std::vector<json>& events) {
    auto revives = FramesOf(events, "state", "Revive");
    return revives.empty() ? -1 : revives[0];
}

TEST_F(AdsFlowTest, ARevivedAttemptContinuesWhereTheBallDiedAndAnEarlyCloseEndsIt) {
    // A first run finds when the ball dies; the same seed dies at the same frame.
    auto probe = Run({"--frames", "900"}, "10 click playBtn\n");
    const int64_t death = FirstRevive(probe.events);
    ASSERT_GT(death, 0);
    // Orvane's interstitial follows the death by a second and plays one; the offer is still open after.
    const int64_t press = death + 135;
    const std::string revive = "10 click playBtn\n" + std::to_string(press) + " click reviveBtn\n";

    auto watched = Run({"--frames", std::to_string(press + 200)}, revive);
    const auto plays = FramesOf(watched.events, "state", "Playing");
    ASSERT_EQ(plays.size(), 2u);
    // The video plays 2 s, then the attempt goes on: no reload, the same level.
    EXPECT_GE(plays[1] - press, 120);
    EXPECT_EQ(FramesOf(watched.events, "screen", "Gameplay").size(), 1u);
    EXPECT_EQ(testrun::OfType(watched.events, "level").size(), 1u);
    bool rewarded = false;
    for (const auto& e : testrun::OfType(watched.events, "ad"))
        rewarded = rewarded || (e["kind"] == "rewarded" && e["action"] == "reward");
    EXPECT_TRUE(rewarded);

    auto closed = Run({"--frames", std::to_string(press + 200)},
                      revive + std::to_string(press + 30) + " click adCloseBtn\n");
    EXPECT_EQ(FramesOf(closed.events, "state", "Playing").size(), 1u);
    const auto overs = FramesOf(closed.events, "state", "GameOver");
    ASSERT_EQ(overs.size(), 1u);
    EXPECT_LE(overs[0], press + 35);
}

TEST_F(AdsFlowTest, FreeCoinsAreAMultipleOfFiveFromFiftyToNinetyFivePaidWithTheReward) {
    // The revive offer is left to run out; the game-over panel's free-coins button is pressed until
    // it takes.
    std::string script = "10 click playBtn\n";
    for (int f = 100; f < 2000; f += 10) script += std::to_string(f) + " click freeCoinsBtn\n";
    auto r = Run({"--frames", "2600"}, script);
    int64_t rewarded = -1;
    for (const auto& e : testrun::OfType(r.events, "ad"))
        if (e["kind"] == "rewarded" && e["action"] == "reward") rewarded = e["frame"];
    ASSERT_GT(rewarded, 0);
    // The game hears of the reward in the frame after the video's end.
    ExpectPaidInFives(r.events, rewarded + 1, 95);
}

TEST_F(AdsFlowTest, AClaimFollowedAtOnceByARestartKeepsTheCoins) {
    // The claim is pressed until it takes; a first run finds the frame.
    std::string claims = "10 click playBtn\n";
    for (int f = 200; f <= 1400; f += 20) claims += std::to_string(f) + " click dailyRewardBtn\n";
    auto probe = Run({"--offline", "--frames", "1500"}, claims);
    int64_t claimed = -1;
    for (const auto& e : testrun::OfType(probe.events, "prefs"))
        if (e["key"] == kRewardKey) claimed = e["frame"];
    ASSERT_GT(claimed, 0);
    // The same run, with restart pressed a sixth of a second after the claim: long before the panel opens.
    std::string script = "10 click playBtn\n";
    for (int f = 200; f <= claimed; f += 20) script += std::to_string(f) + " click dailyRewardBtn\n";
    script += std::to_string(claimed + 10) + " click restartBtn\n";
    fs::remove_all(dir / "data");
    auto r = Run({"--offline", "--frames", std::to_string(claimed + 200)}, script);
    ExpectPaidInFives(r.events, claimed, 100);
    EXPECT_GE(FramesOf(r.events, "screen", "Gameplay").size(), 2u) << "the screen was restarted";
    const auto summary = testrun::OfType(r.events, "summary");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_GE(summary[0]["prefs"]["KESTROV_COINS"].get<int>(), 50);
}

TEST_F(AdsFlowTest, BackOnTheGameOverPanelGoesToTheHomeMenuWithoutARun) {
    auto r = Run({"--offline", "--frames", "700"}, "10 click playBtn\n400 key back\n");
    const auto overs = FramesOf(r.events, "state", "GameOver");
    ASSERT_EQ(overs.size(), 1u);
    ASSERT_LT(overs[0], 400) << "the attempt was over before the key";
    const auto screens = FramesOf(r.events, "screen", "Gameplay");
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_LE(screens[1], 402);
    // The home menu: play on offer, nothing playing.
    for (const auto& e : testrun::OfType(r.events, "state")) {
        if (e["frame"].get<int64_t>() > screens[1]) {
            EXPECT_EQ(e["name"], "Prepare");
        }
    }
    const auto summary = testrun::OfType(r.events, "summary");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0]["state"], "Prepare");
    const auto shown = summary[0]["ui"];
    EXPECT_NE(std::find(shown.begin(), shown.end(), "playBtn"), shown.end()) << shown;
}

TEST_F(AdsFlowTest, ACoinVideoClosedEarlyOnTheHomeMenuChangesNothing) {
    // Pressed until a video shows; closed half a second into it.
    std::string script;
    for (int f = 40; f <= 400; f += 20) script += std::to_string(f) + " click coinEarnBtn\n";
    auto probe = Run({"--frames", "420"}, script);
    int64_t shown = -1;
    for (const auto& e : testrun::OfType(probe.events, "ad"))
        if (shown < 0 && e["kind"] == "rewarded" && e["action"] == "show") shown = e["frame"];
    ASSERT_GT(shown, 0);
    script.clear();
    for (int f = 40; f <= shown; f += 20) script += std::to_string(f) + " click coinEarnBtn\n";
    script += std::to_string(shown + 30) + " click adCloseBtn\n";
    fs::remove_all(dir / "data");
    auto r = Run({"--frames", std::to_string(shown + 400)}, script);
    std::vector<std::string> states;
    for (const auto& e : testrun::OfType(r.events, "state")) states.push_back(e["name"]);
    EXPECT_EQ(states, std::vector<std::string>{"Prepare"});
    EXPECT_TRUE(testrun::OfType(r.events, "coins").empty());
    for (const auto& e : testrun::OfType(r.events, "log")) EXPECT_NE(e["text"], "skip ads");
    const auto summary = testrun::OfType(r.events, "summary");
    ASSERT_EQ(summary.size(), 1u);
    const auto ui = summary[0]["ui"];
    EXPECT_NE(std::find(ui.begin(), ui.end(), "playBtn"), ui.end()) << ui;
}

TEST_F(AdsFlowTest, TheRateButtonOpensTheStoreAddressOfItsSetting) {
    std::string share = testfiles::ReadText(assets / "share.json");
    share = std::regex_replace(share, std::regex("\"storeDetailsUrl\": \"[^\"]*\""),
                               "\"storeDetailsUrl\": \"https://example.org/rate-tumbleron\"");
    testfiles::WriteText(assets / "share.json", share);
    auto r = Run({"--offline", "--frames", "30"}, "10 click rateAppBtn\n");
    const auto opened = testrun::OfType(r.events, "url");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]["address"], "https://example.org/rate-tumbleron");
}

}  // namespace
