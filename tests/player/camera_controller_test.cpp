// The follow camera on the real gameplay screen: its starting offsets, following only while playing,
// lane changes, jumps, never backward, and the move back over the middle lane.
#include "player/camera_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "player/player_controller.h"
#include "support/track_fixture.h"

namespace {

using platform::Input;
using platform::Vector3;

class CameraTest : public TrackFixture {
  protected:
    // Loads the screen; `before` may move things before the first frame, which takes the offsets.
    void Begin(const std::function<void()>& before = {}) {
        Load();
        camera = ball->cameraControl;
        if (before) before();
        Step();
    }
    void Play() {
        Begin();
        gm->PlayingGame();
        Step(30);
    }
    Vector3 Cam() const { return camera->transform().position(); }
    Vector3 Ball() const { return ball->transform().position(); }
    // A vertical drag on the screen: a jump of about 30 units/s.
    void Jump() {
        Input::QueuePointerDown(270.0f, 480.0f);
        Step();
        Input::QueuePointerUp(270.0f, 780.0f);
        Step();
        ASSERT_GT(Ball().y, 0.0f);
    }

    CameraController* camera = nullptr;
};

TEST_F(CameraTest, TheOffsetsAreTakenAtTheFirstUpdate) {
    struct Case {
        Vector3 camera, ball;
        float zDistance, yDistance;
    };
    const Case cases[] = {
        {{0, 5, -8}, {0, 0, 0}, 8, 5},      // behind and above
        {{0, 6, -10}, {0, 0, 3}, 7, 6},     // the difference of the absolute z values
        {{1, 4, 2}, {0, 1, -5}, 3, 3},      //
        {{0, 2, -8}, {0, 3, 0}, 8, -1},     // below the ball
        {{0, 5, -20}, {0, 0, -30}, 10, 5},  //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("camera z " + std::to_string(c.camera.z) + ", ball z " + std::to_string(c.ball.z));
        Restart();
        Begin([&] {
            camera->transform().SetPosition(c.camera);
            ball->transform().SetPosition(c.ball);
        });
        EXPECT_EQ(camera->OriginalZDistance(), c.zDistance);
        EXPECT_EQ(camera->OriginalYDistance(), c.yDistance);
        // Taken once: moving both later changes nothing.
        camera->transform().SetPosition({0, 50, -100});
        Step();
        EXPECT_EQ(camera->OriginalZDistance(), c.zDistance);
        EXPECT_EQ(camera->OriginalYDistance(), c.yDistance);
    }
}

TEST_F(CameraTest, OutsidePlayingTheCameraStandsStillEvenWhileTheBallRolls) {
    struct Case {
        const char* name;
        std::function<void(GameManager*)> enter;
        bool ballRolls;
    };
    const Case cases[] = {
        {"Pause", [](GameManager* g) { g->PauseGame(); }, false},
        {"Revive", [](GameManager* g) { g->Revive(); }, true},
        {"GameOver", [](GameManager* g) { g->GameOver(); }, true},
        {"PassLevel", [](GameManager* g) { g->PassLevel(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Play();
        // Mid lane change and mid jump, so every axis would have somewhere to go.
        ball->StartSequence(ball->MovingOnXAxis({1, 0, 0}));
        Jump();
        c.enter(gm);
        const Vector3 cam = Cam(), b = Ball();
        Step(30);
        EXPECT_EQ(Cam(), cam);
        EXPECT_EQ(Ball().z > b.z, c.ballRolls);
    }
    // Prepare, before play.
    Restart();
    Begin();
    const Vector3 cam = Cam();
    ball->transform().SetPosition({2, 3, 4});
    Step(30);
    EXPECT_EQ(Cam(), cam);
}

TEST_F(CameraTest, WhilePlayingItKeepsTheStartingDistanceBehindTheBall) {
    Play();
    Step(60);
    // Behind by the starting distance and the smoothing's lag at this speed.
    const float behind = camera->OriginalZDistance();
    EXPECT_GE(Ball().z - Cam().z, behind);
    EXPECT_LE(Ball().z - Cam().z, behind + ball->MovingSpeed() * camera->smoothTime + 0.05f);
    EXPECT_EQ(Cam().x, 0.0f);
    EXPECT_EQ(Cam().y, camera->OriginalYDistance());
}

TEST_F(CameraTest, ALaneChangeIsFollowedWithALagAndEndsOverTheBall) {
    for (float dir : {1.0f, -1.0f}) {
        SCOPED_TRACE(dir);
        Restart();
        Play();
        ball->StartSequence(ball->MovingOnXAxis({dir, 0, 0}));
        bool lagged = false;
        for (int i = 0; i < 90; ++i) {
            Step();
            const float cam = Cam().x * dir, b = Ball().x * dir;
            // Behind the ball, never beyond it.
            EXPECT_LE(cam, b + 1e-6f);
            EXPECT_GE(cam, 0.0f);
            lagged = lagged || cam < b - 0.3f;
        }
        EXPECT_TRUE(lagged);
        EXPECT_EQ(Ball().x, 2.0f * dir);
        EXPECT_NEAR(Cam().x, 2.0f * dir, 1e-4f);
    }
}

TEST_F(CameraTest, AJumpIsFollowedUpAndDownKeepingTheHeightAboveTheBall) {
    Play();
    Jump();
    float camPeak = 0, ballPeak = 0;
    while (Ball().y > 0.0f) {
        camPeak = std::max(camPeak, Cam().y);
        ballPeak = std::max(ballPeak, Ball().y);
        Step();
    }
    EXPECT_GT(ballPeak, 5.0f);
    const float height = camera->OriginalYDistance();  // the ball starts on the ground
    EXPECT_GT(camPeak - height, 0.8f * ballPeak);
    Step(60);
    EXPECT_NEAR(Cam().y - Ball().y, height, 1e-4f);
    EXPECT_NEAR(Cam().y, height, 1e-4f);
}

TEST_F(CameraTest, TheCameraNeverMovesBackward) {
    struct Case {
        const char* name;
        float distance;  // the ball put this far ahead of the camera
        float maxAfter;  // the distance 10 frames later is below this
    };
    // Nearer than at the start the camera still closes in rather than backing off.
    for (const Case& c :
         {Case{"nearer", 4.0f, 4.0f}, Case{"farther", 12.0f, 12.0f}, Case{"level", 8.0f, 8.9f}}) {
        SCOPED_TRACE(c.name);
        Restart();
        Play();
        const Vector3 b = Ball();
        ball->transform().SetPosition({b.x, b.y, Cam().z + c.distance});
        float z = Cam().z;
        for (int i = 0; i < 120; ++i) {
            Step();
            EXPECT_GE(Cam().z, z) << "frame " << i;
            z = Cam().z;
            if (i == 9) {
                EXPECT_LT(Ball().z - Cam().z, c.maxAfter);
            }
        }
    }
}

TEST_F(CameraTest, MoveBringsTheCameraOverTheMiddleLaneAtItsStartingHeight) {
    Begin();
    const float start = Cam().y;
    camera->transform().SetPosition({3.0f, 9.0f, -2.0f});
    // The first step runs at once with the last frame's time.
    camera->Move(0.5f);
    Step(14);
    EXPECT_NEAR(Cam().x, 1.5f, 1e-4f);
    EXPECT_NEAR(Cam().y, (9.0f + start) * 0.5f, 1e-4f);
    EXPECT_EQ(Cam().z, -2.0f);
    Step(16);
    EXPECT_EQ(Cam(), Vector3(0.0f, start, -2.0f));
    Step(10);
    EXPECT_EQ(Cam(), Vector3(0.0f, start, -2.0f));
}

}  // namespace
