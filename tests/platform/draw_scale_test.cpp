// The drawing resolution a slow device settles on, second by second.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/device/draw_scale.h"

using platform::DrawScale;

namespace {
// Feeds one median frame rate a second; returns the scale after each, in whole percent.
std::vector<int> Feed(DrawScale& d, const std::vector<double>& fps) {
    std::vector<int> scales;
    for (double f : fps) {
        d.OnSecond(f);
        scales.push_back(static_cast<int>(std::lround(d.scale() * 100)));
    }
    return scales;
}
}  // namespace

TEST(DrawScale, StepsDownWhenSlowToHalfAndNoFurther) {
    DrawScale d;
    EXPECT_EQ(d.scale(), 1.0);
    EXPECT_EQ(Feed(d, {60, 44, 30, 30, 30, 30, 30}), (std::vector<int>{100, 80, 64, 51, 50, 50, 50}));
    // Between slow and fast nothing moves.
    EXPECT_EQ(Feed(d, {50, 56, 45}), (std::vector<int>{50, 50, 50}));
}

TEST(DrawScale, StepsBackUpAfterSecondsAtFullSpeedAndWaitsLongerAfterAFailedTry) {
    DrawScale d;
    Feed(d, {30});
    ASSERT_EQ(Feed(d, {50}), std::vector<int>{80});
    // Three fast seconds in a row; a slower one in between starts the count again.
    EXPECT_EQ(Feed(d, {60, 60, 50, 60, 60}), (std::vector<int>(5, 80)));
    EXPECT_EQ(Feed(d, {60}), (std::vector<int>{100}));
    // Too slow right after the step up: down again, and the next try waits six seconds.
    EXPECT_EQ(Feed(d, {40}), (std::vector<int>{80}));
    EXPECT_EQ(Feed(d, {60, 60, 60, 60, 60}), (std::vector<int>(5, 80)));
    EXPECT_EQ(Feed(d, {60}), (std::vector<int>{100}));
    // A step up that holds past its trial keeps its wait; slowness much later is not held against it.
    Feed(d, {60, 60, 60, 60, 60, 60});
    EXPECT_EQ(Feed(d, {40}), (std::vector<int>{80}));
    EXPECT_EQ(Feed(d, std::vector<double>(6, 60.0)).back(), 100);
}

TEST(DrawScale, TheWaitAfterFailedTriesIsBounded) {
    DrawScale d;
    Feed(d, {30});
    for (int i = 0; i < 10; ++i) {
        // Up after however long it waits now, then at once too slow.
        int seconds = 0;
        while (d.scale() < 1.0 && seconds < 100) {
            d.OnSecond(60);
            ++seconds;
        }
        ASSERT_LE(seconds, DrawScale::kLongestWait) << "try " << i;
        d.OnSecond(30);
    }
}
