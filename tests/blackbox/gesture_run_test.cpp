// Gestures in whole runs of the binary: scripted drags as a player makes them, read from the trace.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/run_binary.h"

namespace {

using nlohmann::json;

// Presses play, then runs `gesture` (script lines) and ends at `quitFrame`; `extra` options follow.
testrun::Result Play(const testrun::Folder& dir, const std::string& gesture, int quitFrame,
                     const std::vector<std::string>& env = {}, const std::vector<std::string>& extra = {}) {
    testfiles::WriteText(dir / "script.txt",
                         "5 click playBtn\n" + gesture + std::to_string(quitFrame) + " quit\n");
    std::vector<std::string> args = {"--headless",
                                     "--screen",
                                     "Gameplay",
                                     "--seed",
                                     "11",
                                     "--data-dir",
                                     (dir / "data").string(),
                                     "--script",
                                     (dir / "script.txt").string(),
                                     "--trace",
                                     "-"};
    args.insert(args.end(), extra.begin(), extra.end());
    return testrun::Run(args, dir.path(), env);
}

int Count(const std::vector<json>& events, const std::string& logLine) {
    int n = 0;
    for (const auto& e : testrun::OfType(events, "log")) n += e["text"] == logLine;
    return n;
}

bool Reached(const std::vector<json>& events, const std::string& state) {
    for (const auto& e : testrun::OfType(events, "state"))
        if (e["name"] == state) return true;
    return false;
}

TEST(GestureRun, AOneFrameFlickAndADragAcrossTheCentreEachMoveTheBallExactlyOneLane) {
    const struct {
        const char* name;
        const char* gesture;
        double x;
    } cases[] = {
        {"a flick right inside one frame", "60 down 300 480\n60 move 400 480\n60 up 400 480\n", 2},
        {"a drag from 220 to 330 px across the centre",
         "60 down 220 480\n61 move 275 480\n62 move 330 480\n62 up 330 480\n", 2},
        {"the same drag leftward", "60 down 330 480\n61 move 275 480\n62 move 220 480\n62 up 220 480\n", -2},
        {"the script's own swipe", "60 swipe left\n", -2},
        {"a tap", "60 tap 270 480\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testrun::Folder dir;
        const auto r = Play(dir, c.gesture, 150);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ASSERT_TRUE(Reached(r.events, "Playing"));
        const json summary = testrun::OfType(r.events, "summary").at(0);
        EXPECT_EQ(summary["ball"]["x"], c.x);
        EXPECT_EQ(summary["ball"]["y"], 0);
        EXPECT_EQ(Count(r.events, "Jump:-0.1"), 0);
        EXPECT_FALSE(Reached(r.events, "Revive"));
    }
}

TEST(GestureRun, OnEveryScreenADriftingUpSwipeJumpsAndTwoQuickSwipesMoveTwoLanes) {
    for (const auto& size : {std::pair{540, 960}, std::pair{1080, 1920}, std::pair{1080, 2400}}) {
        const auto [w, h] = size;
        const std::string sizeArg = std::to_string(w) + "x" + std::to_string(h);
        SCOPED_TRACE(sizeArg);
        auto at = [&](float sx, float sy) {
            return std::to_string(static_cast<int>(sx * w)) + " " + std::to_string(static_cast<int>(sy * h));
        };
        {
            // Up a third of the height, drifting right by 35 % of that.
            testrun::Folder dir;
            const std::string drift =
                "60 down " + at(0.4f, 0.25f) + "\n61 move " + at(0.4f + 0.06f * h / w, 0.42f) + "\n62 move " +
                at(0.4f + 0.1167f * h / w, 0.58f) + "\n62 up " + at(0.4f + 0.1167f * h / w, 0.58f) + "\n";
            const auto r = Play(dir, drift, 150, {}, {"--size", sizeArg});
            ASSERT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(Count(r.events, "Jump:-0.1"), 1);
            EXPECT_EQ(testrun::OfType(r.events, "summary").at(0)["ball"]["x"], 0);
        }
        {
            // From the left lane, right, and right again pressed 6 frames after the first lifts, while the
            // first lane change is still under way.
            testrun::Folder dir;
            const auto r =
                Play(dir, "40 swipe left\n100 swipe right\n110 swipe right\n", 170, {}, {"--size", sizeArg});
            ASSERT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(testrun::OfType(r.events, "summary").at(0)["ball"]["x"], 2);
            EXPECT_FALSE(Reached(r.events, "Revive"));
        }
    }
}

TEST(GestureRun, TheSameSwipeJumpsAlikeAtThirtyAndAHundredAndFortyFourFramesASecond) {
    // A second into play, the script's swipe up; the landing says how high the ball rose.
    auto peak = [](int hz) {
        SCOPED_TRACE(std::to_string(hz) + " frames a second");
        testrun::Folder dir;
        const auto r = Play(dir, std::to_string(hz) + " swipe up 200\n", 4 * hz, {},
                            {"--frame-rate", std::to_string(hz)});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const auto landings = testrun::OfType(r.events, "landing");
        EXPECT_EQ(landings.size(), 1u);
        return landings.empty() ? 0.0 : landings[0]["peak"].get<double>();
    };
    const double usual = peak(60);
    EXPECT_GT(usual, 1.0);
    for (int hz : {30, 144}) EXPECT_NEAR(peak(hz), usual, 0.02 * usual) << hz << " frames a second";
}

TEST(GestureRun, FramesLastWhatTheFrameRateSaysAndAHitchMovesTheGameOnByATenthAtMost) {
    // Twenty frames a second for 60 frames, with and without a 3 s stall at frame 50 (the first obstacle
    // comes later).
    auto run = [](const std::string& hitch) {
        testrun::Folder dir;
        const auto r = Play(dir, hitch, 60, {}, {"--frame-rate", "20"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_FALSE(Reached(r.events, "Revive"));
        return testrun::OfType(r.events, "summary").at(0);
    };
    const json steady = run(""), stalled = run("50 hitch 3\n");
    // The device clock moves on by whole frames, and by the whole stall: 3 s, then 5.95 s.
    EXPECT_EQ(steady["clock"], "2025-01-01T00:00:03+00:00");
    EXPECT_EQ(stalled["clock"], "2025-01-01T00:00:05+00:00");
    // The game by 0.1 s in the stalled frame instead of 0.05: the ball rolls 8 to 8.5 units a second.
    const double further = stalled["ball"]["z"].get<double>() - steady["ball"]["z"].get<double>();
    EXPECT_GE(further, 0.05 * 8.0 - 1e-3);
    EXPECT_LE(further, 0.05 * 8.5 + 1e-3);
}

// Where the ball died (the frame, and its z, where it then stays), or frame -1.
struct Death {
    int frame = -1;
    double z = 0;
};
Death DeathIn(const testrun::Result& r) {
    Death d;
    for (const auto& e : testrun::OfType(r.events, "player"))
        if (e["name"] == "Die" && d.frame < 0) d.frame = e["frame"];
    if (d.frame >= 0) d.z = testrun::OfType(r.events, "summary").at(0)["ball"]["z"];
    return d;
}

TEST(GestureRun, OnEveryScreenALowHopOrAStalledLandingOntoABlockDiesOnIt) {
    // Ten units a second, and after the bare tiles at the start a block 1 deep in every lane of every tile.
    testrun::Folder dir;
    const auto assets = testrun::CopyAssets(dir.path());
    json table = json::parse(testfiles::ReadText(assets / "levels.json"));
    json& row = table["levels"][0];
    row["MinBallSpeed"] = row["MaxBallSpeed"] = 10.0;
    row["CoinFrequency"] = row["MagnetFrequency"] = 0.0;
    row["ObstacleData"]["ObstacleFrequency"] = 1.0;
    row["ObstacleData"]["MinObstacleZScale"] = row["ObstacleData"]["MaxObstacleZScale"] = 1.0;
    testfiles::WriteText(assets / "levels.json", table.dump(2));
    const std::vector<std::string> env = {"TUMBLERON_ASSETS=" + assets.string()};

    for (const auto& size : {std::pair{540, 960}, std::pair{1080, 1920}, std::pair{1080, 2400}}) {
        const auto [w, h] = size;
        const std::string sizeArg = std::to_string(w) + "x" + std::to_string(h);
        SCOPED_TRACE(sizeArg);
        auto run = [&](const std::string& gesture) {
            std::filesystem::remove_all(dir / "data");  // each run from a first launch
            const auto r = Play(dir, gesture, 400, env, {"--size", sizeArg});
            EXPECT_EQ(r.exitCode, 0) << r.err;
            return DeathIn(r);
        };
        // Rolling straight on, the ball meets the first block's face: its front is then within the probes'
        // reach of it.
        const Death straight = run("");
        ASSERT_GE(straight.frame, 0);
        const double farFace = straight.z + 0.6 + 1.0;
        // Low hops (a take-off near 10.7 units/s, a top of about 1 for the ball's centre) released 24 to 12
        // frames before that: they come down at the block's face, on the block or in front of it.
        const int hop = static_cast<int>(0.1 * h);
        for (int release = straight.frame - 24; release <= straight.frame - 12; ++release) {
            SCOPED_TRACE("a low hop released at frame " + std::to_string(release));
            const Death d = run(std::to_string(release - 4) + " swipe up " + std::to_string(hop) + "\n");
            EXPECT_GE(d.frame, 0);
            EXPECT_LE(d.z, farFace) << "passed through the block";
        }
        // Jumps of about 20 units/s whose way down a 0.1 s stall cuts short, the ball's centre ending up
        // inside the block.
        const int jump = static_cast<int>(0.187 * h);
        for (int stall = straight.frame; stall <= straight.frame + 3; ++stall) {
            SCOPED_TRACE("a landing with a stall at frame " + std::to_string(stall));
            const int release = stall - 40;
            const Death d = run(std::to_string(release - 4) + " swipe up " + std::to_string(jump) + "\n" +
                                std::to_string(stall) + " hitch 0.1\n");
            EXPECT_GE(d.frame, 0);
            EXPECT_LE(d.z, farFace) << "passed through the block";
        }
    }
}

TEST(GestureRun, AnUpSwipeRecognisedInTheAirJumpsAtItsRelease) {
    testrun::Folder dir;
    // A jump, then, high in the air, the script's swipe up: pressed at 80, past the dead zone at 82,
    // released at 84.
    const auto r = Play(dir, "60 swipe up 300\n80 swipe up\n", 100);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<int> jumps;
    for (const auto& e : testrun::OfType(r.events, "log"))
        if (e["text"] == "Jump:-0.1") jumps.push_back(e["frame"]);
    ASSERT_EQ(jumps.size(), 2u);
    EXPECT_EQ(jumps[1], 84);
}

TEST(GestureRun, AJumpJustBeforeTheFinishingWallStillPassesTheLevel) {
    // A short level at a known speed: four tiles, then the finishing wall, reached about 2.7 s into play.
    testrun::Folder dir;
    const auto assets = testrun::CopyAssets(dir.path());
    json table = json::parse(testfiles::ReadText(assets / "levels.json"));
    json& row = table["levels"][0];
    row["MinBallSpeed"] = row["MaxBallSpeed"] = 10.0;
    row["MinPlatformNumber"] = 4;
    row["MaxPlatformNumber"] = 5;
    row["ObstacleData"]["ObstacleFrequency"] = 0.0;
    row["PlatformSpaceData"]["SpacingPlatformFrequency"] = 0.0;
    testfiles::WriteText(assets / "levels.json", table.dump(2));
    // The highest jump, released from 1.3 s to 0.1 s before the wall: some land before it, some would
    // sail over its visible top.
    for (int release = 90; release <= 170; release += 10) {
        SCOPED_TRACE("released at frame " + std::to_string(release));
        const std::string gesture = std::to_string(release - 1) + " down 270 200\n" +
                                    std::to_string(release) + " move 270 700\n" + std::to_string(release) +
                                    " up 270 700\n";
        const auto r = Play(dir, gesture, 400, {"TUMBLERON_ASSETS=" + assets.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(Count(r.events, "Jump:-0.1"), 1);
        EXPECT_TRUE(Reached(r.events, "PassLevel"));
        EXPECT_FALSE(Reached(r.events, "Revive"));
    }
}

}  // namespace
