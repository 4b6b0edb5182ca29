// Swipe recognition from the primary pointer: taps, the dead zone, one swipe per press, resets.
#include "player/mobile_input_swipe.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "support/fresh_process.h"

namespace {

using platform::Input;
using platform::Runtime;
using platform::TouchPhase;
using platform::Vector2;

// The four direction outputs of the detector folded into one value, so that a test can compare a
// single result.
enum class Flag { None, Left, Right, Up, Down };

// Turns a flag into text so that a failed comparison prints a word instead of an enum number.
const char* Name(Flag f) {
    switch (f) {
        case Flag::None:
            return "none";
        case Flag::Left:
            return "left";
        case Flag::Right:
            return "right";
        case Flag::Up:
            return "up";
        case Flag::Down:
            return "down";
    }
    // Reached only by a value outside the enumerators; with it every path returns a string.
    return "?";
}

// The mouse button and the first touch drive the detector through separate paths.
enum class Pointer { Mouse, Touch };

// Gives each test a fresh process and one detector. Down, Move and Up only queue an event, so a
// test has to call Step before it reads what the detector made of it.
class SwipeTest : public FreshProcessTest {
  protected:
    void SetUp() override {
        ResetProcess();
        // The screen on which the dead zone is exactly 100 px.
        platform::Screen::SetSize(1080, 1920);
        swipe = platform::CreateObject("SwipeInput")->AddComponent<MobileInputSwipe>();
        // One frame passes before any input is queued, so a test's press never falls into the
        // detector's first frame.
        Step();
    }
    void TearDown() override {
        ResetProcess();
        platform::Screen::SetSize(540, 960);  // the size the other suites start from
    }
    // The touch branches of Down, Move and Up share finger id 0, so the three calls describe one
    // continuous touch.
    static void Down(Pointer p, Vector2 at) {
        if (p == Pointer::Mouse)
            Input::QueuePointerDown(at.x, at.y);
        else
            Input::QueueTouch(0, TouchPhase::Began, at.x, at.y);
    }
    static void Move(Pointer p, Vector2 at) {
        if (p == Pointer::Mouse)
            Input::QueuePointerMove(at.x, at.y);
        else
            Input::QueueTouch(0, TouchPhase::Moved, at.x, at.y);
    }
    static void Up(Pointer p, Vector2 at) {
        if (p == Pointer::Mouse)
            Input::QueuePointerUp(at.x, at.y);
        else
            Input::QueueTouch(0, TouchPhase::Ended, at.x, at.y);
    }
    // The one direction flag that is up, None when none is, and a failure when several are.
    Flag Raised() const {
        // The bools add up as integers, so n counts the raised flags. EXPECT_LE does not leave the
        // function: with several up, the first in the order left, right, up, down is still
        // returned.
        int n = swipe->SwipeLeft() + swipe->SwipeRight() + swipe->SwipeUP() + swipe->SwipeDown();
        EXPECT_LE(n, 1) << "several direction flags at once";
        if (swipe->SwipeLeft()) return Flag::Left;
        if (swipe->SwipeRight()) return Flag::Right;
        if (swipe->SwipeUP()) return Flag::Up;
        if (swipe->SwipeDown()) return Flag::Down;
        return Flag::None;
    }
    MobileInputSwipe* swipe = nullptr;
};

// Press and drag come in separate frames, and the whole drag comes in one move. The direction is
// therefore judged on the full vector: (90, -89) is longer sideways by one pixel and counts as
// right.
TEST_F(SwipeTest, TheDeadZoneAndTheDirectionOfTheFirstFrameBeyondIt) {
    struct Case {
        Vector2 drag;
        Flag expected;
    };
    const Case cases[] = {
        {{100.0f, 0.0f}, Flag::None},  // exactly the dead zone is not beyond it
        {{0.0f, -100.0f}, Flag::None}, {{60.0f, 80.0f}, Flag::None},  // length 100
        {{100.5f, 0.0f}, Flag::Right}, {{-100.5f, 0.0f}, Flag::Left},  {{0.0f, 100.5f}, Flag::Up},
        {{0.0f, -100.5f}, Flag::Down}, {{90.0f, -89.0f}, Flag::Right}, {{-90.0f, 89.0f}, Flag::Left},
        {{80.0f, 80.0f}, Flag::Up},  // 45 degrees: vertical wins the tie
        {{-80.0f, 80.0f}, Flag::Up},   {{80.0f, -80.0f}, Flag::Down},  {{-80.0f, -80.0f}, Flag::Down},
    };
    // Away from the origin, since a press there is not tracked, and far enough in that the
    // leftward drag of 100.5 px stays on the screen.
    const Vector2 start(200.0f, 300.0f);
    for (Pointer p : {Pointer::Mouse, Pointer::Touch}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(p == Pointer::Mouse ? "mouse " : "touch ") + "drag (" +
                         std::to_string(c.drag.x) + ", " + std::to_string(c.drag.y) + ")");
            Down(p, start);
            Step();
            EXPECT_TRUE(swipe->Tap());
            EXPECT_EQ(Raised(), Flag::None);
            Move(p, start + c.drag);
            Step();
            EXPECT_FALSE(swipe->Tap());
            EXPECT_STREQ(Name(Raised()), Name(c.expected));
            // A recognised swipe ends the tracking; a short drag is still tracked.
            Vector2 expectedDelta = c.expected == Flag::None ? c.drag : Vector2(0.0f);
            // Exact equality works because the drags that expect None are whole pixels, which
            // floats add to the start and subtract again without rounding.
            EXPECT_EQ(swipe->SwipeDelta(), expectedDelta);
            Up(p, start + c.drag);
            Step();
            EXPECT_EQ(Raised(), Flag::None);
            EXPECT_EQ(swipe->SwipeDelta(), Vector2(0.0f));
            // An idle frame separates this release from the next case's press.
            Step();
        }
    }
}

// Only the height counts: 1080x1920 and 1080x2400 share a width yet differ, 100 * 2400 / 1920
// being 125 px.
TEST_F(SwipeTest, TheDeadZoneIsTheSameShareOfTheHeightOnEveryScreen) {
    const struct {
        int width, height;
        float deadZone;  // pixels
    } screens[] = {{540, 960, 50.0f}, {1080, 1920, 100.0f}, {1080, 2400, 125.0f}, {1440, 3200, 166.67f}};
    for (const auto& s : screens) {
        platform::Screen::SetSize(s.width, s.height);
        // The tolerance covers the table's rounding of 166.666... to 166.67.
        EXPECT_NEAR(MobileInputSwipe::DeadZone(), s.deadZone, 0.01f);
        // Just short of the dead zone and just past it, upward as an air jump's swipe goes.
        for (float share : {0.99f, 1.01f}) {
            SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + ", " +
                         std::to_string(share) + " of the dead zone");
            // The start scales with the screen too, so the upward drag fits on each: at 960 high
            // it runs from 288 to at most 338.5.
            const Vector2 start(s.width * 0.5f, s.height * 0.3f);
            Down(Pointer::Touch, start);
            Step();
            Move(Pointer::Touch, start + Vector2(0.0f, s.deadZone * share));
            Step();
            EXPECT_EQ(Raised(), share > 1.0f ? Flag::Up : Flag::None);
            // The release ends this press, so that the next share is measured from a press of its
            // own.
            Up(Pointer::Touch, start);
            Step();
        }
    }
}

TEST_F(SwipeTest, ALongDragYieldsOneSwipeWhoseFlagLastsOneFrame) {
    for (Pointer p : {Pointer::Mouse, Pointer::Touch}) {
        SCOPED_TRACE(p == Pointer::Mouse ? "mouse" : "touch");
        Down(p, {100.0f, 100.0f});
        Step();
        int swipes = 0, taps = 0, frameOfSwipe = -1;
        for (int i = 1; i <= 20; ++i) {
            Move(p, {100.0f + 50.0f * static_cast<float>(i), 100.0f});
            Step();
            // Counts frames with a flag up, so a flag that lasted two frames would show as two
            // swipes, just as a second recognition would.
            if (Raised() != Flag::None) {
                ++swipes;
                frameOfSwipe = i;
                EXPECT_EQ(Raised(), Flag::Right);
            }
            taps += swipe->Tap();
        }
        EXPECT_EQ(swipes, 1);
        EXPECT_EQ(frameOfSwipe, 3);  // 150 px is the first length beyond 100
        EXPECT_EQ(taps, 0);
        // The pointer is now 1000 px from the press, but the delta stays zero because the swipe
        // ended the tracking in frame 3.
        EXPECT_EQ(swipe->SwipeDelta(), Vector2(0.0f));
        Up(p, {1100.0f, 100.0f});
        Step();
        EXPECT_EQ(Raised(), Flag::None);
    }
}

TEST_F(SwipeTest, TapIsRaisedOnlyInThePressFrameAndAShortDragRaisesNothingElse) {
    for (Pointer p : {Pointer::Mouse, Pointer::Touch}) {
        SCOPED_TRACE(p == Pointer::Mouse ? "mouse" : "touch");
        Down(p, {300.0f, 400.0f});
        Step();
        EXPECT_TRUE(swipe->Tap());
        Step();
        EXPECT_FALSE(swipe->Tap());
        EXPECT_EQ(swipe->SwipeDelta(), Vector2(0.0f));
        Move(p, {340.0f, 370.0f});
        Step();
        EXPECT_FALSE(swipe->Tap());
        // The delta is signed, with y growing upward, and its length of 50 is half the dead zone,
        // so the press is still tracked.
        EXPECT_EQ(swipe->SwipeDelta(), Vector2(40.0f, -30.0f));
        Up(p, {340.0f, 370.0f});
        Step();
        EXPECT_FALSE(swipe->Tap());
        EXPECT_EQ(Raised(), Flag::None);
        EXPECT_EQ(swipe->SwipeDelta(), Vector2(0.0f));
    }
}

// Such a press still raises Tap, but no drag is measured from it: even 300 and 900 px, far past
// the dead zone, raise nothing. A test that needs tracking must press elsewhere.
TEST_F(SwipeTest, APressAtTheOriginIsNeverTracked) {
    for (Pointer p : {Pointer::Mouse, Pointer::Touch}) {
        SCOPED_TRACE(p == Pointer::Mouse ? "mouse" : "touch");
        Down(p, {0.0f, 0.0f});
        Step();
        EXPECT_TRUE(swipe->Tap());
        for (float y : {50.0f, 300.0f, 900.0f}) {
            Move(p, {0.0f, y});
            Step();
            EXPECT_EQ(Raised(), Flag::None);
            EXPECT_EQ(swipe->SwipeDelta(), Vector2(0.0f));
        }
        Up(p, {0.0f, 900.0f});
        Step();
    }
}

TEST_F(SwipeTest, AReleaseEndsTheTracking) {
    // Mouse press and release, then a touch that only ever reports movement (no press of its own): had the
    // release not reset the start point, the touch would be measured from the old press.
    Input::QueuePointerDown(200.0f, 200.0f);
    Step();
    Input::QueuePointerMove(250.0f, 200.0f);
    Step();
    // At 50 px no swipe has been recognised, so tracking is still on when the release comes.
    EXPECT_EQ(swipe->SwipeDelta(), Vector2(50.0f, 0.0f));
    Input::QueuePointerUp(250.0f, 200.0f);
    Step();
    EXPECT_EQ(swipe->SwipeDelta(), Vector2(0.0f));
    Input::QueueTouch(0, TouchPhase::Moved, 200.0f, 500.0f);
    Step();
    // Measured from the old press at (200, 200), this move would be 300 px upward and raise Up.
    EXPECT_EQ(swipe->SwipeDelta(), Vector2(0.0f));
    EXPECT_EQ(Raised(), Flag::None);

    // The same holds for an ended touch.
    Input::QueueTouch(0, TouchPhase::Ended, 200.0f, 500.0f);
    Step();
    Input::QueueTouch(1, TouchPhase::Began, 200.0f, 200.0f);
    Step();
    // Lifts only 20 px from the press, inside the dead zone, so the zero delta that follows is due
    // to the release and not to a recognised swipe.
    Input::QueueTouch(1, TouchPhase::Ended, 220.0f, 200.0f);
    Step();
    EXPECT_EQ(swipe->SwipeDelta(), Vector2(0.0f));
    // Another finger id without a Began, 300 px above the last press, which would count as an up
    // swipe if that start point had survived.
    Input::QueueTouch(2, TouchPhase::Moved, 200.0f, 500.0f);
    Step();
    EXPECT_EQ(swipe->SwipeDelta(), Vector2(0.0f));
    EXPECT_EQ(Raised(), Flag::None);
}

TEST_F(SwipeTest, TheNewestDetectorIsTheInstance) {
    EXPECT_EQ(MobileInputSwipe::instance(), swipe);
    // No Step follows, so adding the component is enough to replace the instance.
    auto* second = platform::CreateObject("SwipeInput2")->AddComponent<MobileInputSwipe>();
    EXPECT_EQ(MobileInputSwipe::instance(), second);
}

}  // namespace
