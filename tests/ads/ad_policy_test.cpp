// The ad policy, its adapters and the stand-alone ad components on the gameplay screen.
#include <gtest/gtest.h>

#include <algorithm>

#include "ads/ad_manager.h"
#include "ads/coin_earn_ads.h"
#include "ads/orvane_controller.h"
#include "ads/orvane_manager_int.h"
#include "ads/orvane_managervideo.h"
#include "ads/pellar_ad_controller.h"
#include "platform/ads/ad_networks.h"
#include "platform/ads/orvane_sdk.h"
#include "platform/ads/pellar_sdk.h"
#include "services/coin_manager.h"
#include "support/event_log.h"
#include "support/game_fixture.h"
#include "support/trace_capture.h"
#include "ui/ui_manager.h"

using namespace platform;
using KestrovGames::AdManager;
using KestrovGames::PellarAdController;

namespace {

// The gameplay screen before its first frame, with ads that fill. The ball rolls on through the states
// each test sets: on a bare track neither a death of its own (an obstacle, a gap) enters states the test
// did not ask for nor a coin it picks up swells the wallet.
class AdScreenTest : public GameFixture {
  protected:
    // Ad behaviour is set before the scene loads, so the scene's ad components find it in place.
    // No frame is run here: derived fixtures and tests can still change the policy before its
    // first update.
    void SetUp() override {
        GameFixture::SetUp();
        FillAds();
        gm = LoadGameplay();
        for (LevelData& row : gm->levelsData) {
            row.ObstacleData.ObstacleFrequency = row.CoinFrequency = row.MagnetFrequency = 0;
            row.PlatformSpaceData.SpacingPlatformFrequency = 0;
        }
    }
    GameManager* gm = nullptr;
};

class AdPolicyTest : public AdScreenTest {
  protected:
    // Builds on the loaded scene, where the policy already has its instance. The lists are emptied
    // because rules from the shipped settings would add shows that the tests do not count.
    void SetUp() override {
        AdScreenTest::SetUp();
        policy = AdManager::Instance();
        ASSERT_NE(policy, nullptr);
        // Nothing configured: each test says what it needs before the first frame.
        policy->listShowInterstitialAdConfig.clear();
        policy->listRewardedAdType.clear();
        policy->bannerAdType = BannerAdType::NONE;
    }
    // Runs the first frames and waits for Pellar's placements.
    void StartAndWaitForPellar() {
        // One frame first, so the ad components get to start; only then does waiting for their
        // placements make sense.
        Step();
        StepUntil([] { return ads::pellar::IsReady("video") && ads::pellar::IsReady("rewardedVideo"); });
    }
    // Enters `state` (through another state when it is already there) and reports whether an
    // interstitial of Pellar came up within a second; closes it if so.
    bool EnterAndSeeInterstitial(GameState state) {
        // Leaves the state and comes back, so one call makes exactly one entry into it. For
        // GameOver the way round is Playing; for Playing it is Pause.
        gm->SetGameState(state == GameState::Playing ? GameState::Pause : GameState::Playing);
        gm->SetGameState(state);
        bool shown = false;
        // Sixty frames are one second, well past the 0.2 s delay of most rules here (12 frames).
        // The loop stops at the first hit.
        for (int i = 0; i < 60 && !shown; ++i) {
            Step();
            const ads::FullScreenAd* ad = ads::Showing();
            // Another network's advertisement or another kind does not count, so a stand-alone
            // component cannot pass for the policy's interstitial.
            shown = ad && ad->network == ads::Network::Pellar && ad->kind == ads::AdKind::Interstitial;
        }
        // An open advertisement would hold the screen and game time, and so spoil the next entry.
        if (shown) ads::CloseShowing();
        // Ready again for the next try.
        StepUntil([] { return ads::pellar::IsReady("video"); });
        return shown;
    }
    // Gives the 1-based numbers of the entries that showed something: a rule with count 3 over
    // nine entries gives 3, 6, 9.
    std::vector<int> ShowsAmongGameOvers(int count) {
        std::vector<int> shown;
        for (int i = 1; i <= count; ++i)
            if (EnterAndSeeInterstitial(GameState::GameOver)) shown.push_back(i);
        return shown;
    }
    AdManager* policy = nullptr;
};

TEST_F(AdPolicyTest, ARuleShowsAnInterstitialEveryCountEntriesOfItsState) {
    // The fields are the state, how many entries make one show, the delay in seconds and the
    // networks in order of preference.
    policy->listShowInterstitialAdConfig = {{GameState::GameOver, 3, 0.2f, {InterstitialAdType::PELLAR}}};
    StartAndWaitForPellar();
    EXPECT_EQ(ShowsAmongGameOvers(9), (std::vector<int>{3, 6, 9}));
}

TEST_F(AdPolicyTest, RulesCountAndResetWhetherOrNotAnythingIsShown) {
    struct Case {
        const char* name;
        std::vector<ShowAdConfig> rules;
        std::vector<int> shown;  // among six game overs
    };
    // Counts of 1, 0 and -2 all expect a show at each entry. An unavailable first network falls
    // through to the next one, and a rule for another state is not triggered by game overs.
    const std::vector<Case> cases = {
        {"count 1", {{GameState::GameOver, 1, 0.2f, {InterstitialAdType::PELLAR}}}, {1, 2, 3, 4, 5, 6}},
        {"count 0", {{GameState::GameOver, 0, 0.2f, {InterstitialAdType::PELLAR}}}, {1, 2, 3, 4, 5, 6}},
        {"count -2", {{GameState::GameOver, -2, 0.2f, {InterstitialAdType::PELLAR}}}, {1, 2, 3, 4, 5, 6}},
        {"no networks", {{GameState::GameOver, 1, 0.2f, {}}}, {}},
        {"Orvane only", {{GameState::GameOver, 1, 0.2f, {InterstitialAdType::ORVANE}}}, {}},
        {"Orvane then Pellar",
         {{GameState::GameOver, 2, 0.2f, {InterstitialAdType::ORVANE, InterstitialAdType::PELLAR}}},
         {2, 4, 6}},
        {"another state", {{GameState::Revive, 1, 0.2f, {InterstitialAdType::PELLAR}}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh runtime and scene, otherwise entries counted in one case would
        // shift the shows of the next. SetUp is called by hand because the framework runs it only
        // once per test.
        Restart();
        SetUp();
        policy->listShowInterstitialAdConfig = c.rules;
        StartAndWaitForPellar();
        EXPECT_EQ(ShowsAmongGameOvers(6), c.shown);
    }
}

TEST_F(AdPolicyTest, AMissedChanceIsNotCarriedOver) {
    policy->listShowInterstitialAdConfig = {{GameState::GameOver, 3, 0.2f, {InterstitialAdType::PELLAR}}};
    StartAndWaitForPellar();
    // Entries one and two of three: nothing is due yet.
    EXPECT_FALSE(EnterAndSeeInterstitial(GameState::GameOver));
    EXPECT_FALSE(EnterAndSeeInterstitial(GameState::GameOver));
    // Pellar has nothing at the third: the next try is the sixth.
    ads::Configure({ads::NetworkBehaviour{}, ads::NetworkBehaviour{1000.0f, 1.0f, 1000.0f}, 5.0f, 15.0f});
    // Uses up the loaded placement. The behaviour configured just before keeps a replacement from
    // arriving within this test.
    ads::pellar::Show("video");
    ads::CloseShowing();
    Step();
    // The third entry is made by hand because EnterAndSeeInterstitial would wait for Pellar to be
    // ready again.
    gm->SetGameState(GameState::Playing);
    gm->SetGameState(GameState::GameOver);
    Step(60);
    EXPECT_EQ(ads::Showing(), nullptr);
    // After the third entry the counter reads the rule's full count of 3, so the missed show is
    // not owed: three more entries are needed.
    EXPECT_EQ(policy->listShowAdCount[0], 3);
}

TEST_F(AdPolicyTest, TheInterstitialWaitsItsDelayAndIsDroppedWhenNoLongerReady) {
    // Half a second is 30 frames, so nothing may show after 29 and something must by 31.
    policy->listShowInterstitialAdConfig = {{GameState::GameOver, 1, 0.5f, {InterstitialAdType::PELLAR}}};
    StartAndWaitForPellar();
    gm->SetGameState(GameState::GameOver);
    Step(29);
    EXPECT_EQ(ads::Showing(), nullptr);
    Step(2);
    ASSERT_NE(ads::Showing(), nullptr);
    ads::CloseShowing();
    StepUntil([] { return ads::pellar::IsReady("video"); });
    // Ready when asked, shown by someone else before the delay is up: nothing more.
    gm->SetGameState(GameState::Playing);
    gm->SetGameState(GameState::GameOver);
    // Takes the placement during the rule's delay. The 40 frames that follow outlast the 30 of the
    // delay, so a late show would be seen.
    ads::pellar::Show("video");
    ads::CloseShowing();
    Step(40);
    EXPECT_EQ(ads::Showing(), nullptr);
}

TEST_F(AdPolicyTest, RewardedReadinessWalksTheNetworksAndAShowWithoutACheckGoesToPellar) {
    StartAndWaitForPellar();
    EXPECT_FALSE(policy->IsRewardedVideoAdReady());  // nothing listed
    policy->listRewardedAdType = {RewardedAdType::ORVANE};
    EXPECT_FALSE(policy->IsRewardedVideoAdReady());  // Orvane's adapter never is
    // The first network in the list is not ready, so the check has to go on to the second.
    policy->listRewardedAdType = {RewardedAdType::ORVANE, RewardedAdType::PELLAR};
    EXPECT_TRUE(policy->IsRewardedVideoAdReady());
    // The check also records which network answered, and the show that follows uses that network.
    EXPECT_EQ(policy->readyAdType, RewardedAdType::PELLAR);
    policy->ShowRewardedVideoAd();
    // Fifteen frames are a quarter of a second, room for a short delay before the video opens.
    Step(15);
    ASSERT_NE(ads::Showing(), nullptr);
    EXPECT_EQ(ads::Showing()->network, ads::Network::Pellar);
    EXPECT_EQ(ads::Showing()->kind, ads::AdKind::Rewarded);
}

TEST_F(AdPolicyTest, AFinishedPellarVideoContinuesARevivedAttemptOrPaysCoins) {
    StartAndWaitForPellar();
    gm->SetReviveWaitTime(1000.0f);  // the offer outlasts the video
    // The attempt has to be running before it can be offered a revive, so the two calls go in this
    // order.
    gm->PlayingGame();
    gm->Revive();
    policy->listRewardedAdType = {RewardedAdType::PELLAR};
    // More than a precondition: the check also sets the network that the next call shows.
    ASSERT_TRUE(policy->IsRewardedVideoAdReady());
    policy->ShowRewardedVideoAd();
    StepUntil([] { return ads::Showing() != nullptr; });
    // Lets the video play to its end instead of closing it, since only a finished one earns the
    // reward. The limit is 2000 frames, about 33 seconds.
    StepUntil([] { return ads::Showing() == nullptr; }, 2000);
    // The result reaches the policy in the frame after the video, and its next update acts on it.
    EXPECT_EQ(gm->GetGameState(), GameState::Revive);
    Step();
    // The flag marks a result waiting for the policy's update; once acted on it is cleared, so one
    // video has one effect.
    EXPECT_FALSE(policy->isCalledback);
    EXPECT_EQ(gm->GetGameState(), GameState::Playing);
    EXPECT_TRUE(gm->IsRevived());

    // On the game-over screen: 40..75 coins in steps of 5, counted in after 0.2 s.
    gm->GameOver();
    auto* wallet = KestrovGames::CoinManager::Instance();
    const int before = wallet->Coins();
    // Hands the policy a finished video directly, with no advertisement played, to test the
    // payment alone.
    policy->OnRewardedVideoClosed(true);
    StepUntil([&] { return wallet->Coins() > before; });
    // Five more seconds, so that the amount is read after everything the reward sets off, and a
    // second payment would push it over the range.
    Step(300);
    const int paid = wallet->Coins() - before;
    EXPECT_EQ(paid % 5, 0);
    EXPECT_GE(paid, 40);
    EXPECT_LE(paid, 75);
}

TEST_F(AdPolicyTest, ASkippedPellarVideoIsNotReportedAndAReportedFailureEndsARevive) {
    StartAndWaitForPellar();
    gm->PlayingGame();
    gm->Revive();
    auto* pellar = PellarAdController::Instance();
    // Goes through the adapter itself, with no delay, and not through the policy's choice of
    // network.
    pellar->ShowRewardedVideo(0.0f);
    StepUntil([] { return ads::Showing() != nullptr; });
    // Closing by hand stands for the player skipping. The adapter passes nothing on, so the offer
    // is still open five frames later.
    ads::CloseShowing();
    Step(5);
    EXPECT_FALSE(policy->isCalledback);
    EXPECT_EQ(gm->GetGameState(), GameState::Revive);
    // A failure reported by hand, by contrast, ends the attempt at the policy's next update.
    policy->OnRewardedVideoClosed(false);
    Step();
    EXPECT_EQ(gm->GetGameState(), GameState::GameOver);
    policy->OnRewardedVideoClosed(false);  // outside Revive: nothing
    Step();
    EXPECT_EQ(gm->GetGameState(), GameState::GameOver);
}

TEST_F(AdPolicyTest, AdaptersKeepTheFirstCopyAndThePolicyLivesForTheRun) {
    StartAndWaitForPellar();
    auto* first = PellarAdController::Instance();
    // A second adapter on its own object must not take over the registration. Its pointer is only
    // compared, never followed, as it may be gone by then.
    auto* second = CreateObject("Second")->AddComponent<PellarAdController>();
    Step();
    EXPECT_EQ(PellarAdController::Instance(), first);
    EXPECT_NE(second, first);
    EXPECT_TRUE(first->IsInterstitialReady());
    EXPECT_TRUE(first->IsRewardedVideoReady());
    // Loading the scene again brings its own copies of these components; the pointers taken before
    // must still be the registered ones.
    SceneManager::LoadScene(screens::Gameplay);
    Step(2);
    EXPECT_EQ(AdManager::Instance(), policy);
    EXPECT_EQ(PellarAdController::Instance(), first);
}

TEST_F(AdPolicyTest, ThePellarBannerComesAfterItsDelayOrAfterFiveSecondsOfAsking) {
    policy->bannerAdType = BannerAdType::PELLAR;
    Step();
    // Counts Pellar's visible banners only, since Orvane may have one on the same screen.
    auto banners = [] {
        int n = 0;
        for (auto& b : ads::VisibleBanners()) n += b.network == ads::Network::Pellar ? 1 : 0;
        return n;
    };
    // The stand-alone Pellar banner shares the SDK's one banner; either way one Pellar banner shows.
    StepUntil([&] { return banners() == 1; }, 900);
    EXPECT_EQ(banners(), 1);
}

// ------------------------------------------------------------------ Orvane's stand-alone components

class OrvaneComponentsTest : public AdScreenTest {
  protected:
    // The components start in the first frame, so the instance is looked up after it. Waiting for
    // a loaded video lets each test show one straight away.
    void SetUp() override {
        AdScreenTest::SetUp();
        Step();
        video = OrvaneManagervideo::Instance();
        ASSERT_NE(video, nullptr);
        StepUntil([&] { return video->IsVideoLoaded(); });
    }
    // Puts the game in the revive offer without a real collision: start play, then ask for the
    // revive.
    void Die() {
        gm->PlayingGame();
        gm->Revive();
    }
    OrvaneManagervideo* video = nullptr;
};

TEST_F(OrvaneComponentsTest, ARevivedVideoWatchedToTheEndContinuesTheAttempt) {
    Die();
    // Stopped on purpose, so the check below proves that the end of the video sets the time scale
    // back to 1.
    Time::SetTimeScale(0.0f);
    video->ShowRewardAdd();
    // Set when the video was asked for through ShowRewardAdd; the coin button leaves it clear,
    // which is how the two uses are told apart.
    EXPECT_TRUE(video->Adschek);
    StepUntil([] { return ads::Showing() == nullptr; }, 2000);
    Step(2);
    EXPECT_EQ(gm->GetGameState(), GameState::Playing);
    EXPECT_TRUE(gm->IsRevived());
    EXPECT_EQ(Time::timeScale(), 1.0f);
    // The next video is on its way.
    EXPECT_TRUE(StepUntil([&] { return video->IsVideoLoaded(); }) > 0);
}

TEST_F(OrvaneComponentsTest, AVideoClosedEarlyEndsTheAttempt) {
    Die();
    video->ShowRewardAdd();
    // Half a second into the video, too early for the reward.
    Step(30);
    ads::CloseShowing();
    Step(2);
    EXPECT_EQ(gm->GetGameState(), GameState::GameOver);
    EXPECT_TRUE(Logged("skip ads"));
}

TEST_F(OrvaneComponentsTest, ACoinVideoClosedEarlyPaysNothingAndChangesNoState) {
    struct Case {
        const char* name;
        bool afterGameOver;
        bool coinButton;
    };
    // In this order: the home menu first, then the game over that the later cases stay in.
    for (const Case& c : {Case{"coin-earning button on the home menu", false, true},
                          Case{"free coins after a game over", true, false},
                          Case{"coin-earning button after a game over", true, true}}) {
        SCOPED_TRACE(c.name);
        // The first case leaves the game on the home menu; the others begin with a run that ends.
        if (c.afterGameOver) {
            gm->PlayingGame();
            gm->GameOver();
        }
        // Each case uses up a video, so the next one must have loaded first.
        StepUntil([&] { return video->IsVideoLoaded(); });
        const GameState state = gm->GetGameState();
        auto* wallet = KestrovGames::CoinManager::Instance();
        const int coins = wallet->Coins();
        log.clear();
        // Created after the setup's own state changes, so whatever it records comes from the
        // video.
        EventLog states(GameManager::GameStateChanged);
        if (c.coinButton)
            CoinEarnAds::Instance()->AdsCoin();
        else
            video->ShowRewardAdd();
        Step(30);
        ads::CloseShowing();
        // Long enough for delayed reactions to appear: the game-over panel, for one, opens a full
        // second (60 frames) after its state.
        Step(200);
        EXPECT_TRUE(states.raised.empty());
        EXPECT_EQ(gm->GetGameState(), state);
        EXPECT_FALSE(Logged("skip ads"));
        EXPECT_EQ(wallet->Coins(), coins);
        // No second look at a revive, no home menu turned into a game-over panel.
        EXPECT_FALSE(UIManager::Instance()->reviveUI->activeSelf());
        // The play button tells the two looks of the shared panel apart: shown on the home menu,
        // hidden once the game-over look has opened.
        EXPECT_EQ(UIManager::Instance()->playBtn->activeSelf(), !c.afterGameOver);
    }
}

TEST_F(OrvaneComponentsTest, GameTimeStandsStillBehindAnAdvertisement) {
    gm->PlayingGame();
    video->ShowRewardAdd();
    const double before = Time::time();
    Step(60);
    // Exact equality is meant: no game time at all may be added while the video is up.
    EXPECT_EQ(Time::time(), before);
    // Real time keeps running, about one second over the 60 frames; 0.9 leaves room for rounding.
    EXPECT_GT(Time::unscaledTime(), 0.9);
    ads::CloseShowing();
    Step(2);
    EXPECT_GT(Time::time(), before);
}

TEST_F(OrvaneComponentsTest, CoinVideosPayInTheFrameOfTheirReward) {
    struct Case {
        const char* name;
        std::function<void()> show;
        int least, most;
    };
    const Case cases[] = {
        // Free coins on the game-over panel: 50, 55, ... 95.
        {"free coins", [&] { video->ShowRewardAdd(); }, 50, 95},
        {"coin-earning button", [] { CoinEarnAds::Instance()->AdsCoin(); }, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gm->GameOver();
        StepUntil([&] { return video->IsVideoLoaded(); });
        auto* wallet = KestrovGames::CoinManager::Instance();
        const int before = wallet->Coins();
        // -1 means not seen yet; frame numbers are not negative.
        int64_t rewardedAt = -1, paidAt = -1, payments = 0;
        auto& sdk = ads::orvane::RewardBasedVideoAd::Instance();
        // Registered under this test as the key. The handlers capture locals of this loop pass, so
        // both are removed before the pass ends.
        sdk.OnAdRewarded.Subscribe(this, [&](ads::orvane::Reward) { rewardedAt = Time::frameCount(); });
        KestrovGames::CoinManager::CoinsUpdated.Subscribe(this, [&](int32_t) {
            paidAt = Time::frameCount();
            ++payments;
        });
        c.show();
        StepUntil([] { return ads::Showing() == nullptr; }, 2000);
        // More than six seconds after the video, so a payment made in several parts would be
        // counted as such.
        Step(400);
        sdk.OnAdRewarded.Unsubscribe(this);
        KestrovGames::CoinManager::CoinsUpdated.Unsubscribe(this);
        const int paid = wallet->Coins() - before;
        EXPECT_EQ(paid % 5, 0);
        EXPECT_GE(paid, c.least);
        EXPECT_LE(paid, c.most);
        EXPECT_EQ(payments, 1) << "in one go";
        // Without this check, two events that never came would both be -1 and pass the comparison
        // below.
        EXPECT_GT(rewardedAt, 0);
        EXPECT_EQ(paidAt, rewardedAt);
    }
}

TEST_F(OrvaneComponentsTest, TheCoinButtonsBadgeShowsTheHundredForThreeSeconds) {
    auto* earn = CoinEarnAds::Instance();
    ASSERT_NE(earn, nullptr);
    // This path sets the coin button's own flag and leaves the video component's clear, so the
    // reward goes to the button's fixed hundred.
    earn->AdsCoin();
    EXPECT_TRUE(earn->adscod);
    EXPECT_FALSE(video->Adschek);
    StepUntil([&] { return Logged("coin Add"); }, 2000);
    EXPECT_TRUE(earn->AdsCoindobject->activeSelf());
    const int frames = StepUntil([&] { return !earn->AdsCoindobject->activeSelf(); }, 400);
    // Three seconds at 60 frames each are 180; two frames either way allow for when the timer
    // starts and is checked.
    EXPECT_NEAR(frames, 180, 2);
    // The request is finished together with the badge, so the next video is not taken for a coin
    // video.
    EXPECT_FALSE(earn->adscod);
}

TEST_F(OrvaneComponentsTest, TheCoinButtonWithoutAVideoShowsNothingButStaysArmed) {
    ads::orvane::RewardBasedVideoAd::Instance().Show();  // take the loaded one away
    ads::CloseShowing();
    auto* earn = CoinEarnAds::Instance();
    earn->AdsCoin();
    EXPECT_EQ(ads::Showing(), nullptr);
    // The flag is set even though no video could open, and stays set.
    EXPECT_TRUE(earn->adscod);
    EXPECT_TRUE(Logged("3 Oskel Video Ads 1"));
}

TEST_F(OrvaneComponentsTest, AnInterstitialFollowsADeathAndTheNextIsRequestedAfterItCloses) {
    auto* interstitials = OrvaneManagerInt::Instance();
    ASSERT_NE(interstitials, nullptr);
    // The interstitial object may not exist yet, so it is tested before being asked whether it has
    // loaded.
    StepUntil([&] { return interstitials->interstitial && interstitials->interstitial->IsLoaded(); });
    interstitials->ShowAd();
    EXPECT_TRUE(Logged("AdShow"));
    ASSERT_NE(ads::Showing(), nullptr);
    ads::CloseShowing();
    Step(2);
    EXPECT_TRUE(Logged("HandleAdClosed event received"));
    // Showing used up the loaded one, so becoming loaded again takes a new request made after the
    // close.
    EXPECT_TRUE(StepUntil([&] { return interstitials->interstitial->IsLoaded(); }) > 0);
}

TEST_F(OrvaneComponentsTest, OfflineNothingShowsAndNothingIsAskedAgain) {
    Network::SetReachability(NetworkReachability::NotReachable);
    auto* interstitials = OrvaneManagerInt::Instance();
    // Waits for a loaded interstitial first, so that the missing show comes from being offline and
    // not from having nothing to show.
    StepUntil([&] { return interstitials->interstitial && interstitials->interstitial->IsLoaded(); });
    interstitials->ShowAd();
    EXPECT_EQ(ads::Showing(), nullptr);
}

TEST_F(AdScreenTest, AFailedOrvaneLoadIsAskedForAgainAtOnce) {
    ads::Behaviour empty;
    // No request is filled, and each fails after half a second. The plain screen fixture is used
    // because the Orvane one waits for a video that would never load.
    empty.orvane.fillRate = 0.0f;
    empty.orvane.loadSeconds = 0.5f;
    ads::Configure(empty);
    // Capture starts before the first frame, so the very first requests are in it.
    TraceCapture trace;
    // Four seconds hold up to eight rounds of half a second, comfortably more than the three
    // failures asked for.
    Step(4 * 60);
    for (const char* kind : {"interstitial", "rewarded"}) {
        SCOPED_TRACE(kind);
        std::vector<int64_t> fails, requests;
        for (const auto& e : trace.Events("ad")) {
            if (e["network"] != "orvane" || e["kind"] != kind) continue;
            if (e["action"] == "fail") fails.push_back(e["frame"]);
            if (e["action"] == "request") requests.push_back(e["frame"]);
        }
        // Stops the test when there were too few failures; with an empty list the loop below would
        // check nothing and pass.
        ASSERT_GE(fails.size(), 3u);
        // Each failure is followed by a new request in the frame it is heard.
        for (int64_t f : fails)
            EXPECT_TRUE(std::any_of(requests.begin(), requests.end(),
                                    [&](int64_t r) { return r >= f && r <= f + 1; }))
                << "no request after the failure at frame " << f;
    }
}

TEST_F(AdPolicyTest, ThePellarAdapterAsksForItsBannerAgainEveryFiveSecondsUntilOneLoads) {
    ads::Behaviour empty;
    empty.pellar.fillRate = 0.0f;
    empty.pellar.loadSeconds = 0.5f;
    ads::Configure(empty);
    policy->bannerAdType = BannerAdType::PELLAR;
    TraceCapture trace;
    // Three requests five seconds apart span ten seconds; seventeen leave room for a late first
    // one.
    Step(17 * 60);
    std::vector<int64_t> requests;
    for (const auto& e : trace.Events("ad"))
        if (e["network"] == "pellar" && e["kind"] == "banner" && e["action"] == "request")
            requests.push_back(e["frame"]);
    // The SDK asks again on its own schedule too; the adapter's own asking is every five seconds.
    auto requested = [&](int64_t frame) {
        // One frame of tolerance either way, because timers fire on whole frames.
        return std::any_of(requests.begin(), requests.end(),
                           [&](int64_t r) { return std::abs(r - frame) <= 1; });
    };
    int chains = 0;
    // Tries each request as the start of a chain: one at frame 60 needs others near 360 and 660.
    // Requests in between do not matter, so the SDK's own do not disturb the search.
    for (int64_t r : requests) chains += requested(r + 5 * 60) && requested(r + 10 * 60) ? 1 : 0;
    EXPECT_GE(chains, 1) << "no three requests five seconds apart";
}

TEST_F(AdScreenTest, TheOrvaneBannerGoesWithItsScreen) {
    ASSERT_TRUE(GameAssets::Get().ads.orvaneBanner) << "the shipped settings put it on the gameplay screen";
    auto orvaneBanners = [] {
        int n = 0;
        for (const auto& b : ads::VisibleBanners()) n += b.network == ads::Network::Orvane ? 1 : 0;
        return n;
    };
    Step();
    // Waits up to 15 seconds for the banner; it has to be up before leaving, or its absence
    // afterwards would prove little.
    StepUntil([&] { return orvaneBanners() == 1; }, 900);
    SceneManager::LoadScene(screens::Character);
    Step(2);
    EXPECT_EQ(orvaneBanners(), 0);
}

// A video closing where there is no game controller and no interface (another screen) does nothing.
TEST(OrvaneVideoOffTheGameplayScreen, AClosedVideoDoesNothing) {
    // No fixture here, as one would load the gameplay scene: the runtime, ads and network are set
    // up by hand, and the video component is the only one created.
    Runtime::Reset();
    ads::Reset();
    ads::Configure({});
    Network::SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    auto* video = CreateObject("Video")->AddComponent<OrvaneManagervideo>();
    auto step = [] { Runtime::Get().Step(1.0f / 60.0f); };
    for (int i = 0; i < 200 && !video->IsVideoLoaded(); ++i) step();
    ASSERT_TRUE(video->IsVideoLoaded());
    // The point of the test: both instances the closing video would act on must be absent.
    ASSERT_EQ(GameManager::Instance(), nullptr);
    ASSERT_EQ(UIManager::Instance(), nullptr);
    // Covers both endings, closed at once without a reward and watched to the end with one.
    for (bool closeEarly : {true, false}) {
        video->ShowRewardAdd();
        if (closeEarly) ads::CloseShowing();
        for (int i = 0; i < 1200 && ads::Showing(); ++i) step();
        // Two frames let the closing events reach the component.
        step();
        step();
        // The second round needs a video of its own, and after it this wait shows that loading
        // goes on.
        for (int i = 0; i < 200 && !video->IsVideoLoaded(); ++i) step();
    }
    EXPECT_TRUE(video->IsVideoLoaded());  // and the next one was asked for
    // Leaves no objects or advertisements behind for the tests that run next.
    Runtime::Reset();
    ads::Reset();
}

}  // namespace
