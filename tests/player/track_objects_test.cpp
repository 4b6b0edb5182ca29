// Obstacles and collectibles on the real gameplay screen: sliding lanes, pause, reuse and clamped easing;
// the magnet window, flying coins, contact with the ball, and spinning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "player/item_controller.h"
#include "player/obstacle_controller.h"
#include "services/coin_manager.h"
#include "support/trace_capture.h"
#include "support/track_fixture.h"

namespace {

using KestrovGames::CoinManager;
using platform::Random;
using platform::Vector3;

// The tests run the gameplay screen one fixed frame at a time through TrackFixture and read
// positions, flags and counts back from the objects. Obstacle tests begin a level from SlidingRow,
// lay an obstacle, often script the random draws, and compare the slide with figures worked out by
// hand. Collectible tests mostly go through Play, which leaves the ball still, and then lay coins
// and magnets at chosen distances. A test that loops over cases calls Restart before each one, so
// no pool, wallet or mode carries over. Expected distances and times count each step as kDt
// seconds.
constexpr float kDt = 1.0f / 60.0f;

// The top speed is twice the given one, so the default allows 2 to 4 units/s and a lane change of
// 2 units takes between 1 and 0.5 seconds. The frequency is the chance, from 0 to 1, that an
// obstacle slides at all.
LevelData SlidingRow(float frequency, std::vector<LerpType> types, float speed = 2.0f) {
    LevelData d = TrackFixture::QuietRow();
    d.ObstacleData.MovingObstacleFrequency = frequency;
    d.ObstacleData.MinObstacleMovingSpeed = speed;
    d.ObstacleData.MaxObstacleMovingSpeed = speed * 2;
    d.ObstacleMovingTypes = std::make_shared<const std::vector<LerpType>>(std::move(types));
    return d;
}

using ObstacleTest = TrackFixture;

// Draws after the activation frame: slides?, then for the middle lane the side, then the easing kind and the
// speed. Outer lanes slide inward whatever is drawn.
TEST_F(ObstacleTest, SlidesOneLaneInwardFromTheOuterLanesAndEitherWayFromTheMiddle) {
    // For the middle lane the second draw picks the side: 0.5 ends at x 2 and 0.51 at x -2, so
    // equality belongs to the positive side.
    struct Case {
        float x;
        std::vector<float> draws;
        float endX;
    } cases[] = {
        {-2, {0, 0, 0}, 0},   {-2, {1, 0, 0}, 0},  // a draw of 1 at chance 1 still slides
        {2, {0.3f, 0, 0}, 0}, {0, {0, 0.5f, 0, 0}, 2}, {0, {0, 0.51f, 0, 0}, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("x " + std::to_string(c.x));
        Restart();
        Begin(SlidingRow(1, {LerpType::EaseInOutQuad}));
        ObstacleController* o = gm->CreateObstacle({c.x, -0.75f, 100});
        // The script is set after the obstacle is made and right before the step, so its first
        // value answers the obstacle's first question. An empty script afterwards shows that every
        // listed draw was used: three for an outer lane, four for the middle.
        Random::SetScripted(c.draws);
        Step();
        EXPECT_EQ(Random::ScriptedLeft(), 0u);
        ASSERT_TRUE(o->IsSliding());
        EXPECT_FLOAT_EQ(o->SlideEnd().x, c.endX);
        EXPECT_FLOAT_EQ(o->SlideTime(), 1.0f) << "2 units at the lowest speed, 2 units/s";
        // Out and back, forever, never past either lane.
        float lo = 1e9f, hi = -1e9f;
        // A leg lasts 60 frames, so 150 more frames cover the way out, the way back and part of a
        // second trip. The run has to pass frame 120, because the starting lane is only seen again
        // when the obstacle returns to it.
        for (int i = 0; i < 150; ++i) {
            Step();
            lo = std::min(lo, o->transform().position().x);
            hi = std::max(hi, o->transform().position().x);
            EXPECT_FLOAT_EQ(o->transform().position().z, 100.0f);
        }
        EXPECT_NEAR(lo, std::min(c.x, c.endX), 1e-5f);
        EXPECT_NEAR(hi, std::max(c.x, c.endX), 1e-5f);
    }
}

TEST_F(ObstacleTest, ElasticCurvesAreClampedToTheTwoLanes) {
    for (LerpType type : {LerpType::EaseInElastic, LerpType::EaseOutElastic, LerpType::EaseInOutElastic}) {
        Restart();
        // Elastic easing overshoots the range 0 to 1, so without a clamp the obstacle would swing
        // past its lanes. At 3 to 6 units/s a leg takes at most 40 frames, which puts at least
        // five legs into the 200 frames below.
        Begin(SlidingRow(1, {type}, 3.0f));
        ObstacleController* o = gm->CreateObstacle({-2, -0.75f, 100});
        for (int i = 0; i < 200; ++i) {
            Step();
            const float x = o->transform().position().x;
            // The bounds are exact, with no tolerance, because a clamped position may equal a
            // lane's x but not pass it.
            ASSERT_TRUE(x >= -2.0f && x <= 0.0f)
                << "kind " << static_cast<int>(type) << ", frame " << i << ": " << x;
        }
    }
}

TEST_F(ObstacleTest, PauseFreezesASlideMidCurveAndPlayGoesOnFromThere) {
    Begin(SlidingRow(1, {LerpType::EaseInOutCubic}));
    gm->PlayingGame();
    ObstacleController* o = gm->CreateObstacle({0, -0.75f, 100});
    // Side and speed are left to chance here, hence the absolute values below. After 20 frames the
    // slide is between 1/3 and 2/3 through its leg; the cubic curve gives about 0.15 to 0.85
    // there, so the obstacle stands 0.3 to 1.7 units out, clear of both ends.
    Step(20);
    ASSERT_TRUE(o->IsSliding());
    // The forecast is taken before the pause. The first frame after it must land on this point,
    // which fails if any of the 30 paused frames counted towards the slide.
    const Vector3 next = o->PositionAfter(1, kDt);
    const Vector3 held = o->transform().position();
    ASSERT_GT(std::abs(held.x), 0.05f);
    ASSERT_LT(std::abs(held.x), 1.95f);
    gm->PauseGame();
    Step(30);
    EXPECT_EQ(o->transform().position(), held);
    gm->UnPauseGame();
    Step();
    EXPECT_NEAR(o->transform().position().x, next.x, 1e-5f);
    // Its forecast matches what the slide then does.
    const Vector3 later = o->PositionAfter(40, kDt);
    // Together with the 21 frames already played this makes 61, just over the longest possible leg
    // of 60, so the forecast is also checked across a turn.
    Step(40);
    EXPECT_NEAR(o->transform().position().x, later.x, 1e-4f);
}

TEST_F(ObstacleTest, AReusedObstacleDrawsItsMotionAnew) {
    Begin(SlidingRow(0.5f, {LerpType::Liner, LerpType::EaseOutQuad}));
    ObstacleController* o = gm->CreateObstacle({-2, -0.75f, 100});
    Random::SetScripted({0.5f, 0, 0});  // slides (equality), first kind, slowest
    Step(2);
    ASSERT_TRUE(o->IsSliding());
    EXPECT_EQ(o->SlideLerpType(), LerpType::Liner);

    o->gameObject().SetActive(false);
    // The pool hands back the obstacle that was just switched off, so this is the same object with
    // its earlier slide behind it. Any motion left from that use would show as movement in the 60
    // frames below.
    EXPECT_EQ(gm->CreateObstacle({2, -0.75f, 130}), o);
    Random::SetScripted({0.51f});  // above the chance: stands still for good
    Step(60);
    EXPECT_FALSE(o->IsSliding());
    EXPECT_EQ(o->transform().position(), Vector3(2, -0.75f, 130));

    o->gameObject().SetActive(false);
    EXPECT_EQ(gm->CreateObstacle({2, -0.75f, 160}), o);
    // A draw of 1 must give the last of the two kinds, not an index past the end, and the top
    // speed of 4 units/s, which covers 2 units in 0.5 seconds.
    Random::SetScripted({0, 1, 1});  // slides, second kind, fastest
    Step();
    ASSERT_TRUE(o->IsSliding());
    EXPECT_EQ(o->SlideLerpType(), LerpType::EaseOutQuad);
    EXPECT_FLOAT_EQ(o->SlideEnd().x, 0.0f);
    EXPECT_FLOAT_EQ(o->SlideTime(), 0.5f);
}

TEST_F(ObstacleTest, ASlideFollowsItsEasingCurve) {
    // The curves written out here from their definitions, not taken from the game's own functions.
    struct Case {
        LerpType type;
        float (*curve)(float);
    } cases[] = {
        {LerpType::Liner, [](float t) { return t; }},
        {LerpType::EaseInQuad, [](float t) { return t * t; }},
        {LerpType::EaseOutCubic, [](float t) { return (t - 1) * (t - 1) * (t - 1) + 1; }},
        {LerpType::EaseInOutQuad, [](float t) { return t < 0.5f ? 2 * t * t : (4 - 2 * t) * t - 1; }},
        {LerpType::EaseOutQuart, [](float t) { return 1 - (t - 1) * (t - 1) * (t - 1) * (t - 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(static_cast<int>(c.type)));
        Restart();
        Begin(SlidingRow(1, {c.type}));
        ObstacleController* o = gm->CreateObstacle({-2, -0.75f, 100});
        Random::SetScripted({0, 0, 0});  // slides, the one kind, the slowest: 2 units in 1 s
        // Frame n of the leg stands at n/60 of its second along the curve, from -2 to 0.
        for (int n = 1; n < 60; ++n) {
            // The loop stops at frame 59 because the leg ends at 60 and the obstacle turns round.
            // As an example, at frame 30 the linear curve gives x -1, while the quadratic ease-in
            // gives 0.25 of the way, x -1.5.
            Step();
            EXPECT_NEAR(o->transform().position().x, -2.0f + 2.0f * c.curve(n * kDt), 2e-4f) << "frame " << n;
        }
    }
}

class CollectibleTest : public TrackFixture {
  protected:
    // Playing, with a ball that stands still at z = 0 so distances stay exact.
    void Play() {
        // Call this on a fresh game: it requires an empty wallet, so a second call in one test
        // needs Restart first.
        Begin();
        gm->PlayingGame();
        ball->SetMovingSpeed(0);
        Step();
        wallet = CoinManager::Instance();
        ASSERT_NE(wallet, nullptr);
        ASSERT_EQ(wallet->Coins(), 0);
    }
    // A coin whose centre is `ahead` units in front of the ball's.
    ItemController* CoinAhead(float ahead, float x = 0) { return gm->CreateCoin({x, -0.55f, ahead}); }
    // Filled by Play and read anew on each call; it stays null in tests that only call Begin.
    CoinManager* wallet = nullptr;
};

TEST_F(CollectibleTest, MagnetModePullsOnlyCoinsWithinSevenAhead) {
    // The window includes 7 and leaves out 0. The coin at 0 lies one lane over, since in the
    // ball's own lane it would be picked up by touch. The last case shows that a coin in another
    // lane is pulled too.
    struct Case {
        float ahead, x;
        bool flies;
    } cases[] = {{7.0f, 0, true}, {7.01f, 0, false}, {0.0f, 2, false}, {-3.0f, 0, false}, {4.0f, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("ahead " + std::to_string(c.ahead) + " x " + std::to_string(c.x));
        Restart();
        Play();
        ball->EnableMagnetMode();
        ItemController* coin = CoinAhead(c.ahead, c.x);
        const Vector3 start = coin->transform().position();
        Step(2);
        EXPECT_EQ(coin->transform().position() != start, c.flies);
    }
}

TEST_F(CollectibleTest, AFlyingCoinCountsOnceAndAMagnetIsNeverPulled) {
    Play();
    ball->EnableMagnetMode();
    // The magnet lies inside the window and on the coin's path, so its unchanged position shows
    // that only the coin is pulled.
    ItemController* magnet = gm->CreateMagnet({0, -0.55f, 3});
    ItemController* coin = CoinAhead(6);
    StepUntil([&] { return !coin->gameObject().activeSelf(); }, 30);
    EXPECT_EQ(wallet->Coins(), 1);
    EXPECT_EQ(ActiveCount(gm->CoinExplodeList()), 1);
    EXPECT_EQ(magnet->transform().position(), Vector3(0, -0.55f, 3));
    // The extra frames would reveal a second count for a coin that has already arrived.
    Step(30);
    EXPECT_EQ(wallet->Coins(), 1);
}

TEST_F(CollectibleTest, APulledCoinFliesStraightAtTheBallAtItsSpeedFromAnotherLaneAndHeight) {
    Play();
    ball->EnableMagnetMode();
    // One lane over, above the ball, five ahead.
    ItemController* coin = gm->CreateCoin({2, 1.0f, 5});
    Step();  // it starts looking for the ball in the frame after it is laid
    for (int frame = 0; frame < 4; ++frame) {
        const Vector3 from = coin->transform().position();
        // The direction is taken before the step, because the coin aims from where it stood at the
        // start of the frame. At 50 units/s it covers about 0.83 units a frame, so four frames use
        // some 3.3 of more than 5 units and it is still in flight.
        const Vector3 toBall = ball->transform().position() - from;
        Step();
        const Vector3 moved = coin->transform().position() - from;
        ASSERT_TRUE(coin->gameObject().activeSelf());
        EXPECT_NEAR(glm::length(moved), 50.0f * kDt, 1e-3f) << "frame " << frame;
        EXPECT_NEAR(glm::dot(platform::Normalize(moved), platform::Normalize(toBall)), 1.0f, 1e-5f);
    }
    StepUntil([&] { return !coin->gameObject().activeSelf(); }, 30);
    EXPECT_EQ(wallet->Coins(), 1) << "it reached the ball";
}

TEST_F(CollectibleTest, CoinsAndMagnetsAreTakenInEveryGameState) {
    for (GameState state : {GameState::Prepare, GameState::Playing, GameState::Pause, GameState::Revive,
                            GameState::GameOver, GameState::PassLevel}) {
        SCOPED_TRACE(static_cast<int>(state));
        Restart();
        Play();
        gm->SetGameState(state);
        ItemController* coin = CoinAhead(0.3f);
        ItemController* magnet = gm->CreateMagnet({0, -0.55f, 0.3f});
        Step();
        EXPECT_FALSE(coin->gameObject().activeSelf());
        EXPECT_FALSE(magnet->gameObject().activeSelf());
        EXPECT_EQ(wallet->Coins(), 1);
        EXPECT_TRUE(ball->IsOnMagnetMode());
    }
}

TEST_F(CollectibleTest, PausingLosesTheFlyingCoins) {
    Play();
    ball->EnableMagnetMode();
    ItemController* coin = CoinAhead(7);
    // The first frame only lays the coin and the second starts its flight, so it is still well
    // short of the ball when the pause comes.
    Step(2);
    ASSERT_TRUE(coin->gameObject().activeSelf());
    gm->PauseGame();
    Step();
    EXPECT_FALSE(coin->gameObject().activeSelf());
    gm->UnPauseGame();
    // Half a second of play is ample for a flight of 7 units at 50 units/s, so a coin that had
    // only been held back would be counted by now.
    Step(30);
    EXPECT_EQ(wallet->Coins(), 0);
    EXPECT_EQ(ActiveCount(gm->CoinExplodeList()), 0) << "no burst";
}

TEST_F(CollectibleTest, TouchingACoinBurstsItAtItsTopIntoTheWallet) {
    Play();
    TraceCapture trace;
    std::vector<int32_t> updates;
    auto heard = CoinManager::CoinsUpdated.Subscribe([&](int32_t v) { updates.push_back(v); });
    ItemController* coin = CoinAhead(0.5f);
    // Worked out before the step, while the coin is still in place. For a coin laid at y -0.55 the
    // first two terms cancel and leave half its height.
    const float top = coin->transform().position().y + 0.55f + coin->GetSize().y * 0.5f;
    Step();
    // Ends the listening here, so the second coin taken further down is not recorded.
    heard.Reset();
    EXPECT_FALSE(coin->gameObject().activeSelf());
    EXPECT_EQ(updates, std::vector<int32_t>{1});
    EXPECT_EQ(platform::Prefs::GetInt(CoinManager::PPK_COINS), 1);
    int coinSounds = 0;
    for (const auto& e : trace.Events("sound")) coinSounds += e["name"] == "coin";
    EXPECT_EQ(coinSounds, 1);
    ASSERT_EQ(ActiveCount(gm->CoinExplodeList()), 1);
    EXPECT_NEAR(gm->CoinExplodeList()[0]->transform().position().y, top, 1e-4f)
        << "the first burst of the pool";
    // Back in the pool, and taken again once reused.
    Step();
    EXPECT_EQ(CoinAhead(0.3f), coin);
    Step();
    EXPECT_EQ(wallet->Coins(), 2);
}

TEST_F(CollectibleTest, AMagnetStartsMagnetModeOnceAndGoes) {
    Play();
    ItemController* first = gm->CreateMagnet({0, -0.55f, 0.5f});
    Step();
    EXPECT_FALSE(first->gameObject().activeSelf());
    ASSERT_TRUE(ball->IsOnMagnetMode());
    // A second one in magnet mode goes too, and the mode still ends on the first one's time.
    Step(60 * 4);
    ItemController* second = gm->CreateMagnet({0, -0.55f, 0.5f});
    Step();
    EXPECT_FALSE(second->gameObject().activeSelf());
    // The limit allows about six seconds from the first magnet. Had the second one restarted the
    // mode at four seconds, its full length would have to run again from there and overshoot the
    // limit.
    StepUntil([&] { return !ball->IsOnMagnetMode(); }, 60 * 2);
    EXPECT_EQ(wallet->Coins(), 0);
}

TEST_F(CollectibleTest, ItemsSpinAtTheirOwnSpeedWithinBounds) {
    Begin();
    ItemController* a = CoinAhead(50, -2);
    ItemController* b = gm->CreateMagnet({2, -0.55f, 50});
    Step();
    EXPECT_NE(a->RotatingSpeed(), b->RotatingSpeed());
    for (ItemController* item : {a, b}) {
        EXPECT_GE(item->RotatingSpeed(), 150.0f);
        EXPECT_LE(item->RotatingSpeed(), 250.0f);
        const float before = item->transform().eulerAngles().y;
        Step(6);
        // Adding 360 before the remainder handles a passage through zero: from 350 to 10 degrees
        // gives 20. Six frames turn an item by 15 to 25 degrees, so a whole lost turn cannot hide
        // in the result.
        const float turned = std::fmod(item->transform().eulerAngles().y - before + 360.0f, 360.0f);
        EXPECT_NEAR(turned, item->RotatingSpeed() * 6 * kDt, 0.05f);
    }
}

TEST_F(CollectibleTest, RotatimgTurnsThreeDegreesAFrame) {
    Begin();
    platform::GameObject* image = platform::CreateObject("Image");
    image->AddComponent<Rotatimg>();
    // Ten frames of 3 degrees make 30, well short of a full turn, so the angle can be compared
    // without wrapping.
    Step(10);
    EXPECT_NEAR(image->transform().localEulerAngles().z, 30.0f, 1e-4f);
}

}  // namespace
