// The ball's timed sequences on the real gameplay screen: lane change and its side probes, the two death
// animations, the revive flashing and the magnet countdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ads/orvane_manager_int.h"
#include "platform/ads/ad_networks.h"
#include "player/player_controller.h"
#include "services/share_manager.h"
#include "support/event_log.h"
#include "support/track_fixture.h"

namespace {

using platform::Vector3;
namespace ads = platform::ads;

constexpr float kDt = 1.0f / 60.0f;
const Vector3 kRight(1.0f, 0.0f, 0.0f), kLeft(-1.0f, 0.0f, 0.0f);

// One row for every level: fixed speed and turn time, a long track, gaps only when asked for.
LevelData Row(float speed = 8.0f, float turnTime = 0.25f, float gapFrequency = 0.0f) {
    LevelData d = TrackFixture::QuietRow();
    d.MinBallSpeed = d.MaxBallSpeed = speed;
    d.BallTurnTime = turnTime;
    d.PlatformSpaceData.SpacingPlatformFrequency = gapFrequency;
    d.PlatformSpaceData.MinPlatformSpace = d.PlatformSpaceData.MaxPlatformSpace = 4.0f;
    return d;
}

class BallSequenceTest : public TrackFixture {
  protected:
    // The screen with `row` as its only row, played from its first frame on; a few frames rolled.
    void Play(const LevelData& row = Row()) {
        Load(row);
        WithoutInterface();
        Step();
        gm->PlayingGame();
        Step(3);
    }
    Vector3 Pos() const { return ball->transform().position(); }
    void PutBallAt(float x) {
        Vector3 p = Pos();
        ball->transform().SetPosition({x, p.y, p.z});
    }
    void StartLaneChange(Vector3 dir) { ball->StartSequence(ball->MovingOnXAxis(dir)); }
    bool Visible() const { return ball->meshRender->enabled(); }
    // An obstacle centred at (x, z), standing on the ground.
    void Obstacle(float x, float z) { gm->CreateObstacle({x, -0.75f, z}); }
    // Dies on an obstacle straight ahead; returns once the revive is offered and the explosion is over.
    void DieOnAnObstacle() {
        Obstacle(0.0f, Pos().z + 2.0f);
        StepUntil([&] { return ball->GetPlayerState() == PlayerState::Die; });
        Step(70);
        ASSERT_EQ(gm->GetGameState(), GameState::Revive);
    }
    // Off-to-on switches of the renderer, sampled after every frame until the flashing is over.
    int CountBlinks(int& frames) {
        int blinks = 0;
        bool was = Visible();
        for (frames = 0; ball->IsFlashing() && frames < 200;) {
            Step();
            ++frames;
            if (!was && Visible()) ++blinks;
            was = Visible();
        }
        return blinks;
    }
};

// ---------------------------------------------------------------- lane change

TEST_F(BallSequenceTest, ALaneChangeMovesTwoUnitsInTheTurnTimeAndLandsExactly) {
    struct Case {
        float startX;
        Vector3 dir;
        float turnTime;
        float endX;
    };
    const Case cases[] = {
        {0.0f, kRight, 0.25f, 2.0f},  {0.0f, kLeft, 0.25f, -2.0f}, {2.0f, kLeft, 0.25f, 0.0f},
        {-2.0f, kRight, 0.25f, 0.0f}, {0.0f, kRight, 0.4f, 2.0f},  {0.0f, kLeft, 0.1f, -2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.startX) + " to " + std::to_string(c.endX) + " in " +
                     std::to_string(c.turnTime));
        Restart();
        Play(Row(8.0f, c.turnTime));
        PutBallAt(c.startX);
        const float step = (c.endX - c.startX) * kDt / c.turnTime;
        // The first pass runs at once, with the last frame's time; then one pass per frame, and a last
        // resume that only ends the sequence.
        StartLaneChange(c.dir);
        EXPECT_TRUE(ball->IsMovingOnXAxis());
        std::vector<Vector3> at{Pos()};
        while (ball->IsMovingOnXAxis() && at.size() < 100) {
            Step();
            at.push_back(Pos());
        }
        const int passes = static_cast<int>(at.size()) - 1;
        const int expected = static_cast<int>(std::ceil(c.turnTime / kDt));
        EXPECT_GE(passes, expected);
        EXPECT_LE(passes, expected + 1);
        EXPECT_NEAR(at[0].x, c.startX + step, 1e-4f);
        for (std::size_t i = 1; i < at.size(); ++i) {
            SCOPED_TRACE("pass " + std::to_string(i));
            // Full steps until the last, which lands on the lane.
            if (at[i].x != c.endX) {
                EXPECT_NEAR(at[i].x - at[i - 1].x, step, 1e-4f);
            }
            EXPECT_LE(std::abs(at[i].x - at[i - 1].x), std::abs(step) + 1e-4f);
            // The per-frame step rolls on meanwhile.
            EXPECT_GT(at[i].z, at[i - 1].z);
        }
        EXPECT_EQ(at.back().x, c.endX);
        Step(10);
        EXPECT_EQ(Pos().x, c.endX);
    }
}

TEST_F(BallSequenceTest, AMoveOutwardFromAnOuterLaneStaysBlocksAndProbesTowardMinusX) {
    struct Case {
        float startX;
        Vector3 dir;
        float obstacleX;   // an obstacle's centre: its side faces the ball 0.3 away
        float obstacleDz;  // and its centre this far ahead of the ball
        bool dies;
    };
    const Case cases[] = {
        // The swipe went right, the probe still looks left.
        {2.0f, kRight, 0.9f, 0.1f, true},
        {2.0f, kRight, 3.1f, 0.1f, false},
        {-2.0f, kLeft, -3.1f, 0.1f, true},
        {-2.0f, kLeft, -0.9f, 0.1f, false},
        {2.0f, kRight, 100.0f, 0.1f, false},  // nothing beside the ball
        // Ahead and to the side, out of reach of the sideways and the forward rays: only the slanted
        // probe meets it.
        {2.0f, kRight, 0.9f, 0.8f, true},
        {-2.0f, kLeft, -3.1f, 0.8f, true},
        {2.0f, kRight, 0.9f, 1.3f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("at " + std::to_string(c.startX) + ", obstacle at " + std::to_string(c.obstacleX) +
                     ", " + std::to_string(c.obstacleDz) + " ahead");
        Restart();
        // Slow, so the obstacle stays beside the ball for the whole turn.
        Play(Row(1.0f, 0.25f));
        PutBallAt(c.startX);
        Obstacle(c.obstacleX, Pos().z + c.obstacleDz);
        EventLog<PlayerState> states(PlayerController::PlayerStateChanged);
        StartLaneChange(c.dir);
        int frames = 0;
        while (ball->IsMovingOnXAxis() && frames < 100) {
            EXPECT_EQ(Pos().x, c.startX);
            Step();
            ++frames;
        }
        EXPECT_EQ(Pos().x, c.startX);
        if (c.dies) {
            EXPECT_EQ(frames, 0);  // the first pass already met it
            EXPECT_EQ(states.raised, std::vector<PlayerState>{PlayerState::Die});
        } else {
            // Blocked for the full turn.
            EXPECT_GE(frames, 15);
            EXPECT_LE(frames, 16);
            EXPECT_TRUE(states.raised.empty());
            EXPECT_EQ(ball->GetPlayerState(), PlayerState::Living);
        }
    }
}

TEST_F(BallSequenceTest, ANonPositiveTurnTimeSetsAndClearsTheFlagAtOnceWithoutMoving) {
    for (float turnTime : {0.0f, -0.5f}) {
        SCOPED_TRACE(turnTime);
        Restart();
        Play(Row(8.0f, turnTime));
        StartLaneChange(kRight);
        EXPECT_FALSE(ball->IsMovingOnXAxis());
        EXPECT_EQ(Pos().x, 0.0f);
        Step(10);
        EXPECT_EQ(Pos().x, 0.0f);
    }
}

TEST_F(BallSequenceTest, PauseFreezesALaneChangeWhichResumesFromTheSameFraction) {
    // The x of every pass, leaving out the paused frames.
    auto run = [&](int pauseAfter) {
        Restart();
        Play(Row(8.0f, 0.25f));
        std::vector<float> xs;
        StartLaneChange(kRight);
        xs.push_back(Pos().x);
        for (int frame = 1; ball->IsMovingOnXAxis() && frame < 100; ++frame) {
            if (frame == pauseAfter) {
                gm->PauseGame();
                const Vector3 frozen = Pos();
                for (int i = 0; i < 20; ++i) {
                    Step();
                    EXPECT_EQ(Pos(), frozen);
                    EXPECT_TRUE(ball->IsMovingOnXAxis());
                }
                gm->UnPauseGame();
            }
            Step();
            xs.push_back(Pos().x);
        }
        return xs;
    };
    const std::vector<float> reference = run(-1);
    ASSERT_EQ(reference.back(), 2.0f);
    for (int pauseAfter : {1, 4, 9}) {
        SCOPED_TRACE("pause after " + std::to_string(pauseAfter));
        EXPECT_EQ(run(pauseAfter), reference);
    }
}

TEST_F(BallSequenceTest, ASideHitEndsTheLaneChangeWithOneQuietDeath) {
    Play(Row(1.0f, 0.25f));
    EventLog<PlayerState> states(PlayerController::PlayerStateChanged);
    EventLog<GameState> game(GameManager::GameStateChanged);
    // In the right lane, beside the ball.
    Obstacle(2.0f, Pos().z + 0.1f);
    log.clear();
    StartLaneChange(kRight);
    StepUntil([&] { return ball->GetPlayerState() == PlayerState::Die; }, 30);
    EXPECT_FALSE(ball->IsMovingOnXAxis());
    const Vector3 where = Pos();
    EXPECT_GT(where.x, 0.0f);
    EXPECT_LT(where.x, 1.2f);  // stopped before reaching the obstacle's side
    EXPECT_TRUE(Visible());
    Step();
    EXPECT_EQ(gm->GetGameState(), GameState::Revive);
    EXPECT_FALSE(Visible());
    EXPECT_TRUE(ball->playerExplode->gameObject().activeSelf());
    Step(100);
    EXPECT_EQ(Pos(), where);
    EXPECT_EQ(states.raised, std::vector<PlayerState>{PlayerState::Die});
    EXPECT_EQ(game.raised, std::vector<GameState>{GameState::Revive});
    // No debug line: the per-frame step's deaths are the ones that write one.
    EXPECT_TRUE(GameLog().empty());
}

TEST_F(BallSequenceTest, ALaneChangeRunningAtADeathFinishesItsMove) {
    Play();
    StartLaneChange(kRight);
    Step(3);
    ball->PlayerDie();
    StepUntil([&] { return !ball->IsMovingOnXAxis(); }, 30);
    EXPECT_EQ(Pos().x, 2.0f);
}

// ---------------------------------------------------------------- deaths

TEST_F(BallSequenceTest, FallingSinksTenUnitsAtTheForwardSpeedThenHidesTheBallBackAtHeightZero) {
    for (float speed : {5.0f, 8.0f, 12.0f}) {
        SCOPED_TRACE("speed " + std::to_string(speed));
        Restart();
        Play(Row(speed, 0.25f, 1.0f));
        ball->magnetModeTime = 30.0f;
        ball->EnableMagnetMode();
        ball->trail->SetActive(true);
        StepUntil([&] { return ball->GetPlayerState() == PlayerState::Die; });
        const Vector3 at = Pos();
        EXPECT_EQ(at.y, 0.0f);
        float lowest = 0;
        int frames = 0;
        while (frames < 600) {
            const float y = Pos().y;
            Step();
            ++frames;
            if (Pos().y == 0.0f) break;
            EXPECT_TRUE(Visible());
            EXPECT_NEAR(y - Pos().y, std::min(speed * kDt, 10.0f + y), 1e-3f);
            EXPECT_EQ(Pos().x, at.x);
            EXPECT_EQ(Pos().z, at.z);
            lowest = std::min(lowest, Pos().y);
        }
        EXPECT_EQ(lowest, -10.0f);
        EXPECT_NEAR(frames * kDt, 1.0f / 60.0f + 10.0f / speed, 2.5f / 60.0f);
        EXPECT_EQ(Pos(), at);
        EXPECT_FALSE(Visible());
        EXPECT_FALSE(ball->magnet->activeSelf());
        EXPECT_FALSE(ball->trail->activeSelf());
        // Magnet mode itself runs on.
        EXPECT_TRUE(ball->IsOnMagnetMode());
    }
}

TEST_F(BallSequenceTest, AnObstacleHitShowsTheExplosionHidesTheBallAndPutsItBackAtHeightZero) {
    Play(Row(4.0f));
    EXPECT_FALSE(ball->playerExplode->gameObject().activeSelf());
    EXPECT_FALSE(ball->magnet->activeSelf());
    ball->magnetModeTime = 30.0f;
    ball->EnableMagnetMode();
    ball->trail->SetActive(true);
    // Landing on an obstacle kills as well: the ball is put just above one.
    Vector3 p = Pos();
    Obstacle(0.0f, p.z + 0.3f);
    ball->transform().SetPosition({p.x, 1.0f, p.z + 0.3f});
    Step();
    ASSERT_EQ(ball->GetPlayerState(), PlayerState::Die);
    EXPECT_TRUE(Logged("outttttt2"));
    const Vector3 at = Pos();
    EXPECT_GT(at.y, 0.5f);
    EXPECT_TRUE(Visible());
    Step();
    EXPECT_EQ(gm->GetGameState(), GameState::Revive);
    EXPECT_FALSE(Visible());
    EXPECT_FALSE(ball->magnet->activeSelf());
    EXPECT_FALSE(ball->trail->activeSelf());
    EXPECT_TRUE(ball->playerExplode->gameObject().activeSelf());
    EXPECT_TRUE(ball->playerExplode->isPlaying());
    // The wait is the effect's lifetime (1 s).
    const int frames = StepUntil([&] { return !ball->playerExplode->gameObject().activeSelf(); }, 120);
    EXPECT_NEAR(frames * kDt, ball->playerExplode->startLifetime, 1.5f / 60.0f);
    EXPECT_EQ(Pos(), Vector3(at.x, 0.0f, at.z));
    EXPECT_FALSE(Visible());
    EXPECT_TRUE(ball->IsOnMagnetMode());
}

TEST_F(BallSequenceTest, EveryDeathTakesItsPictureAtOnceAndAllButASideHitAskForAnInterstitialASecondLater) {
    enum class Death { Fall, FrontHit, SideHit };
    struct Case {
        const char* name;
        Death death;
        bool asks;
    };
    for (const Case& c : {Case{"a fall", Death::Fall, true}, Case{"a front hit", Death::FrontHit, true},
                          Case{"a side hit in a lane change", Death::SideHit, false}}) {
        SCOPED_TRACE(c.name);
        Restart();
        FillAds();
        Play(Row(c.death == Death::SideHit ? 1.0f : 8.0f, 0.25f, c.death == Death::Fall ? 1.0f : 0.0f));
        auto* interstitials = OrvaneManagerInt::Instance();
        ASSERT_NE(interstitials, nullptr);
        StepUntil([&] { return interstitials->interstitial && interstitials->interstitial->IsLoaded(); });
        auto* share = KestrovGames::ShareManager::Instance();
        ASSERT_TRUE(share->ScreenshotPath().empty());
        if (c.death == Death::FrontHit) Obstacle(0.0f, Pos().z + 2.0f);
        if (c.death == Death::SideHit) {
            Obstacle(2.0f, Pos().z + 0.1f);
            StartLaneChange(kRight);
        }
        StepUntil([&] { return ball->GetPlayerState() == PlayerState::Die; }, 600);
        // The picture is asked for in the frame of the death (it is written when that frame is drawn).
        EXPECT_FALSE(share->ScreenshotPath().empty());
        log.clear();
        Step(59);
        EXPECT_FALSE(Logged("AdShow"));
        Step(2);
        EXPECT_EQ(Logged("AdShow"), c.asks);
        EXPECT_EQ(ads::Showing() != nullptr, c.asks);
        ads::CloseShowing();
    }
}

// ---------------------------------------------------------------- revive flashing

TEST_F(BallSequenceTest, ReviveFlashingBlinksEverySixHundredthsAndEndsVisible) {
    struct Case {
        float flashingTime;
        int blinks;
    };
    for (const Case& c : {Case{1.0f, 17}, Case{0.5f, 9}, Case{0.1f, 2}}) {
        SCOPED_TRACE("flashing time " + std::to_string(c.flashingTime));
        Restart();
        Play();
        ball->flashingTime = c.flashingTime;
        ball->magnetModeTime = 30.0f;
        ball->EnableMagnetMode();
        DieOnAnObstacle();
        ASSERT_FALSE(Visible());
        ASSERT_FALSE(ball->trail->activeSelf());

        gm->SetContinueGame();
        EXPECT_TRUE(ball->IsFlashing());
        EXPECT_TRUE(ball->trail->activeSelf());
        int frames = 0;
        EXPECT_EQ(CountBlinks(frames), c.blinks);
        // Each half of a blink lasts 0.03 s, two frames here.
        EXPECT_EQ(frames, 4 * c.blinks);
        EXPECT_FALSE(ball->IsFlashing());
        EXPECT_TRUE(Visible());
        EXPECT_TRUE(ball->trail->activeSelf());
        EXPECT_FALSE(ball->magnet->activeSelf());  // not shown again, though magnet mode runs on

        // Every return to play after the revive flashes again.
        gm->PauseGame();
        Step(5);
        gm->UnPauseGame();
        EXPECT_TRUE(ball->IsFlashing());
        EXPECT_EQ(CountBlinks(frames), c.blinks);
        EXPECT_TRUE(Visible());
        EXPECT_EQ(ball->GetPlayerState(), PlayerState::Living);
    }
}

TEST_F(BallSequenceTest, WithoutARevivePlayAfterPauseDoesNotFlash) {
    Play();
    gm->PauseGame();
    Step(5);
    gm->UnPauseGame();
    EXPECT_FALSE(ball->IsFlashing());
    EXPECT_TRUE(Visible());
}

// ---------------------------------------------------------------- magnet mode

TEST_F(BallSequenceTest, MagnetModeSpinsTheMagnetAndEndsOnTimeWhatEverTheGameState) {
    struct Case {
        const char* name;
        std::function<void(GameManager*, PlayerController*)> meanwhile;  // after one second
        float frame;                                                     // seconds per frame
    };
    const Case cases[] = {
        {"playing", [](GameManager*, PlayerController*) {}, kDt},
        {"paused", [](GameManager* g, PlayerController*) { g->PauseGame(); }, kDt},
        {"dead", [](GameManager*, PlayerController* b) { b->PlayerDie(); }, kDt},
        {"playing at 30 frames per second", [](GameManager*, PlayerController*) {}, 1.0f / 30.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Play();
        auto step = [&] {
            platform::Input::BeginFrame();
            platform::Runtime::Get().Step(c.frame);
        };
        step();
        ball->magnetModeTime = 2.0f;
        const float startAngle = ball->magnet->transform().localEulerAngles().y;
        ball->EnableMagnetMode();
        EXPECT_TRUE(ball->magnet->activeSelf());
        int passes = 1;
        float angle = ball->magnet->transform().localEulerAngles().y;
        EXPECT_NEAR(angle - startAngle, 250.0f * c.frame, 1e-3f);
        const int perSecond = static_cast<int>(std::lround(1.0f / c.frame));
        for (int frame = 1; ball->IsOnMagnetMode() && frame < 400; ++frame) {
            if (frame == perSecond) c.meanwhile(gm, ball);
            step();
            if (!ball->IsOnMagnetMode()) break;
            ++passes;
            const float now = ball->magnet->transform().localEulerAngles().y;
            EXPECT_NEAR(now - angle, 250.0f * c.frame, 1e-3f);
            angle = now;
        }
        EXPECT_GE(passes, 2 * perSecond);
        EXPECT_LE(passes, 2 * perSecond + 1);
        EXPECT_NEAR(angle - startAngle, 500.0f, 250.0f * c.frame + 1e-2f);
        EXPECT_FALSE(ball->magnet->activeSelf());
        Step(10);
        EXPECT_EQ(ball->magnet->transform().localEulerAngles().y, angle);
    }
}

}  // namespace
