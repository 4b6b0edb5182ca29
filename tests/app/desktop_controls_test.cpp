// Keys and gamepad buttons become the drags a finger makes: the ball changes lane and jumps as it would
// under a swipe, and pause holds the game.
#include "app/desktop_controls.h"

#include "support/game_fixture.h"

using namespace platform;

namespace {

class DesktopControlsTest : public GameFixture {
  protected:
    // One frame as the window runs it: the controls feed the queue, then the snapshot is taken.
    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            controls.Tick();
            Input::BeginFrame();
            Runtime::Get().Step(1.0f / 60.0f);
        }
    }
    GameManager* StartPlaying() {
        GameManager* gm = LoadGameplay();
        Frame(2);
        EXPECT_EQ(gm->GetGameState(), GameState::Prepare);
        controls.OnAction(DesktopAction::Jump);  // a key before play starts the attempt
        Frame(2);
        EXPECT_EQ(gm->GetGameState(), GameState::Playing);
        return gm;
    }
    float BallX() { return PlayerController::Instance()->transform().position().x; }
    DesktopControls controls;
};

TEST_F(DesktopControlsTest, LeftAndRightChangeOneLaneEach) {
    StartPlaying();
    struct Case {
        DesktopAction action;
        float lane;
    };
    // From the middle, right, back, left, and a left that finds no lane beyond.
    for (Case c : {Case{DesktopAction::Right, 2.0f}, Case{DesktopAction::Left, 0.0f},
                   Case{DesktopAction::Left, -2.0f}, Case{DesktopAction::Left, -2.0f}}) {
        controls.OnAction(c.action);
        Frame(40);
        EXPECT_NEAR(BallX(), c.lane, 1e-3f);
    }
}

TEST_F(DesktopControlsTest, JumpLiftsTheBallAndItLandsAgain) {
    StartPlaying();
    controls.OnAction(DesktopAction::Jump);
    float highest = 0;
    for (int i = 0; i < 90; ++i) {
        Frame();
        highest = std::max(highest, PlayerController::Instance()->transform().position().y);
    }
    EXPECT_GT(highest, 2.0f);
    EXPECT_EQ(PlayerController::Instance()->transform().position().y, 0.0f);
}

TEST_F(DesktopControlsTest, KeysPressedTogetherFollowTheSwipesRuleOneLaneChangeWaits) {
    StartPlaying();
    // Presses between frames are not lost, but like quick swipes only one lane change waits for the
    // running one: right, then left; the second left finds one already waiting.
    controls.OnAction(DesktopAction::Right);
    controls.OnAction(DesktopAction::Left);
    controls.OnAction(DesktopAction::Left);
    float furthest = 0;
    for (int i = 0; i < 120; ++i) {
        Frame();
        furthest = std::max(furthest, BallX());
    }
    EXPECT_NEAR(furthest, 2.0f, 1e-3f);
    EXPECT_NEAR(BallX(), 0.0f, 1e-3f);
    // A jump pressed with a lane change is carried out too.
    controls.OnAction(DesktopAction::Left);
    controls.OnAction(DesktopAction::Jump);
    float highest = 0;
    for (int i = 0; i < 90; ++i) {
        Frame();
        highest = std::max(highest, PlayerController::Instance()->transform().position().y);
    }
    EXPECT_NEAR(BallX(), -2.0f, 1e-3f);
    EXPECT_GT(highest, 2.0f);
}

TEST_F(DesktopControlsTest, PauseHoldsTheGameAndResumesIt) {
    GameManager* gm = StartPlaying();
    controls.OnAction(DesktopAction::Pause);
    Frame(2);
    EXPECT_EQ(gm->GetGameState(), GameState::Pause);
    float z = PlayerController::Instance()->transform().position().z;
    controls.OnAction(DesktopAction::Right);  // no lane change while paused
    Frame(30);
    EXPECT_EQ(PlayerController::Instance()->transform().position().z, z);
    controls.OnAction(DesktopAction::Pause);
    Frame(30);
    EXPECT_EQ(gm->GetGameState(), GameState::Playing);
    EXPECT_GT(PlayerController::Instance()->transform().position().z, z);
    EXPECT_NEAR(BallX(), 0.0f, 1e-3f);
}

}  // namespace
