// Frames that allocate nothing once warmed up: the game-over screen held with its daily-reward label, and
// a run in which the ball keeps collecting coins.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "platform/device/clock.h"
#include "platform/ui/ui.h"
#include "services/coin_manager.h"
#include "services/daily_reward_manager.h"
#include "support/alloc_counter.h"
#include "support/track_fixture.h"

namespace {

using KestrovGames::CoinManager;
using KestrovGames::DailyRewardManager;
using platform::Clock;
using platform::ManualClock;

constexpr int kSecond = 60;  // frames

class FrameAllocationTest : public TrackFixture {
  protected:
    void SetUp() override {
        TrackFixture::SetUp();
        // The fixture's own record of the log would be counted as the game's.
        platform::Debug::SetSink({});
        // A device clock that moves with the frames, so the reward's countdown ticks as it would on a phone.
        clock = std::make_shared<ManualClock>(638'000'000'000'000'000, 3600);
        previous = Clock::SetSource(clock);
    }
    void TearDown() override {
        Clock::SetSource(previous);
        TrackFixture::TearDown();
    }
    void Frame() {
        clock->Advance(1, kSecond);
        Step();
    }
    // A fresh screen in play after its first frame; `online`: with ads that load, else with no network.
    void Play(bool online) {
        Restart();
        if (online)
            FillAds();
        else
            platform::Network::SetReachability(platform::NetworkReachability::NotReachable);
        Begin();
        gm->PlayingGame();
        Frame();
    }
    // The allocations made by `frames` frames, each followed by `between` (outside the count).
    template <typename Between>
    long Allocations(int frames, Between&& between) {
        long total = 0;
        for (int i = 0; i < frames; ++i) {
            const std::uint64_t before = alloc_counter::Count();
            Frame();
            total += static_cast<long>(alloc_counter::Count() - before);
            between();
        }
        return total;
    }
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<platform::ClockSource> previous;
};

TEST_F(FrameAllocationTest, TheGameOverScreenHeldAllocatesNothing) {
    struct Case {
        const char* name;
        int rewardInSeconds;  // 0: due now
        bool online;          // with ads that load
    } cases[] = {{"due, offline", 0, false},
                 {"counting down, offline", 2 * 3600 + 5, false},
                 {"counting down, ads loaded", 2 * 3600 + 5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Play(c.online);
        auto* daily = DailyRewardManager::Instance();
        ASSERT_NE(daily, nullptr);
        if (c.rewardInSeconds > 0)
            daily->SaveNextRewardTime(DailyRewardManager::LocalNow() +
                                      TimeSpan::FromSeconds(c.rewardInSeconds));
        gm->GameOver();
        // The panel comes a second later; the banners by then have loaded and shown.
        for (int i = 0; i < 6 * kSecond; ++i) Frame();
        ASSERT_NE(platform::UI::Find("restartBtn"), nullptr);
        ASSERT_TRUE(platform::UI::Find("restartBtn")->gameObject().activeInHierarchy());
        const std::string before = UIManager::Instance()->dailyRewardText->text;
        // Ten seconds: the countdown's label changes ten times.
        EXPECT_EQ(Allocations(10 * kSecond, [] {}), 0);
        const std::string after = UIManager::Instance()->dailyRewardText->text;
        if (c.rewardInSeconds > 0) {
            EXPECT_EQ(before, "1:59:59");
            EXPECT_EQ(after, "1:59:49");
        } else {
            EXPECT_EQ(after, "Grap");
        }
    }
}

TEST_F(FrameAllocationTest, CollectingCoinsAllocatesNothing) {
    for (bool online : {false, true}) {
        SCOPED_TRACE(online ? "ads loaded" : "offline");
        Play(online);
        auto* ball = PlayerController::Instance();
        auto* wallet = CoinManager::Instance();
        ASSERT_NE(wallet, nullptr);
        // A row of coins ahead of the ball, and a magnet now and then to pull some in at once.
        int frame = 0;
        auto feed = [&] {
            const platform::Vector3 at = ball->transform().position();
            if (++frame % 5 == 0) gm->CreateCoin({at.x, -0.55f, at.z + 6.0f});
            if (frame % 180 == 0) gm->CreateMagnet({at.x, -0.55f, at.z + 2.0f});
        };
        for (int i = 0; i < 4 * kSecond; ++i) {
            Frame();
            feed();
        }
        const int coins = wallet->Coins();
        ASSERT_GT(coins, 0);
        EXPECT_EQ(Allocations(10 * kSecond, feed), 0);
        EXPECT_GE(wallet->Coins() - coins, 100) << "the ball kept collecting";
        EXPECT_EQ(gm->GetGameState(), GameState::Playing);
    }
}

}  // namespace
