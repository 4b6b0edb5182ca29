// Gestures as a player makes them, fed through the real input queue to the real gameplay screen: taps,
// flicks inside one frame, slow drags, drags across the screen's centre, drift, a release and a press
// in one frame, quick second swipes; mouse and touch; three screen sizes; on the ground and in the air.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "player/player_controller.h"
#include "support/track_fixture.h"

namespace {

using platform::Input;
using platform::Vector2;

constexpr float kDt = 1.0f / 60.0f;

// One press: down at `from`, up at `to`. `frames` 0 queues down, move and up all before one frame (a
// flick faster than a frame); otherwise the pointer moves evenly over `frames` frames after the press
// and lifts with the last move. Positions are pixels of a 540 x 960 screen, scaled to the screen used
// in each axis: the same share of the width and of the height.
struct Stroke {
    Vector2 from, to;
    int frames;
    int after = 0;  // frames from the last stroke's release to this press; 0: in the same frame
};

// What a row expects: the lane the ball ends in and the height of the jump it made (0: none).
struct Row {
    const char* name;
    std::vector<Stroke> strokes;  // one after another; a stroke's press comes with the last one's release
    bool airborne;                // the ball is in the middle of a jump when the gesture starts
    int lane;                     // -1 left, 0 middle, 1 right
    float jumpHeight;
};

// The pixel drags, and the jumps they make: world y per pixel is 11.55 / screen height at depth 10,
// foreshortened by the camera's 22 degree tilt, so 200 px of 960 are a 2.23 unit drag, a take-off at
// 22.3 units/s and a jump 4.97 high; 250 px jump 7.77.
const Row kRows[] = {
    {"tap", {{{270, 480}, {270, 480}, 1}}, false, 0, 0},
    {"tap inside one frame", {{{270, 480}, {270, 480}, 0}}, false, 0, 0},
    {"flick right inside one frame", {{{300, 480}, {400, 480}, 0}}, false, 1, 0},
    {"flick left inside one frame", {{{300, 480}, {200, 480}, 0}}, false, -1, 0},
    {"flick up inside one frame", {{{270, 300}, {270, 500}, 0}}, false, 0, 4.97f},
    {"flick down inside one frame", {{{270, 500}, {270, 300}, 0}}, false, 0, 4.97f},
    {"slow drag right over 30 frames", {{{270, 480}, {370, 480}, 30}}, false, 1, 0},
    {"slow drag up over 30 frames", {{{270, 350}, {270, 600}, 30}}, false, 0, 7.77f},
    {"drag right across the centre", {{{220, 480}, {320, 480}, 4}}, false, 1, 0},
    {"drag left across the centre", {{{320, 480}, {220, 480}, 4}}, false, -1, 0},
    {"drag up across the centre row", {{{270, 150}, {270, 400}, 4}}, false, 0, 7.77f},
    {"the same drag up higher on the screen", {{{270, 500}, {270, 750}, 4}}, false, 0, 7.77f},
    {"drag up with a little drift", {{{260, 350}, {278, 600}, 6}}, false, 0, 7.77f},
    {"drag up drifting a fifth of its length", {{{250, 300}, {290, 500}, 6}}, false, 0, 4.97f},
    {"sideways drag of 8 % of the width", {{{270, 480}, {313.2f, 480}, 3}}, false, 1, 0},
    {"sideways drag of 6 % of the width", {{{270, 480}, {302.4f, 480}, 3}}, false, 0, 0},
    {"a release and the next press in one frame",
     {{{220, 480}, {320, 480}, 3}, {{270, 300}, {270, 500}, 3}},
     false,
     1,
     4.97f},
    {"a flick and the next flick, all inside one frame",
     {{{320, 480}, {220, 480}, 0}, {{270, 300}, {270, 500}, 0}},
     false,
     -1,
     4.97f},
    // The camera slides after the ball while this drag goes on; its motion is no part of the drag.
    {"a slow drag up right after a lane change",
     {{{220, 480}, {320, 480}, 3}, {{270, 300}, {270, 550}, 10}},
     false,
     1,
     7.77f},
    {"in the air: a slow swipe up jumps again at its release", {{{270, 300}, {270, 500}, 8}}, true, 0, 4.97f},
    {"in the air: a quick swipe up", {{{270, 300}, {270, 500}, 3}}, true, 0, 4.97f},
    {"in the air: a longer quick swipe up",
     {
         {{270, 300}, {270, 550}, 3},
     },
     true,
     0,
     7.77f},
    {"in the air: a flick up inside one frame is no swipe", {{{270, 300}, {270, 500}, 0}}, true, 0, 0},
    {"in the air: a tap", {{{270, 480}, {270, 480}, 1}}, true, 0, 0},
    {"in the air: a drag right changes lane", {{{220, 480}, {320, 480}, 4}}, true, 1, 0},
    // What the drag looks like decides: the larger of its two parts. Drift up to 40 % of the length, on
    // long swipes and on short ones.
    {"drag up a third of the height drifting 35 % of its length",
     {{{200, 250}, {311, 570}, 6}},
     false,
     0,
     12.25f},
    {"drag up 31 % of the height drifting 40 % of its length",
     {{{200, 250}, {319, 548}, 5}},
     false,
     0,
     11.0f},
    {"drag up 16 % of the height drifting 35 % of its length",
     {{{220, 350}, {274, 504}, 4}},
     false,
     0,
     2.93f},
    {"drag up-left 16 % of the height drifting 40 % of its length",
     {{{300, 350}, {239, 504}, 4}},
     false,
     0,
     2.93f},
    {"drag right drifting up 60 % of its length", {{{220, 400}, {320, 460}, 4}}, false, 1, 0},
    {"a short sideways drag that drifts up is neither", {{{270, 480}, {295, 490}, 3}}, false, 0, 0},
    // A lane change asked for during another waits for it; one at most waits.
    {"two right swipes, the second pressed 12 frames after the first lifts",
     {{{300, 480}, {200, 480}, 0}, {{220, 480}, {320, 480}, 2, 30}, {{220, 480}, {320, 480}, 2, 12}},
     false,
     1,
     0},
    {"right, then left 6 frames later",
     {{{220, 480}, {320, 480}, 3}, {{320, 480}, {220, 480}, 3, 6}},
     false,
     0,
     0},
    {"right, left, right inside one lane change: the third is dropped",
     {{{220, 480}, {320, 480}, 0}, {{320, 480}, {220, 480}, 0, 2}, {{220, 480}, {320, 480}, 0, 2}},
     false,
     0,
     0},
    {"a flick right and at once a flick left",
     {{{300, 480}, {400, 480}, 0}, {{300, 480}, {200, 480}, 0}},
     false,
     0,
     0},
    // The air jump's dead zone is the same share of the height on every screen: 100 px of 1920.
    // The first past it by a frame before the release (52.8 px of 960, 5.5 %), the other never (5 %).
    {"in the air: a swipe up just past the dead zone", {{{270, 300}, {270, 366}, 5}}, true, 0, 0.54f},
    {"in the air: a swipe up just short of the dead zone", {{{270, 300}, {270, 348}, 8}}, true, 0, 0},
};

struct Screen {
    int width, height;
};
const Screen kScreens[] = {{540, 960}, {1080, 1920}, {1080, 2400}};

enum class Pointer { Mouse, Touch };

std::string Describe(const Row& row, const Screen& s, Pointer p) {
    return std::string(row.name) + " at " + std::to_string(s.width) + "x" + std::to_string(s.height) +
           (p == Pointer::Mouse ? ", mouse" : ", touch");
}

class GestureTable : public TrackFixture {
  protected:
    void Down(Vector2 at) {
        if (pointer == Pointer::Mouse)
            Input::QueuePointerDown(at.x, at.y);
        else
            Input::QueueTouchBegan(3, at.x, at.y);
    }
    void Move(Vector2 at) {
        if (pointer == Pointer::Mouse)
            Input::QueuePointerMove(at.x, at.y);
        else
            Input::QueueTouchMoved(3, at.x, at.y);
    }
    void Up(Vector2 at) {
        if (pointer == Pointer::Mouse)
            Input::QueuePointerUp(at.x, at.y);
        else
            Input::QueueTouchEnded(3, at.x, at.y);
    }

    // Steps one frame and notes a jump started in it: the take-off speed is the vertical speed before
    // that frame's gravity.
    void Frame() {
        const std::size_t logged = log.size();
        Step();
        for (std::size_t i = logged; i < log.size(); ++i)
            if (log[i].rfind("Jump:-", 0) == 0) {
                const float v = ball->CurrentJumpVelocity() - ball->fallingSpeed * kDt;
                jumps.push_back(v * v / (-2.0f * ball->fallingSpeed));
            }
    }

    // Plays the row's strokes. A stroke's release is queued together with the next stroke's press.
    void Play(const std::vector<Stroke>& strokes, Vector2 scale) {
        for (std::size_t i = 0; i < strokes.size(); ++i) {
            const Vector2 from = strokes[i].from * scale, to = strokes[i].to * scale;
            for (int f = 0; f < strokes[i].after; ++f) Frame();
            Down(from);
            if (strokes[i].frames == 0) {
                Move(to);
                Up(to);
            } else {
                Frame();
                for (int f = 1; f <= strokes[i].frames; ++f) {
                    const Vector2 at = from + (to - from) * (static_cast<float>(f) / strokes[i].frames);
                    Move(at);
                    if (f == strokes[i].frames) break;
                    Frame();
                }
                Up(to);
            }
            if (i + 1 == strokes.size()) Frame();
        }
    }

    Pointer pointer = Pointer::Mouse;
    std::vector<float> jumps;  // the height of each jump started
};

TEST_F(GestureTable, EachGestureMovesOrJumpsAsTheRowSays) {
    for (const Row& row : kRows)
        for (const Screen& screen : kScreens)
            for (Pointer p : {Pointer::Mouse, Pointer::Touch}) {
                SCOPED_TRACE(Describe(row, screen, p));
                Restart();
                platform::Screen::SetSize(screen.width, screen.height);
                Begin();
                gm->PlayingGame();
                pointer = p;
                jumps.clear();
                Step(70);  // the vertical speed has settled
                const Vector2 scale(screen.width / 540.0f, screen.height / 960.0f);
                if (row.airborne) {
                    // A high jump; the gesture comes on its way up.
                    Play({{{270, 200}, {270, 500}, 1}}, scale);
                    EXPECT_EQ(jumps.size(), 1u) << "the jump before the gesture";
                    jumps.clear();
                }
                Play(row.strokes, scale);
                if (row.airborne) {
                    EXPECT_GT(ball->transform().position().y, 0.0f) << "landed before the release";
                }
                // Whatever the queue still holds plays out, and any lane change ends.
                for (int f = 0; f < 40; ++f) Frame();
                EXPECT_EQ(Input::queuedCount(), 0);
                EXPECT_EQ(ball->transform().position().x, 2.0f * row.lane);
                if (row.jumpHeight > 0) {
                    EXPECT_EQ(jumps.size(), 1u);
                    if (!jumps.empty()) {
                        EXPECT_NEAR(jumps[0], row.jumpHeight, 0.05f * row.jumpHeight);
                    }
                } else {
                    EXPECT_TRUE(jumps.empty()) << "jumped " << jumps.front();
                }
                EXPECT_EQ(ball->GetPlayerState(), PlayerState::Living);
            }
}

}  // namespace
