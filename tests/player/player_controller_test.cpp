// The ball's per-frame step on the real gameplay screen: the gate, rolling, drags into lane changes and
// jumps, gravity, deaths by gap and by obstacle, the finishing wall, magnet mode and its state event.
#include "player/player_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game_flow/layers.h"
#include "player/mobile_input_swipe.h"
#include "player/obstacle_controller.h"
#include "support/event_log.h"
#include "support/track_fixture.h"
#include "ui/character_manager.h"

namespace {

using platform::Camera;
using platform::Input;
using platform::Vector2;
using platform::Vector3;

constexpr float kDt = 1.0f / 60.0f;

// One row for every level: fixed speed and turn time, a long track, gaps only when asked for.
LevelData Row(float speed = 8.0f, int tiles = 200, float gapFrequency = 0.0f, float gap = 4.0f) {
    LevelData d = TrackFixture::QuietRow(tiles);
    d.MinBallSpeed = d.MaxBallSpeed = speed;
    d.PlatformSpaceData.SpacingPlatformFrequency = gapFrequency;
    d.PlatformSpaceData.MinPlatformSpace = d.PlatformSpaceData.MaxPlatformSpace = gap;
    return d;
}

class BallTest : public TrackFixture {
  protected:
    // The screen with `row` as its only row, after its first frame (game in Prepare, ball in Prepare).
    GameManager* Begin(const LevelData& row = Row()) {
        Load(row);
        WithoutInterface();
        Step();
        return gm;
    }
    // As Begin, then play.
    GameManager* Play(const LevelData& row = Row()) {
        Begin(row);
        gm->PlayingGame();
        return gm;
    }
    Vector3 Pos() const { return ball->transform().position(); }
    int Count(const std::string& line) const {
        return static_cast<int>(std::count(log.begin(), log.end(), line));
    }

    // The world point 10 units in front of the camera at a screen position, as the ball converts it.
    static Vector2 World(Vector2 pixel) {
        Vector3 w = Camera::main()->ScreenToWorldPoint({pixel.x, pixel.y, 10.0f});
        return {w.x, w.y};
    }
    // The screen position whose world point has this x and y (the inverse of World for the camera now).
    static Vector2 Pixel(Vector2 world) {
        const float w = static_cast<float>(platform::Screen::width());
        const float h = static_cast<float>(platform::Screen::height());
        Vector2 o = World({0.0f, 0.0f});
        Vector2 ax = (World({w, 0.0f}) - o) / w, ay = (World({0.0f, h}) - o) / h;
        Vector2 r = world - o;
        float det = ax.x * ay.y - ay.x * ax.y;
        return {(r.x * ay.y - ay.x * r.y) / det, (ax.x * r.y - r.x * ax.y) / det};
    }
    // The world point under the middle of the screen.
    static Vector2 Centre() {
        return World({platform::Screen::width() * 0.5f, platform::Screen::height() * 0.5f});
    }
    void Press(Vector2 world) {
        Vector2 p = Pixel(world);
        Input::QueuePointerDown(p.x, p.y);
        Step();
    }
    void Release(Vector2 world) {
        Vector2 p = Pixel(world);
        Input::QueuePointerUp(p.x, p.y);
        Step();
    }
    // Press in one frame, release in the next, both given as world points.
    void Drag(Vector2 from, Vector2 to) {
        Press(from);
        Release(to);
    }
    void DragBy(Vector2 delta) { Drag(Centre(), Centre() + delta); }
};

// ---------------------------------------------------------------- gate and rolling

TEST_F(BallTest, OnlyALivingBallOutsidePauseMovesAndReadsInput) {
    struct Case {
        const char* name;
        bool play;
        std::function<void(GameManager*, PlayerController*)> enter;
        bool rolls;
    };
    const Case cases[] = {
        {"Prepare", false, [](GameManager*, PlayerController*) {}, false},
        {"Pause", true, [](GameManager* g, PlayerController*) { g->PauseGame(); }, false},
        {"Die", true, [](GameManager*, PlayerController* b) { b->PlayerDie(); }, false},
        {"Playing", true, [](GameManager*, PlayerController*) {}, true},
        {"Revive", true, [](GameManager* g, PlayerController*) { g->Revive(); }, true},
        {"GameOver", true, [](GameManager* g, PlayerController*) { g->GameOver(); }, true},
        {"PassLevel", true, [](GameManager* g, PlayerController*) { g->PassLevel(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Begin();
        if (c.play) {
            gm->PlayingGame();
            Step(10);
        }
        c.enter(gm, ball);
        const Vector3 start = Pos();
        Vector3 before = start;
        const platform::Transform& model = ball->meshRender->transform();
        for (int i = 0; i < 5; ++i) {
            const float roll = model.eulerAngles().x;
            Step();
            const Vector3 now = Pos();
            if (c.rolls) {
                EXPECT_FLOAT_EQ(now.z, before.z + ball->MovingSpeed() * kDt);
                // 20 degrees of roll per unit travelled.
                EXPECT_NEAR(model.eulerAngles().x - roll, 20.0f * (now.z - before.z), 1e-3f);
            } else {
                EXPECT_EQ(now, before);
                EXPECT_EQ(model.eulerAngles().x, roll);
            }
            EXPECT_EQ(now.x, start.x);
            EXPECT_EQ(now.y, 0.0f);
            before = now;
        }
        // A vertical drag of 1.5 units: a jump of 15 for a ball that reads input.
        log.clear();
        DragBy({0.0f, 1.5f});
        EXPECT_EQ(Logged("jumpppp"), c.rolls);
        EXPECT_EQ(Logged("Jump:-0.1"), c.rolls);
        if (c.rolls) {
            EXPECT_GT(Pos().y, 0.0f);
        } else {
            EXPECT_EQ(Pos(), start);
        }
    }
}

TEST_F(BallTest, APressDuringPauseIsNotRecorded) {
    Play();
    Step(5);
    gm->PauseGame();
    Press(Centre());
    gm->UnPauseGame();
    Release(Centre() + Vector2(0.0f, 1.5f));
    EXPECT_FALSE(Logged("jumpppp"));
    EXPECT_EQ(Pos().y, 0.0f);
}

TEST_F(BallTest, OnTheGroundTheVerticalSpeedSettlesAtExactlyTheFallingSpeed) {
    Play();
    EXPECT_EQ(ball->CurrentJumpVelocity(), 0.0f);
    const float g = ball->fallingSpeed;
    float expected = 0.0f;
    for (int i = 0; i < 150; ++i) {
        const Vector3 before = Pos();
        Step();
        expected = expected > g ? expected + g * kDt : g;
        ASSERT_EQ(ball->CurrentJumpVelocity(), expected) << "frame " << i;
        ASSERT_EQ(Pos().y, 0.0f) << "frame " << i;
        ASSERT_EQ(Pos().x, before.x);
    }
    EXPECT_EQ(ball->CurrentJumpVelocity(), g);
}

// ---------------------------------------------------------------- drags

TEST_F(BallTest, ATapNeitherMovesNorJumpsButIsConsideredAJump) {
    for (bool sameFrame : {true, false}) {
        SCOPED_TRACE(sameFrame ? "press and release in one frame" : "release a frame later");
        Restart();
        Play();
        Step(70);  // the vertical speed has settled
        const Vector2 at = Pixel(Centre());
        Input::QueuePointerDown(at.x, at.y);
        if (!sameFrame) Step();
        Input::QueuePointerUp(at.x, at.y);
        Step(sameFrame ? 2 : 1);  // queued together, the release is seen in the frame after the press
        EXPECT_EQ(Count("jumpppp"), 1);
        EXPECT_FALSE(Logged("Jump:-0.1"));
        EXPECT_FALSE(ball->IsMovingOnXAxis());
        Step(20);
        EXPECT_EQ(Pos().x, 0.0f);
        EXPECT_EQ(Pos().y, 0.0f);
        EXPECT_EQ(ball->CurrentJumpVelocity(), ball->fallingSpeed);
    }
}

TEST_F(BallTest, TheHorizontalMeasureIsTheDragItselfEvenAcrossTheCentre) {
    struct Case {
        float fromX, toX;
        float endX;  // where the ball is once any lane change is over
    };
    const Case cases[] = {
        {-0.3f, 0.3f, 2.0f},   // across world x = 0: a drag of 0.6
        {0.3f, -0.3f, -2.0f},  // the same leftward
        {0.0f, 0.15f, 0.0f},   // below the threshold
        {0.0f, 0.3f, 2.0f},    // right
        {0.0f, -0.3f, -2.0f},  // left
        {-0.5f, 0.0f, 2.0f},   // toward the middle from the left goes right
        {-0.1f, 0.05f, 0.0f},  // across the centre but short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("drag from x " + std::to_string(c.fromX) + " to " + std::to_string(c.toX));
        Restart();
        Play();
        ball->thresholdX = 0.2f;
        Step(3);
        const Vector2 centre = Centre();
        Drag({c.fromX, centre.y}, {c.toX, centre.y});
        // A sideways drag is never a jump, not even one too short to change lane.
        EXPECT_FALSE(Logged("jumpppp"));
        EXPECT_EQ(ball->IsMovingOnXAxis(), c.endX != 0.0f);
        Step(30);
        EXPECT_EQ(Pos().x, c.endX);
        EXPECT_FALSE(ball->IsMovingOnXAxis());
        EXPECT_FALSE(Logged("Jump:-0.1"));
    }
}

TEST_F(BallTest, TheFirstTouchSteersAndJumpsLikeTheMouse) {
    Play();
    Step(70);
    auto touch = [&](platform::TouchPhase phase, Vector2 world) {
        Vector2 p = Pixel(world);
        Input::QueueTouch(0, phase, p.x, p.y);
        Step();
    };
    const Vector2 centre = Centre();
    touch(platform::TouchPhase::Began, centre);
    touch(platform::TouchPhase::Moved, centre + Vector2(0.3f, 0.0f));
    touch(platform::TouchPhase::Ended, centre + Vector2(0.6f, 0.0f));
    EXPECT_TRUE(ball->IsMovingOnXAxis());
    StepUntil([&] { return !ball->IsMovingOnXAxis(); });
    EXPECT_EQ(Pos().x, 2.0f);
    EXPECT_FALSE(Logged("jumpppp"));

    touch(platform::TouchPhase::Began, Centre());
    touch(platform::TouchPhase::Ended, Centre() + Vector2(0.0f, 2.0f));
    EXPECT_EQ(Count("jumpppp"), 1);
    EXPECT_EQ(Count("Jump:-0.1"), 1);
    EXPECT_NEAR(ball->CurrentJumpVelocity(), 20.0f + ball->fallingSpeed * kDt, 1e-3f);
    EXPECT_EQ(Pos().x, 2.0f);
}

TEST_F(BallTest, BothThresholdsAreInclusive) {
    struct Case {
        bool horizontal;
        bool justAbove;  // the threshold one float step above the drag
    };
    for (const Case& c : {Case{true, false}, Case{true, true}, Case{false, false}, Case{false, true}}) {
        SCOPED_TRACE(std::string(c.horizontal ? "horizontal" : "vertical") +
                     (c.justAbove ? ", threshold just above" : ", threshold equal"));
        Restart();
        Play();
        Step(70);
        const Vector2 from = Pixel(Centre());
        const Vector2 to = from + (c.horizontal ? Vector2(30.0f, 0.0f) : Vector2(0.0f, 30.0f));
        // The measures exactly as the ball takes them.
        const Vector2 d = World(from), p = World(to);
        const float dx = std::abs(p.x - d.x);
        const float dy = std::abs(p.y - d.y);
        float& threshold = c.horizontal ? ball->thresholdX : ball->thresholdY;
        const float measure = c.horizontal ? dx : dy;
        threshold = c.justAbove ? std::nextafter(measure, 1.0f) : measure;
        Input::QueuePointerDown(from.x, from.y);
        Step();
        Input::QueuePointerUp(to.x, to.y);
        Step();
        if (c.horizontal) {
            EXPECT_EQ(ball->IsMovingOnXAxis(), !c.justAbove);
            EXPECT_FALSE(Logged("jumpppp"));
        } else {
            EXPECT_FALSE(ball->IsMovingOnXAxis());
            EXPECT_TRUE(Logged("jumpppp"));
            EXPECT_EQ(Pos().y > 0.0f, !c.justAbove);
        }
    }
}

TEST_F(BallTest, ALaneChangeAskedForDuringALaneChangeWaitsForItAndOnlyOneWaits) {
    Play();
    Step(3);
    DragBy({0.6f, 0.0f});
    ASSERT_TRUE(ball->IsMovingOnXAxis());
    log.clear();
    // Left, then right again, both during the first lane change: the left waits, the right is dropped.
    // Both ends right of x = 0, so the measure is the plain distance.
    const float y = Centre().y;
    Drag({1.0f, y}, {0.4f, y});
    EXPECT_EQ(ball->WaitingLaneChange(), -1.0f);
    Drag({0.4f, y}, {1.0f, y});
    EXPECT_EQ(ball->WaitingLaneChange(), -1.0f);
    EXPECT_TRUE(log.empty()) << "a sideways drag is no jump";
    // The waiting one follows on without a pause: the ball stands in the right lane for one frame only.
    int framesOnTheRight = 0;
    float furthest = 0;
    for (int i = 0; i < 60; ++i) {
        Step();
        framesOnTheRight += Pos().x == 2.0f;
        furthest = std::max(furthest, Pos().x);
    }
    EXPECT_EQ(furthest, 2.0f);
    EXPECT_EQ(framesOnTheRight, 1);
    EXPECT_EQ(Pos().x, 0.0f);
    EXPECT_FALSE(ball->IsMovingOnXAxis());
    EXPECT_EQ(ball->WaitingLaneChange(), 0.0f);
}

TEST_F(BallTest, AWaitingLaneChangeDiesWithTheBall) {
    Play();
    Step(3);
    DragBy({0.6f, 0.0f});
    const float y = Centre().y;
    Drag({1.0f, y}, {0.4f, y});
    ASSERT_EQ(ball->WaitingLaneChange(), -1.0f);
    ball->PlayerDie();
    Step(60);
    EXPECT_EQ(Pos().x, 2.0f) << "the running change finishes its move, the waiting one never starts";
    EXPECT_EQ(ball->WaitingLaneChange(), 0.0f);
}

TEST_F(BallTest, AVerticalDragGivesATakeOffSpeedInProportionCappedAtTheMaximum) {
    struct Case {
        float dy;  // world units, signed
        float thresholdY;
        float speed;  // 0: no jump
        const char* line;
    };
    const Case cases[] = {
        {1.5f, 0.1f, 15.0f, "Jump:-0.1"},   // 1.5 units of drag
        {-1.0f, 0.1f, 10.0f, "Jump:-0.1"},  // downward drags jump too
        {3.4f, 0.1f, 34.0f, "Jump:-0.1"},   // under the cap
        {3.55f, 0.1f, 35.0f, "Jump:-0.1"},  // 35.5, capped
        {4.0f, 0.1f, 35.0f, "Jump:-0.1"},   // 40, capped
        {0.5f, 0.25f, 5.0f, "Jump:-0.25"},  // the line names the threshold, not the drag
        {0.05f, 0.1f, 0.0f, nullptr},       // under the threshold
        {0.2f, 0.25f, 0.0f, nullptr},       // under a raised threshold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("dy " + std::to_string(c.dy));
        Restart();
        Play();
        ball->thresholdY = c.thresholdY;
        Step(70);  // the vertical speed has settled
        DragBy({0.0f, c.dy});
        EXPECT_EQ(Count("jumpppp"), 1);
        const float g = ball->fallingSpeed;
        if (c.speed > 0) {
            EXPECT_EQ(Count(c.line), 1);
            EXPECT_EQ(GameLog().size(), 2u);
            // The release frame already applied one frame of gravity.
            const float v = ball->CurrentJumpVelocity();
            EXPECT_NEAR(v, c.speed + g * kDt, 1e-3f);
            EXPECT_NEAR(Pos().y, v * kDt + 0.5f * g * kDt * kDt, 1e-5f);
        } else {
            EXPECT_EQ(GameLog().size(), 1u);
            EXPECT_EQ(ball->CurrentJumpVelocity(), g);
            EXPECT_EQ(Pos().y, 0.0f);
        }
        EXPECT_EQ(Pos().x, 0.0f);
        EXPECT_FALSE(ball->IsMovingOnXAxis());
    }
}

// ---------------------------------------------------------------- frame rates

// One jump from the ground at `hz` frames a second: how high the ball's centre rose, how long it was in
// the air, and each frame's height from the take-off on.
struct Flight {
    float peak = 0;
    float seconds = 0;
    std::vector<float> heights, speeds;
};

TEST_F(BallTest, TheSameDragJumpsAsHighAndAsLongAtEveryFrameRate) {
    auto fly = [&](int hz, float dy) {
        Restart();
        Play();
        frameSeconds = 1.0f / static_cast<float>(hz);
        Step(hz);  // the vertical speed has settled
        DragBy({0.0f, dy});
        Flight f;
        while (Pos().y > 0.0f && f.seconds < 5.0f) {
            f.heights.push_back(Pos().y);
            f.speeds.push_back(ball->CurrentJumpVelocity());
            f.peak = std::max(f.peak, Pos().y);
            f.seconds += frameSeconds;
            Step();
        }
        EXPECT_EQ(Pos().y, 0.0f) << "landed";
        return f;
    };
    for (float dy : {1.5f, 3.5f}) {
        SCOPED_TRACE("a drag of " + std::to_string(dy));
        const Flight usual = fly(60, dy);
        // At 60 frames a second every frame is one step: each frame's speed and height exactly what the
        // one-frame rule makes of the last.
        const float g = ball->fallingSpeed;
        for (std::size_t i = 1; i < usual.heights.size(); ++i) {
            float v = usual.speeds[i - 1];
            v = v > g ? v + g * kDt : g;
            const float y = std::max(0.0f, usual.heights[i - 1] + v * kDt + 0.5f * g * kDt * kDt);
            ASSERT_EQ(usual.speeds[i], v) << "frame " << i;
            ASSERT_EQ(usual.heights[i], y) << "frame " << i;
        }
        // Elsewhere the peak is within 2 % and the time in the air within a step and a frame. At 10 frames a
        // second the highest frame may fall up to a twentieth of a second from the top: 3 % more.
        for (int hz : {10, 20, 30, 120, 144}) {
            SCOPED_TRACE(std::to_string(hz) + " frames a second");
            const Flight f = fly(hz, dy);
            const float tolerance = hz == 10 ? 0.05f : 0.02f;
            EXPECT_NEAR(f.peak, usual.peak, tolerance * usual.peak);
            EXPECT_NEAR(f.seconds, usual.seconds, kDt + 1.0f / static_cast<float>(hz));
        }
    }
}

TEST_F(BallTest, ALaneChangeAndTheRollCoverTheSameGroundAtEveryFrameRate) {
    for (int hz : {30, 60, 144}) {
        SCOPED_TRACE(std::to_string(hz) + " frames a second");
        Restart();
        Play();
        frameSeconds = 1.0f / static_cast<float>(hz);
        Step(hz / 2);
        const float z0 = Pos().z;
        const double t0 = platform::Time::time();
        DragBy({0.6f, 0.0f});
        ASSERT_TRUE(ball->IsMovingOnXAxis());
        const double started = platform::Time::time();
        StepUntil([&] { return !ball->IsMovingOnXAxis(); });
        // Over in the turn time, give or take a frame, and exactly in the next lane.
        EXPECT_NEAR(platform::Time::time() - started, ball->TurnTime(), 1.5 / hz);
        EXPECT_EQ(Pos().x, 2.0f);
        Step(hz);
        EXPECT_NEAR(Pos().z - z0, ball->MovingSpeed() * (platform::Time::time() - t0), 1e-3);
    }
}

TEST_F(BallTest, TheLargestJumpPeaksNearTwelveUnitsAndLandsAtExactlyZero) {
    Play();
    Step(3);
    DragBy({0.0f, 4.0f});
    float peak = 0;
    int airborne = 0;
    while (Pos().y > 0.0f && airborne < 200) {
        peak = std::max(peak, Pos().y);
        ++airborne;
        Step();
    }
    // Frame steps land a little below the continuous 12.25.
    EXPECT_NEAR(peak, 12.25f, 0.7f);
    EXPECT_NEAR(airborne * kDt, 1.4f, 0.05f);
    EXPECT_EQ(Pos().y, 0.0f);
    EXPECT_EQ(ball->GetPlayerState(), PlayerState::Living);
}

TEST_F(BallTest, AnAirborneReleaseJumpsWhenItsPressSwipedUp) {
    // Pixel drags of one press, from (270, 400): each entry is where the pointer is in one more frame
    // (the last one is where it is released).
    struct Case {
        const char* name;
        std::vector<float> ys;
        bool jumps;
    };
    const Case cases[] = {
        {"release in the frame after the swipe", {550, 550}, true},
        {"release five frames after the swipe", {550, 550, 550, 550, 550, 550}, true},
        {"a slow drag past the dead zone", {430, 460, 490, 520, 540}, true},
        {"back down after swiping up: the drag still measures", {550, 420}, true},
        {"a drag that stays in the dead zone", {450, 490}, false},
        {"a swipe down", {250, 250}, false},
        {"lifted as the drag passes the dead zone: no swipe was seen", {550}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Play();
        Step(3);
        DragBy({0.0f, 2.0f});
        Step(10);
        ASSERT_GT(Pos().y, 0.0f);
        log.clear();
        const Vector2 down(270.0f, 400.0f);
        Input::QueuePointerDown(down.x, down.y);
        Step();
        for (std::size_t i = 0; i + 1 < c.ys.size(); ++i) {
            Input::QueuePointerMove(down.x, c.ys[i]);
            Step();
        }
        const float before = ball->CurrentJumpVelocity();
        const Vector2 up(down.x, c.ys.back());
        // Both ends are measured with the camera where it stands at the release: it follows the ball up,
        // and that is no part of the drag.
        const Vector2 pressedAt = World(down), releasedAt = World(up);
        Input::QueuePointerUp(up.x, up.y);
        Step();
        ASSERT_GT(Pos().y, 0.0f);
        const float g = ball->fallingSpeed;
        if (c.jumps) {
            EXPECT_EQ(Count("jumpppp"), 1);
            EXPECT_EQ(Count("Jump:-0.1"), 1);
            const float dy = std::abs(releasedAt.y - pressedAt.y);
            const float v = std::min(dy * ball->jumpVelocity, ball->maxJumpVelocity);
            EXPECT_NEAR(ball->CurrentJumpVelocity(), v + g * kDt, 1e-3f);
        } else {
            EXPECT_TRUE(log.empty());
            EXPECT_FLOAT_EQ(ball->CurrentJumpVelocity(), before + g * kDt);
        }
    }
}

TEST_F(BallTest, AnUpSwipeCountsOnlyForItsOwnPress) {
    Play();
    Step(3);
    DragBy({0.0f, 2.0f});
    Step(5);
    // Swipes up, lifts, then a short tap in the air: the tap does not jump.
    for (float y : {400.0f, 550.0f}) {
        Input::QueuePointerDown(270.0f, y);
        Step();
        Input::QueuePointerMove(270.0f, y + 150.0f);
        Step();
        Input::QueuePointerUp(270.0f, y + 150.0f);
        Step();
    }
    ASSERT_GT(Pos().y, 0.0f);
    log.clear();
    Input::QueuePointerDown(270.0f, 300.0f);
    Step();
    Input::QueuePointerUp(270.0f, 340.0f);
    Step();
    EXPECT_TRUE(log.empty());
}

// ---------------------------------------------------------------- deaths

enum class Death { Fall, Obstacle };

TEST_F(BallTest, TheFirstDeathOffersTheReviveAFrameLaterAndTheSecondEndsTheGame) {
    struct Case {
        Death kind;
        const char* line;
        const char* other;
    };
    for (const Case& c :
         {Case{Death::Fall, "outttttt", "outttttt2"}, Case{Death::Obstacle, "outttttt2", "outttttt"}}) {
        SCOPED_TRACE(c.line);
        Restart();
        // With gaps always allowed the first lies between z = 15 and 19, the next between 37 and 41.
        const bool fall = c.kind == Death::Fall;
        Play(fall ? Row(8.0f, 200, 1.0f, 4.0f) : Row());
        EventLog<PlayerState> states(PlayerController::PlayerStateChanged);
        // An obstacle in the middle lane, 3 units ahead of the ball.
        auto obstacleAhead = [&] { gm->CreateObstacle({0.0f, -0.75f, Pos().z + 3.0f}); };
        if (!fall) obstacleAhead();

        for (int death = 1; death <= 2; ++death) {
            SCOPED_TRACE("death " + std::to_string(death));
            log.clear();
            StepUntil([&] { return ball->GetPlayerState() == PlayerState::Die; });
            EXPECT_EQ(Count(c.line), 1);
            EXPECT_EQ(Count(c.other), 0);
            EXPECT_EQ(Pos().y, 0.0f);
            if (fall && death == 1) {
                EXPECT_GT(Pos().z, 15.0f);
                EXPECT_LE(Pos().z, 15.0f + ball->MovingSpeed() * kDt + 1e-4f);
            }
            // The game state follows one frame later.
            EXPECT_EQ(gm->GetGameState(), GameState::Playing);
            const float z = Pos().z;
            Step();
            EXPECT_EQ(gm->GetGameState(), death == 1 ? GameState::Revive : GameState::GameOver);
            // A dead ball does not roll on.
            Step(90);
            EXPECT_EQ(Pos().z, z);
            EXPECT_EQ(Pos().y, 0.0f);
            if (death == 2) break;

            gm->SetContinueGame();
            EXPECT_EQ(ball->GetPlayerState(), PlayerState::Living);
            ASSERT_TRUE(ball->IsFlashing());
            // While flashing the rest of the gap, or the obstacle, does the ball no harm.
            StepUntil([&] { return !ball->IsFlashing(); });
            EXPECT_EQ(ball->GetPlayerState(), PlayerState::Living);
            EXPECT_GT(Pos().z, z + 5.0f);
            EXPECT_EQ(Count(c.line), 1);
            if (!fall) obstacleAhead();
        }
        EXPECT_EQ(states.raised,
                  (std::vector<PlayerState>{PlayerState::Die, PlayerState::Living, PlayerState::Die}));
    }
}

TEST_F(BallTest, AnObstacleInAnotherLaneIsNoHarm) {
    Play();
    Step(3);
    gm->CreateObstacle({2.0f, -0.75f, Pos().z + 2.0f});
    gm->CreateObstacle({-2.0f, -0.75f, Pos().z + 2.0f});
    Step(60);
    EXPECT_EQ(ball->GetPlayerState(), PlayerState::Living);
    EXPECT_FALSE(Logged("outttttt2"));
}

TEST_F(BallTest, TheFinishingWallPassesTheLevelOnceAndTheBallRollsOn) {
    // Four tiles: three at the start and one more, then the finishing platform, its wall near z = 28.
    Play(Row(10.0f, 4));
    EventLog<GameState> states(GameManager::GameStateChanged);
    StepUntil([&] { return gm->GetGameState() == GameState::PassLevel; });
    EXPECT_NEAR(Pos().z, 27.75f - ball->ProbeLength(), ball->MovingSpeed() * kDt + 1e-4f);
    // The next frames' probes still meet the wall, but the game is no longer playing.
    for (int i = 0; i < 20; ++i) {
        const float z = Pos().z;
        Step();
        EXPECT_FLOAT_EQ(Pos().z, z + ball->MovingSpeed() * kDt);
    }
    EXPECT_EQ(states.raised, std::vector<GameState>{GameState::PassLevel});
    EXPECT_EQ(GameManager::CurrentLevel, 2);
    EXPECT_EQ(ball->GetPlayerState(), PlayerState::Living);
    EXPECT_FALSE(Logged("outttttt2"));
}

TEST_F(BallTest, ALongFrameCannotCarryTheBallThroughAnObstacle) {
    // Frames at the 0.1 s cap move the ball 0.8 to 1.8 units, more than its probe's length.
    for (float speed : {8.0f, 18.0f})
        for (int offset = 0; offset < 20; ++offset) {
            SCOPED_TRACE("speed " + std::to_string(speed) + ", offset " + std::to_string(offset));
            Restart();
            Play(Row(speed));
            Step(3);
            const float obstacleZ = Pos().z + 3.0f + offset * 0.09f;
            gm->CreateObstacle({0.0f, -0.75f, obstacleZ});
            for (int i = 0; i < 10 && ball->GetPlayerState() == PlayerState::Living; ++i) {
                Input::BeginFrame();
                platform::Runtime::Get().Step(0.1f);
            }
            EXPECT_TRUE(Logged("outttttt2"));
        }
}

// ---------------------------------------------------------------- where the ball touches

// The obstacle the tests put in the middle lane: 1.6 wide, 1.2 high, 1 deep, standing on the ground cell
// whose top is at -0.5, so its top is at 0.7; `z` is its centre.
constexpr float kBlockTop = 0.7f, kBlockDepth = 1.0f;

TEST_F(BallTest, ABallWhoseCentreComesDownInsideABlockDiesOnIt) {
    struct Case {
        const char* name;
        float takeOff;  // units/s
        float hitchAt;  // the height on the way down at which one frame lasts 0.1 s; 0: none
    };
    // Low hops whose top is a little above the block's (1.0 and 1.2 for the ball's centre), at 60 frames a
    // second: from some places the centre crosses the block's face in the frame it sinks below the top.
    // And high jumps that a stall brings down inside the block.
    const Case cases[] = {
        {"a low hop", 10.3f, 0},
        {"a hop a little higher", 11.1f, 0},
        {"a landing with a 0.1 s hitch", 20.0f, 2.0f},
        {"a landing with a 0.1 s hitch, lower down", 20.0f, 1.2f},
    };
    for (const Case& c : cases)
        for (int offset = 0; offset < 40; ++offset) {
            SCOPED_TRACE(std::string(c.name) + ", offset " + std::to_string(offset));
            Restart();
            Play();
            Step(70);
            // The hops start before the block, from 2.1 to 3.5 units (about a third of a frame's travel
            // apart); the high jumps far before it.
            float blockZ = Pos().z + (c.hitchAt > 0 ? 40.0f : 2.1f + 0.037f * offset);
            if (c.hitchAt == 0) gm->CreateObstacle({0.0f, -0.75f, blockZ});
            DragBy({0.0f, c.takeOff / ball->jumpVelocity});
            bool placed = c.hitchAt == 0;
            for (int i = 0; i < 200 && ball->GetPlayerState() == PlayerState::Living; ++i) {
                if (!placed && ball->CurrentJumpVelocity() < 0 && Pos().y < c.hitchAt) {
                    // On the way down: the block where the stall will take the ball, somewhere along its
                    // depth, and the stall.
                    blockZ =
                        Pos().z + ball->MovingSpeed() * 0.1f + kBlockDepth * ((offset + 0.5f) / 40.0f - 0.5f);
                    gm->CreateObstacle({0.0f, -0.75f, blockZ});
                    placed = true;
                    Input::BeginFrame();
                    platform::Runtime::Get().Step(0.1f);
                    continue;
                }
                Step();
            }
            ASSERT_TRUE(placed);
            EXPECT_TRUE(Logged("outttttt2")) << "the ball rolled on";
            // It died before it had crossed the block.
            EXPECT_LE(Pos().z, blockZ + kBlockDepth * 0.5f);
        }
}

TEST_F(BallTest, TheBallTouchesABlockWhereItIsDrawnWhateverTheCharacterAndItsRoll) {
    Load();
    const int characters = static_cast<int>(CharacterManager::Instance()->characters.size());
    ASSERT_GT(characters, 1);
    for (int character = 0; character < characters; ++character)
        for (int offset = 0; offset < 6; ++offset) {
            SCOPED_TRACE("character " + std::to_string(character) + ", offset " + std::to_string(offset));
            Restart();
            platform::Prefs::SetInt(CharacterManager::Selected_Character_Key, character);
            Play();
            Step(30);
            const platform::Transform& model = ball->meshRender->transform();
            // The picture is drawn about the ball's centre, which rests one radius above the ground.
            EXPECT_EQ(model.position(), Pos());
            platform::RaycastHit ground;
            ASSERT_TRUE(
                platform::Physics::Raycast(Pos(), {0, -1, 0}, ground, 5.0f, layers::Bit(layers::Ground)));
            EXPECT_NEAR(ground.distance, ball->Radius(), 1e-5f);
            // Rolling into a block: it dies with its front at most the probe's reach from the block's face,
            // and less than a frame's travel into it. The rolls differ with the offset.
            const float face = Pos().z + 3.0f + 0.37f * offset;
            gm->CreateObstacle({0.0f, -0.75f, face + kBlockDepth * 0.5f});
            StepUntil([&] { return ball->GetPlayerState() != PlayerState::Living; });
            const float gap = face - (Pos().z + ball->Radius());
            EXPECT_LE(gap, 0.1f + 1e-4f);
            EXPECT_GT(gap, 0.1f - ball->MovingSpeed() * kDt - 1e-4f);
        }
}

TEST_F(BallTest, LandingOnABlockKillsOnlyWithinTheProbesReachOfItsTop) {
    for (int offset = 0; offset < 8; ++offset) {
        SCOPED_TRACE("offset " + std::to_string(offset));
        Restart();
        Play();
        Step(70);
        // A long block just ahead, 10 deep; a jump over its face comes down onto it.
        const float blockZ = Pos().z + 7.0f + 0.3f * offset;
        gm->CreateObstacle({0.0f, -0.75f, blockZ})->transform().SetLocalScale({1.0f, 1.0f, 10.0f});
        DragBy({0.0f, 1.8f});
        StepUntil([&] { return ball->GetPlayerState() != PlayerState::Living; });
        ASSERT_TRUE(Logged("outttttt2"));
        ASSERT_GT(Pos().z, blockZ - 5.0f) << "landed on the block, not against its face";
        // The ball's bottom within the probe's reach of the top, and the frame before beyond it.
        const float gap = Pos().y - ball->Radius() - kBlockTop;
        EXPECT_LE(gap, 0.1f + 1e-4f);
        EXPECT_GT(gap, 0.1f + ball->CurrentJumpVelocity() * kDt - 1e-3f);
    }
}

TEST_F(BallTest, AJumpAtTheFinishingWallStillPassesTheLevel) {
    // Four tiles, then the finishing platform with its wall's face at z = 27.75. Each case jumps as high
    // as a drag can, `lead` seconds before the wall, and then jumps again in the air `airJumps` times.
    struct Case {
        float lead;
        int airJumps;
    };
    const Case cases[] = {{0.2f, 0}, {0.5f, 0}, {0.7f, 0}, {0.9f, 0}, {1.2f, 0}, {1.8f, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE("jump " + std::to_string(c.lead) + " s before the wall, " + std::to_string(c.airJumps) +
                     " air jumps");
        Restart();
        Play(Row(10.0f, 4));
        StepUntil([&] { return Pos().z >= 27.75f - c.lead * ball->MovingSpeed(); });
        DragBy({0.0f, 4.0f});
        for (int j = 0; j < c.airJumps; ++j) {
            Step(8);
            Input::QueuePointerDown(270.0f, 300.0f);
            Step();
            Input::QueuePointerMove(270.0f, 450.0f);
            Step();
            Input::QueuePointerMove(270.0f, 700.0f);
            Input::QueuePointerUp(270.0f, 700.0f);
            Step();
        }
        float peak = 0;
        StepUntil([&] {
            peak = std::max(peak, Pos().y);
            return gm->GetGameState() != GameState::Playing;
        });
        EXPECT_EQ(gm->GetGameState(), GameState::PassLevel);
        EXPECT_EQ(ball->GetPlayerState(), PlayerState::Living);
        if (c.airJumps > 0) {
            EXPECT_GT(peak, 20.0f) << "the air jumps did not climb";
        }
    }
}

TEST_F(BallTest, WhileFlashingObstaclesAreHarmlessButTheWallStillPassesTheLevel) {
    Play(Row(10.0f, 4));
    // On the finishing platform, 4 units before the wall: the ball dies, is revived and flashes on.
    gm->CreateObstacle({0.0f, -0.75f, 24.0f});
    StepUntil([&] { return ball->GetPlayerState() == PlayerState::Die; });
    Step(70);
    ASSERT_EQ(gm->GetGameState(), GameState::Revive);
    gm->SetContinueGame();
    // A second obstacle on the way; the end wall comes within the flashing time.
    gm->CreateObstacle({0.0f, -0.75f, Pos().z + 2.5f});
    StepUntil([&] { return gm->GetGameState() == GameState::PassLevel; }, 60);
    EXPECT_TRUE(ball->IsFlashing());
    EXPECT_EQ(ball->GetPlayerState(), PlayerState::Living);
    EXPECT_EQ(Count("outttttt2"), 1);
}

// ---------------------------------------------------------------- magnet mode and the state event

TEST_F(BallTest, ASecondMagnetDoesNotExtendMagnetMode) {
    Play();
    ball->magnetModeTime = 2.0f;
    const platform::Transform& magnet = ball->magnet->transform();
    ball->EnableMagnetMode();
    EXPECT_TRUE(ball->IsOnMagnetMode());
    EXPECT_TRUE(ball->magnet->activeSelf());
    Step(60);
    ball->EnableMagnetMode();
    // One countdown only: the magnet keeps its spin rate.
    for (int i = 0; i < 56; ++i) {
        const float angle = magnet.localEulerAngles().y;
        Step();
        EXPECT_NEAR(magnet.localEulerAngles().y - angle, 250.0f * kDt, 1e-3f);
    }
    EXPECT_TRUE(ball->IsOnMagnetMode());
    Step(5);
    EXPECT_FALSE(ball->IsOnMagnetMode());
    EXPECT_FALSE(ball->magnet->activeSelf());
    // A magnet taken after the end starts a full new one, which nothing left over cuts short.
    Step(30);
    ball->EnableMagnetMode();
    Step(110);
    EXPECT_TRUE(ball->IsOnMagnetMode());
    EXPECT_TRUE(ball->magnet->activeSelf());
    Step(15);
    EXPECT_FALSE(ball->IsOnMagnetMode());
}

TEST_F(BallTest, PlayerStateChangedIsRaisedOnlyOnAChange) {
    EventLog<PlayerState> states(PlayerController::PlayerStateChanged);
    gm = LoadGameplay();
    ball = PlayerController::Instance();
    EXPECT_EQ(ball->GetPlayerState(), PlayerState::Die);
    Step();
    EXPECT_EQ(ball->GetPlayerState(), PlayerState::Prepare);
    gm->PlayingGame();
    gm->PauseGame();
    gm->UnPauseGame();
    Step();
    ball->PlayerDie();
    ball->PlayerDie();
    ball->PlayerLiving();
    ball->PlayerLiving();
    EXPECT_EQ(states.raised, (std::vector<PlayerState>{PlayerState::Prepare, PlayerState::Living,
                                                       PlayerState::Die, PlayerState::Living}));
}

}  // namespace
