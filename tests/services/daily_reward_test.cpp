// The daily reward's timer on the device clock, and the panel that counts coins in.
#include <gtest/gtest.h>

#include <memory>

#include "platform/device/clock.h"
#include "services/coin_manager.h"
#include "services/daily_reward_manager.h"
#include "services/rewarded_coins_controller.h"
#include "support/game_fixture.h"
#include "support/trace_capture.h"
#include "ui/ui_manager.h"

using namespace platform;
using KestrovGames::DailyRewardManager;

namespace {

// Every test here runs on a clock it sets itself, with the gameplay screen loaded and its reward
// manager at hand. The manager pointer is borrowed from the running game, so a test must not
// delete it.
class DailyRewardTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        clock = std::make_shared<ManualClock>(0, 0);
        // Swapped in before the screen loads, so that code reading the clock during the load or
        // the first step already sees the test's time.
        previous = Clock::SetSource(clock);
        LoadGameplay();
        Step();
        reward = DailyRewardManager::Instance();
        ASSERT_NE(reward, nullptr);
    }
    void TearDown() override {
        // Without this, later tests in the same process would go on reading this test's clock.
        Clock::SetSource(previous);
        GameFixture::TearDown();
    }
    // Local wall time `local` in a zone `offsetMinutes` east of UTC.
    void SetLocal(DateTime local, int offsetMinutes) {
        clock->SetUtcOffsetSeconds(offsetMinutes * 60);
        // The clock holds UTC, so the zone is taken off the wall time: 09:00 at 60 minutes east is
        // set as 08:00 UTC.
        clock->Set(local.ticks - int64_t{offsetMinutes} * TimeSpan::TicksPerMinute);
    }
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<ClockSource> previous;
    DailyRewardManager* reward = nullptr;
};

// A device clock that moves on by a tick at every reading, as a real one does between two calls.
class MovingClock : public ClockSource {
  public:
    int64_t UtcNow() const override { return ++now_; }
    int UtcOffsetSecondsAt(int64_t) const override { return 3600; }

  private:
    // Mutable because the interface's reading is const, yet each one has to advance the count.
    // With the offset of 3600 seconds the wall time starts at 10:00.
    mutable int64_t now_ = DateTime::Of(2025, 3, 1, 9).ticks;
};

TEST_F(DailyRewardTest, AFirstLaunchHasTheRewardDue) {
    SetLocal(DateTime::Of(2025, 3, 1, 9), 60);
    EXPECT_TRUE(reward->CanRewardNow());
    EXPECT_LE(reward->TimeUntilNextReward().ticks, 0);
    // However the clock moves between readings; and so the button says so and can be pressed.
    Clock::SetSource(std::make_shared<MovingClock>());
    EXPECT_TRUE(reward->CanRewardNow());
    // Exactly zero is asked for, since two separate readings of this clock differ by at least a
    // tick and could leave a small remainder either side.
    EXPECT_EQ(reward->TimeUntilNextReward().ticks, 0);
    // The interface gets one frame to refresh its label and button from the manager.
    Step();
    EXPECT_EQ(UIManager::Instance()->dailyRewardText->text, "Grap");
    EXPECT_TRUE(UIManager::Instance()->dailyRewardBtn->interactable);
}

TEST_F(DailyRewardTest, AClaimAtTenIsDueAgainAtSixteen) {
    SetLocal(DateTime::Of(2025, 3, 1, 10), 60);
    reward->ResetNextRewardTime();
    // The wait is six hours, counted from the clock's wall time: 10:00 gives 16:00.
    EXPECT_EQ(reward->GetNextRewardTime().ToString(), "2025-03-01 16:00:00");
    SetLocal(DateTime::Of(2025, 3, 1, 15, 59, 59), 60);
    EXPECT_FALSE(reward->CanRewardNow());
    const TimeSpan left = reward->TimeUntilNextReward();
    // One second before the due time the parts are 0, 0 and 1, joined without padding.
    EXPECT_EQ(std::to_string(left.Hours()) + ":" + std::to_string(left.Minutes()) + ":" +
                  std::to_string(left.Seconds()),
              "0:0:1");
    SetLocal(DateTime::Of(2025, 3, 1, 16), 60);
    // The due moment itself counts as due; the wait is not one tick longer.
    EXPECT_TRUE(reward->CanRewardNow());
    // Stored at once, not left to the delayed flush.
    EXPECT_FALSE(Prefs::GetString(DailyRewardManager::NextRewardTimePPK).empty());
}

TEST_F(DailyRewardTest, TheStoredTimeIsAnInstantSoAnotherZoneReadsItsOwnWallTime) {
    SetLocal(DateTime::Of(2024, 1, 1, 9), 0);
    // At offset 0 the wall time and the instant agree, so 12:00 is stored as 12:00 UTC. Read two
    // hours east, that same instant is 14:00.
    reward->SaveNextRewardTime(DateTime::Of(2024, 1, 1, 12));
    EXPECT_EQ(Prefs::GetString(DailyRewardManager::NextRewardTimePPK), "-8584974964854775808");
    SetLocal(DateTime::Of(2024, 1, 1, 9), 120);
    EXPECT_EQ(reward->GetNextRewardTime().ToString(), "2024-01-01 14:00:00");
}

TEST_F(DailyRewardTest, AStoredTimeThatIsNoCodeMakesTheRewardDueAndIsLoggedOnce) {
    SetLocal(DateTime::Of(2025, 3, 1, 10), 0);
    // The first three fail as 64-bit decimal integers: a word, an inner space and a number too
    // large. The last is a well-formed integer, so it is expected to make the reward due with
    // nothing logged.
    for (const char* bad : {"soon", "12 34", "99999999999999999999", "-1"}) {
        SCOPED_TRACE(bad);
        log.clear();
        Prefs::SetString(DailyRewardManager::NextRewardTimePPK, bad);
        EXPECT_TRUE(reward->CanRewardNow());
        // Asked a second time on purpose: the log count below must not grow when the same bad
        // value is met again.
        EXPECT_TRUE(reward->CanRewardNow());
        EXPECT_EQ(GameLog().size(), std::string(bad) == "-1" ? 0u : 1u);
    }
    // Past the calendar's end once the zone's offset is added.
    log.clear();
    // INT64_MIN sets only bit 63, the local mark, and the other bits hold the calendar's last
    // tick. The hour added by the zone below then takes it out of range.
    Prefs::SetString(DailyRewardManager::NextRewardTimePPK, std::to_string(INT64_MIN | DateTime::MaxTicks));
    SetLocal(DateTime::Of(2025, 3, 1, 10), 60);
    EXPECT_TRUE(reward->CanRewardNow());
    EXPECT_EQ(GameLog().size(), 1u);
}

TEST_F(DailyRewardTest, AClaimNearTheEndOfTheCalendarWaitsForItsLastMoment) {
    const DateTime last{DateTime::MaxTicks};
    struct Case {
        DateTime claim;
        int offsetMinutes;
        DateTime next;
    } cases[] = {
        {DateTime::Of(9999, 12, 31, 17, 59, 59), 0, DateTime::Of(9999, 12, 31, 23, 59, 59)},
        {DateTime::Of(9999, 12, 31, 18), 0, last},
        {DateTime::Of(9999, 12, 31, 23, 59, 59), 0, last},
        {DateTime::Of(9999, 12, 31, 20), 840, last},
        {DateTime::Of(9999, 12, 31, 20), -840, last},
    };
    // Six hours after 17:59:59 is 23:59:59, which still fits; from 18:00 on the sum would fall in
    // the year 10000, so the last tick is stored instead. The last two cases claim at 20:00 with
    // UTC at 06:00 the same day and at 10:00 the day after, outside the calendar, and must give
    // the same result.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.claim.ToString() + " at " + std::to_string(c.offsetMinutes));
        SetLocal(c.claim, c.offsetMinutes);
        reward->ResetNextRewardTime();
        EXPECT_EQ(reward->GetNextRewardTime().ticks, c.next.ticks);
        // The clock still stands at the claim, which is earlier than even the shortened due time.
        EXPECT_FALSE(reward->CanRewardNow()) << "claimed just now, so not due again";
    }
}

TEST_F(DailyRewardTest, TheRewardIsAMultipleOfFiveWithinItsBoundsBothIncluded) {
    struct Case {
        float draw;
        int reward;
    };
    // An int draw maps its value onto 50..100 (101 excluded).
    for (const Case& c : {Case{0.0f, 50}, Case{0.999f, 100}, Case{0.05f, 50}, Case{0.5f, 75}}) {
        // There are 51 values from 50 to 100, so a draw of 0.05 gives 50 + 2 = 52, which is
        // brought to 50, and 0.999 gives 50 + 50 = 100.
        Random::SetScripted({c.draw});
        EXPECT_EQ(reward->GetRandomReward(), c.reward) << c.draw;
    }
    // The scripted value has to go first, or the loop below would not be testing ordinary draws.
    Random::ClearScripted();
    for (int i = 0; i < 500; ++i) {
        int r = reward->GetRandomReward();
        EXPECT_EQ(r % 5, 0);
        EXPECT_GE(r, 50);
        EXPECT_LE(r, 100);
    }
}

class RewardPanelTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        LoadGameplay();
        Step();
        // The panel of the gameplay screen's interface, opened as the interface opens it.
        panelObject = UIManager::Instance()->rewardedCoinsControl;
        panel = panelObject->GetComponent<RewardedCoinsController>();
        ASSERT_NE(panel, nullptr);
        panelObject->SetActive(true);
    }
    // Both pointers are borrowed from the loaded screen, which must stay loaded while a test uses
    // them.
    GameObject* panelObject = nullptr;
    RewardedCoinsController* panel = nullptr;
};

TEST_F(RewardPanelTest, CountsTheCoinsUpOnScreenWithASoundEachThenSpinsAndCloses) {
    // The coins were credited by whoever granted them: the count only shows them.
    auto* wallet = KestrovGames::CoinManager::Instance();
    ASSERT_NE(wallet, nullptr);
    const int before = wallet->Coins();
    TraceCapture trace;
    panel->StartReward(20);
    EXPECT_FALSE(panel->sunbrust->gameObject().activeSelf());
    // Twenty coins at 0.05 s each take about a second, or 60 frames, so the limit of 120 leaves
    // ample room.
    StepUntil([&] { return panel->coinTxt->text == "20"; }, 120);
    EXPECT_EQ(wallet->Coins(), before);
    int coinSounds = 0;
    // The comparison adds 1 for a coin sound and 0 for another, so other effects in the trace do
    // not disturb the count.
    for (const auto& e : trace.Events("sound")) coinSounds += e["name"] == "coin";
    EXPECT_EQ(coinSounds, 20);
    Step(4);  // the last coin's 0.05 s
    EXPECT_TRUE(panel->sunbrust->gameObject().activeSelf());
    const int frames = StepUntil([&] { return !panelObject->activeSelf(); }, 400);
    // At 60 frames a second this is three seconds of celebration, give or take three frames.
    EXPECT_NEAR(frames, 180, 3);
    EXPECT_GT(panel->sunbrust->transform().localEulerAngles().z, 250.0f);
}

TEST_F(RewardPanelTest, NoCoinsSkipsTheCountAndStillCelebrates) {
    auto* wallet = KestrovGames::CoinManager::Instance();
    const int before = wallet->Coins();
    panel->StartReward(0);
    // One frame is enough here, because with zero coins there is no count to wait for.
    Step();
    EXPECT_TRUE(panel->sunbrust->gameObject().activeSelf());
    EXPECT_NEAR(StepUntil([&] { return !panelObject->activeSelf(); }, 400), 180, 3);
    EXPECT_EQ(wallet->Coins(), before);
}

}  // namespace
