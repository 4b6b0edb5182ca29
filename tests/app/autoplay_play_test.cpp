// The built-in player on the dense rows: it passes every first attempt whose track has a line, since it
// plans its moves with the level checker's own search. (make check-autoplay runs 200 seeds a level.)
#include <gtest/gtest.h>

#include "app/autoplay_check.h"
#include "app/game_assets.h"
#include "support/game_fixture.h"

namespace {

class AutoplayPlay : public GameFixture {};

TEST_F(AutoplayPlay, PassesEveryFirstAttemptWhoseTrackHasALine) {
    const auto& rows = GameAssets::Get().levels.levels;
    ASSERT_FALSE(rows.empty());
    struct Case {
        int level;
        uint64_t seed;
    };
    // The densest rows, at seeds a planner that looked only a second ahead and guessed the ball's reach
    // lost.
    const int top = rows.back().MinLevelNumber;
    for (const Case& c : {Case{100, 15}, Case{100, 19}, Case{top, 5}, Case{top, 22}}) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " seed " + std::to_string(c.seed));
        const autoplay_check::Attempt a = autoplay_check::Play(rows, c.level, c.seed);
        ASSERT_GT(a.frames, 600) << "the attempt was played";
        EXPECT_TRUE(a.exact) << "the checker finds a line on the track the player met";
        EXPECT_TRUE(a.passed) << "the player lost after " << a.frames << " frames";
    }
}

}  // namespace
