// The line search on small tracks built by hand: what a person's erring hand can count on.
#include <gtest/gtest.h>

#include "player/line_search.h"

namespace {

using line_search::Box;
using line_search::Model;
using line_search::Search;
using line_search::Track;

constexpr float kSpeed = 10.0f;

// Ground across all three lanes, its top where the ball's probes find it at rest.
Box Ground(float fromZ, float toZ, uint32_t id) {
    Box b;
    b.bounds = platform::Bounds::FromMinMax({-3.0f, -1.5f, fromZ}, {3.0f, -0.5f, toZ});
    b.id = id;
    return b;
}

// Ground, a gap of `gap` units from z 20, ground again; the timeline runs to z 55.
Track Gap(float gap) {
    Track t;
    for (int k = 0; k * kSpeed / 60.0f <= 55.0f; ++k) t.z.push_back(static_cast<float>(k) * kSpeed / 60.0f);
    t.boxes = {Ground(-5.0f, 20.0f, 1), Ground(20.0f + gap, 60.0f, 2)};
    t.Prepare();
    return t;
}

line_search::Ball Slow() {
    line_search::Ball b;
    b.speed = kSpeed;
    return b;
}

Model Human(bool airJump) {
    Model m;
    m.timing = 6;
    m.strength = 0.25f;
    m.fastest = 20.0f;
    m.airJump = airJump;
    return m;
}

TEST(LineSearch, AnAirJumpMendsATakeOffThatWentWrong) {
    // 5 units: the strongest jump clears it as meant, but one released 6 frames early and a quarter weak
    // falls in; a person who sees that jumps again in the air. 30 units: nothing clears it.
    struct Case {
        float gap;
        bool exact, withoutAirJump, withAirJump;
    } cases[] = {{2.0f, true, true, true}, {5.0f, true, false, true}, {30.0f, false, false, false}};
    Search search;
    for (const Case& c : cases) {
        const Track t = Gap(c.gap);
        Model exact;
        exact.fastest = 20.0f;
        exact.airJump = true;
        EXPECT_EQ(search.Run(t, Slow(), exact, 0, 0.0f).passable, c.exact) << c.gap;
        EXPECT_EQ(search.Run(t, Slow(), Human(false), 0, 0.0f).passable, c.withoutAirJump) << c.gap;
        EXPECT_EQ(search.Run(t, Slow(), Human(true), 0, 0.0f).passable, c.withAirJump) << c.gap;
    }
}

}  // namespace
