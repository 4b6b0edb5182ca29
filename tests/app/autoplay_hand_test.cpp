// The built-in player's hand: drags shaped like a thumb's, as the input snapshot sees them.
#include "app/autoplay_hand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "platform/core/runtime.h"
#include "platform/input/input.h"

namespace {

using platform::Input;
using platform::Vector2;

class HandTest : public ::testing::Test {
  protected:
    // The reset drops pointer state an earlier test left behind, and the size matches the 540 by
    // 960 written into the bounds checks below.
    void SetUp() override {
        Input::Reset();
        platform::Screen::SetSize(540, 960);
    }
    void TearDown() override { Input::Reset(); }

    struct Seen {
        Vector2 pressedAt{0.0f}, releasedAt{0.0f};
        // Snapshots taken after the one that showed the press, so 1 means the release came in the
        // very next frame.
        int framesToRelease = 0;
        bool stayedOnScreen = true;
    };
    // Makes one drag and steps snapshots until its release is seen.
    Seen DragOnce(AutoplayHand& hand, Vector2 delta, float drift) {
        Seen seen;
        hand.Drag(delta, drift);
        Input::BeginFrame();
        EXPECT_TRUE(Input::GetMouseButtonDown(0));
        seen.pressedAt = Input::mousePosition();
        // Each pass is one frame: the hand's turn first, then the snapshot that shows what it
        // queued. The cap of 100 ends the loop for a hand that never lets go.
        while (!Input::GetMouseButtonUp(0) && seen.framesToRelease < 100) {
            hand.Tick();
            Input::BeginFrame();
            ++seen.framesToRelease;
            const Vector2 p = Input::mousePosition();
            // Sticky: one position outside the screen leaves it false for the rest of the drag.
            // The press position itself is not tested here.
            seen.stayedOnScreen = seen.stayedOnScreen && p.x >= 0 && p.x <= 540 && p.y >= 0 && p.y <= 960;
        }
        seen.releasedAt = Input::mousePosition();
        EXPECT_FALSE(hand.busy());
        return seen;
    }
};

TEST_F(HandTest, DragsGoWhereAskedFromVariedStartsNearTheCentreWithALittleDriftInTheirOwnTime) {
    AutoplayHand hand;
    std::set<std::pair<int, int>> starts;
    int flicks = 0, longDrags = 0;
    const int drags = 400;
    for (int i = 0; i < drags; ++i) {
        SCOPED_TRACE("drag " + std::to_string(i));
        const bool vertical = i % 2 == 0;
        // Indices 0, 4, 8 drag by +250 in y, 2, 6, 10 by -180, and the odd ones by -90 in x.
        const Vector2 delta = vertical ? Vector2(0.0f, i % 4 == 0 ? 250.0f : -180.0f) : Vector2(-90.0f, 0.0f);
        const float maxDrift = 20.0f;
        // Read before the drag starts, since it tells the delay of the drag to come.
        const int promised = hand.nextReleaseDelay();
        const Seen seen = DragOnce(hand, delta, maxDrift);
        EXPECT_EQ(seen.framesToRelease, promised);
        EXPECT_TRUE(seen.stayedOnScreen);
        const Vector2 moved = seen.releasedAt - seen.pressedAt;
        const float along = vertical ? moved.y : moved.x, across = vertical ? moved.x : moved.y;
        EXPECT_NEAR(along, vertical ? delta.y : delta.x, 1e-3f);
        EXPECT_LE(std::abs(across), maxDrift + 1e-3f);
        // The midpoint is held to the central area, x 162 to 378 and y 288 to 624, so a long drag
        // may start well outside it.
        const Vector2 middle = (seen.pressedAt + seen.releasedAt) * 0.5f;
        EXPECT_TRUE(middle.x > 540 * 0.3f && middle.x < 540 * 0.7f && middle.y > 960 * 0.3f &&
                    middle.y < 960 * 0.65f)
            << middle.x << ", " << middle.y;
        // Starts are grouped into cells of 10 pixels: a press at (273, 418) counts as (27, 41).
        starts.insert({static_cast<int>(seen.pressedAt.x / 10), static_cast<int>(seen.pressedAt.y / 10)});
        flicks += seen.framesToRelease == 1;
        longDrags += seen.framesToRelease >= 4;
    }
    EXPECT_EQ(flicks, hand.flicks());
    // Of 400 drags, 21 to 99 must be flicks and at least 134 must take four frames or more.
    EXPECT_GT(flicks, drags / 20);
    EXPECT_LT(flicks, drags / 4);
    EXPECT_GT(longDrags, drags / 3);
    EXPECT_GT(starts.size(), 100u) << "the drags start from the same few places";
}

TEST_F(HandTest, ADragLongerThanTheRoomLeftStaysOnTheScreen) {
    AutoplayHand hand;
    for (int i = 0; i < 50; ++i) {
        // 940 of the 960 pixels of height leaves only 20 to spare.
        const Seen seen = DragOnce(hand, {0.0f, 940.0f}, 30.0f);
        EXPECT_TRUE(seen.stayedOnScreen);
        EXPECT_GE(seen.pressedAt.y, 0.0f);
    }
}

}  // namespace
