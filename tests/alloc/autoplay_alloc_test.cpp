// The built-in player plans every frame, and the drawing pass walks the interface every frame: once warmed
// up, neither allocates.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/autoplay.h"
#include "platform/ui/ui.h"
#include "support/alloc_counter.h"
#include "support/track_fixture.h"

namespace {

class AutoplayAllocationTest : public TrackFixture {
  protected:
    void SetUp() override {
        TrackFixture::SetUp();
        // The fixture's own record of the log would be counted as the game's.
        platform::Debug::SetSink({});
        // Without a network no advertisement is asked for: a failed load's retry, seconds apart, is the
        // ad network's, not the frame's.
        platform::Network::SetReachability(platform::NetworkReachability::NotReachable);
    }
    // One frame as the window runs it with the built-in player: its turn, the frame, then the interface
    // walked in drawing order.
    void Frame() {
        player.Tick();
        Step();
        int graphics = 0;
        platform::UI::ForEachGraphic([&](platform::Graphic&, const platform::Rect&, float) { ++graphics; });
        ASSERT_GT(graphics, 0);
    }
    AutoplayDriver player;
};

TEST_F(AutoplayAllocationTest, PlanningAndWalkingTheInterfaceAllocateNothingPerFrame) {
    Begin();
    gm->PlayingGame();
    for (int i = 0; i < 120; ++i) Frame();
    ASSERT_EQ(gm->GetGameState(), GameState::Playing);
    const std::uint64_t before = alloc_counter::Count();
    for (int i = 0; i < 120; ++i) Frame();
    EXPECT_EQ(alloc_counter::Count() - before, 0u);
    EXPECT_EQ(gm->GetGameState(), GameState::Playing);
}

}  // namespace
