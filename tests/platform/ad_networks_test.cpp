// The stand-in ad networks: latency, fill, delivery on the frame thread, the placeholder's lifetime.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ads/ad_networks.h"
#include "platform/ads/orvane_sdk.h"
#include "platform/ads/pellar_sdk.h"
#include "platform/core/runtime.h"
#include "platform/device/reachability.h"
#include "platform/input/input.h"
#include "support/fresh_process.h"

using namespace platform;
namespace orvane = platform::ads::orvane;
namespace pellar = platform::ads::pellar;

namespace {

// Starts each test from a reset process in which both networks answer after half a second and fill
// each request, so waits can be counted in frames. Orvane is initialised here. Tests that use
// Pellar initialise it themselves, after choosing its mode and the network state.
class AdNetworkTest : public FreshProcessTest {
  protected:
    // Tests that loop over cases call this again by hand, so that a later case doesn't inherit an
    // ad on show or a running frame count.
    void SetUp() override {
        ResetProcess();
        // The first value is the latency in seconds and the second the fill rate, where 1.0 fills
        // each request and 0.0 none. At 60 frames a second, 0.5 s is 30 frames.
        behaviour.orvane = {0.5f, 1.0f, 5.0f};
        behaviour.pellar = {0.5f, 1.0f, 1.0f};
        behaviour.interstitialSeconds = 2.0f;
        behaviour.rewardedSeconds = 3.0f;
        ads::Configure(behaviour);
        Network::SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
        orvane::Initialize("app");
    }
    // Some tests end with the network switched off, so it is made reachable again for whatever
    // runs next.
    void TearDown() override {
        ResetProcess();
        Network::SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    }
    // Frames until `done`, or -1.
    template <typename F>
    int StepUntil(F done, int max = 2000) {
        // Steps before it asks, so the result is at least 1 even if the condition already holds.
        // The default limit of 2000 frames is about 33 s of play, well beyond the latencies and ad
        // lengths set above.
        for (int i = 1; i <= max; ++i) {
            Step();
            if (done()) return i;
        }
        return -1;
    }
    // Kept as a member so that a test can change one network's values and hand the whole set to
    // ads::Configure again.
    ads::Behaviour behaviour;
    std::vector<std::string> events;
};

TEST_F(AdNetworkTest, AnInterstitialLoadsAfterItsLatencyAndReportsOnALaterFrame) {
    orvane::InterstitialAd ad("unit");
    ad.OnAdLoaded.Subscribe(this, [&] { events.push_back("loaded"); });
    ad.LoadAd(orvane::BuildRequest());
    EXPECT_TRUE(events.empty());  // never inside the call
    EXPECT_FALSE(ad.IsLoaded());
    EXPECT_EQ(StepUntil([&] { return !events.empty(); }), 30);  // 0.5 s at 60 frames a second
    EXPECT_TRUE(ad.IsLoaded());
}

// The two cases separate the causes: no fill on a working network, then full fill on a dead one.
// The message must name the cause that applies.
TEST_F(AdNetworkTest, FailuresCarryTheNetworksMessageAndAnImmediateRetryWaitsForTheNextFrame) {
    struct Case {
        float fill;
        bool reachable;
        const char* message;
    };
    for (const Case& c : {Case{0.0f, true, "No fill"}, Case{1.0f, false, "Network Error"}}) {
        SCOPED_TRACE(c.message);
        // The expected frame numbers 1 to 5 hold for both cases only because the frame count
        // starts over here.
        SetUp();
        // With no latency, the frame boundary is the only thing left to hold an answer back, so a
        // retry answered inside LoadAd would show up as several failures with the same frame
        // number.
        behaviour.orvane = {0.0f, c.fill, 0.0f};
        ads::Configure(behaviour);
        Network::SetReachability(c.reachable ? NetworkReachability::ReachableViaLocalAreaNetwork
                                             : NetworkReachability::NotReachable);
        orvane::InterstitialAd ad("unit");
        std::vector<int64_t> failedAt;
        std::string message;
        ad.OnAdFailedToLoad.Subscribe(this, [&](std::string m) {
            message = m;
            failedAt.push_back(Time::frameCount());
            ad.LoadAd(orvane::BuildRequest());  // retry at once, as the interstitial component does
        });
        ad.LoadAd(orvane::BuildRequest());
        Step(5);
        EXPECT_EQ(message, c.message);
        // One failure a frame: the retry never recursed into the handler.
        EXPECT_EQ(failedAt, (std::vector<int64_t>{1, 2, 3, 4, 5}));
    }
}

// Covers both ways out of an interstitial. In each, the placeholder goes first and the closed
// event follows on the next frame, so the handler doesn't run inside the call that closes the ad.
TEST_F(AdNetworkTest, AShownInterstitialCoversTheScreenUntilItsEndOrItsCloseButton) {
    for (bool closeEarly : {false, true}) {
        SCOPED_TRACE(closeEarly ? "closed early" : "watched");
        SetUp();
        events.clear();
        orvane::InterstitialAd ad("unit");
        ad.OnAdClosed.Subscribe(this, [&] { events.push_back("closed"); });
        ad.LoadAd(orvane::BuildRequest());
        StepUntil([&] { return ad.IsLoaded(); });
        ad.Show();
        ASSERT_NE(ads::Showing(), nullptr);
        EXPECT_EQ(ads::Showing()->kind, ads::AdKind::Interstitial);
        EXPECT_FALSE(ad.IsLoaded());  // one object, one show
        if (closeEarly) {
            // Ten frames are far short of the 120 that the ad plays, so it is still up and the
            // close button is what ends it.
            Step(10);
            EXPECT_TRUE(ads::CloseShowing());
            EXPECT_EQ(ads::Showing(), nullptr);
            EXPECT_TRUE(events.empty());
            Step();
            EXPECT_EQ(events, std::vector<std::string>{"closed"});
        } else {
            // 2 s of play from the frame after the show, then the closed event a frame later.
            EXPECT_EQ(StepUntil([&] { return ads::Showing() == nullptr; }), 120);
            EXPECT_TRUE(events.empty());
            Step();
            EXPECT_EQ(events, std::vector<std::string>{"closed"});
        }
    }
}

TEST_F(AdNetworkTest, ThePlaceholderTakesTheTouchesAndItsCloseButtonIsPressedWhereItIsDrawn) {
    orvane::InterstitialAd ad("unit");
    ad.LoadAd(orvane::BuildRequest());
    StepUntil([&] { return ad.IsLoaded(); });
    ad.Show();
    Input::QueuePointerDown(270, 480);  // the middle of the screen: the ad's, not the game's
    Step();
    // While the ad is up, the press must not reach the game's own input, or a tap on the ad would
    // also act on the screen beneath it.
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_NE(ads::Showing(), nullptr);
    // The finger is lifted and a frame passes, so the touch on the close button below counts as a
    // new press.
    Input::QueuePointerUp(270, 480);
    Step();
    // The position is taken from the drawn rectangle and the press goes to its centre, so the test
    // still holds if the button moves. The press alone closes the ad, with no release needed.
    const ads::Rect r = ads::CloseButtonRect();
    EXPECT_GE(r.w, 48.0f);
    Input::QueuePointerDown(r.x + r.w / 2, r.y + r.h / 2);
    Step();
    EXPECT_EQ(ads::Showing(), nullptr);
}

TEST_F(AdNetworkTest, ARewardedVideoEarnsItsRewardOnlyWhenWatchedToTheEnd) {
    auto& video = orvane::RewardBasedVideoAd::Instance();
    // The video is one shared instance, so these subscriptions serve both passes of the loop.
    // Failures are recorded too: a stray one, for instance from the doubled load request, would
    // upset the exact list comparisons below.
    platform::Subscription heard[] = {
        video.OnAdOpening.Subscribe([&] { events.push_back("opening"); }),
        video.OnAdRewarded.Subscribe([&](orvane::Reward) { events.push_back("rewarded"); }),
        video.OnAdClosed.Subscribe([&] { events.push_back("closed"); }),
        video.OnAdFailedToLoad.Subscribe([&](std::string) { events.push_back("failed"); })};
    for (bool closeEarly : {false, true}) {
        SCOPED_TRACE(closeEarly ? "closed early" : "watched");
        events.clear();
        video.LoadAd(orvane::BuildRequest(), "rewarded-unit");
        video.LoadAd(orvane::BuildRequest(), "rewarded-unit");  // answered by the load under way
        StepUntil([&] { return video.IsLoaded(); });
        video.Show();
        EXPECT_FALSE(video.IsLoaded());
        Step();
        EXPECT_EQ(events, std::vector<std::string>{"opening"});
        if (closeEarly) {
            // With the step above this makes 61 frames of the 180 that a 3 s video lasts, so no
            // reward is due yet.
            Step(60);
            ads::CloseShowing();
        }
        // Stops on the frame that brings the first event after the opening. For a watched video
        // the reward and the close must therefore arrive on the same frame, in that order.
        StepUntil([&] { return events.size() > 1; });
        const std::vector<std::string> expected =
            closeEarly ? std::vector<std::string>{"opening", "closed"}
                       : std::vector<std::string>{"opening", "rewarded", "closed"};
        EXPECT_EQ(events, expected);
    }
}

// There is no load call for these placements: Initialize starts their preparation, and a placement
// that has been shown becomes ready again by itself. An unknown placement name is simply not
// ready.
TEST_F(AdNetworkTest, PellarPreparesItsPlacementsItselfAndReportsEachShowOnce) {
    pellar::Initialize("game", true);
    EXPECT_FALSE(pellar::IsReady("video"));
    StepUntil([] { return pellar::IsReady("video"); });
    EXPECT_TRUE(pellar::IsReady("rewardedVideo"));
    EXPECT_FALSE(pellar::IsReady("elsewhere"));

    std::vector<pellar::ShowResult> results;
    // All three shows share this callback, so the size of the results list tells how many shows
    // have been reported so far.
    pellar::ShowOptions options{[&](pellar::ShowResult r) { results.push_back(r); }};
    pellar::Show("rewardedVideo", options);
    EXPECT_FALSE(pellar::IsReady("rewardedVideo"));
    pellar::Show("video", options);  // a second full-screen ad while one plays fails
    Step();
    // The refused show is reported on the next frame, while the rewarded one is still playing and
    // has no result yet.
    EXPECT_EQ(results, std::vector<pellar::ShowResult>{pellar::ShowResult::Failed});
    StepUntil([&] { return results.size() == 2; });
    EXPECT_EQ(results.back(), pellar::ShowResult::Finished);

    // Ready again after its latency; a skipped one says so.
    StepUntil([] { return pellar::IsReady("rewardedVideo"); });
    pellar::Show("rewardedVideo", options);
    ads::CloseShowing();
    StepUntil([&] { return results.size() == 3; });
    EXPECT_EQ(results.back(), pellar::ShowResult::Skipped);
}

TEST_F(AdNetworkTest, PellarOfflineMakesNoRequestAndGetsReadyOnceTheNetworkIsBack) {
    Network::SetReachability(NetworkReachability::NotReachable);
    pellar::Initialize("game", false);
    Step(180);
    EXPECT_FALSE(pellar::IsReady("video"));
    // Carrier data counts as reachable just as the local network does. The limit of 90 frames
    // below is 60 for the longest wait until the next look plus 30 for the latency.
    Network::SetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    // The next look (1 s retry) asks, and the answer comes 0.5 s later.
    EXPECT_LE(StepUntil([] { return pellar::IsReady("video"); }), 90);
}

TEST_F(AdNetworkTest, BannersShowAtTheBottomOnceLoadedAndLeaveWhenDestroyedOrHidden) {
    {
        // The view lives only in this inner block, because leaving the block destroys it and that
        // must take its banner off the screen.
        orvane::BannerView view("banner-unit", orvane::AdSize::IABBanner, orvane::AdPosition::Bottom);
        view.LoadAd(orvane::BuildRequest());
        EXPECT_TRUE(ads::VisibleBanners().empty());
        StepUntil([&] { return view.IsShown(); });
        ASSERT_EQ(ads::VisibleBanners().size(), 1u);
        EXPECT_EQ(ads::VisibleBanners()[0].width, 468);
        EXPECT_EQ(ads::VisibleBanners()[0].height, 60);
    }
    EXPECT_TRUE(ads::VisibleBanners().empty());

    pellar::Initialize("game", true);
    pellar::Banner::Show("banner");  // not loaded yet: it loads, then shows
    StepUntil([] { return !ads::VisibleBanners().empty(); });
    EXPECT_TRUE(pellar::Banner::isLoaded());
    // Hiding with false keeps the loaded banner, so the next Show puts it up within the call,
    // without a step. Hiding with true drops it, and it counts as not loaded.
    pellar::Banner::Hide(false);
    EXPECT_TRUE(ads::VisibleBanners().empty());
    EXPECT_TRUE(pellar::Banner::isLoaded());
    pellar::Banner::Show("banner");
    EXPECT_EQ(ads::VisibleBanners().size(), 1u);
    pellar::Banner::Hide(true);
    EXPECT_FALSE(pellar::Banner::isLoaded());
}

TEST_F(AdNetworkTest, TheFillRateIsDrawnFromTheNetworksOwnSeededSource) {
    behaviour.orvane = {0.0f, 0.5f, 0.0f};
    ads::Configure(behaviour);
    auto run = [&] {
        // Seeding at the start of each run makes its 40 draws repeat. With no latency, one step
        // settles each load, so every letter stands for one request.
        ads::Seed(42);
        std::string outcomes;
        for (int i = 0; i < 40; ++i) {
            orvane::InterstitialAd ad("unit");
            ad.LoadAd(orvane::BuildRequest());
            Step();
            outcomes += ad.IsLoaded() ? 'L' : '-';
        }
        return outcomes;
    };
    std::string first = run();
    EXPECT_EQ(first, run());
    // Both outcomes must occur, since two runs of nothing but fills would also compare equal
    // without showing that the rate was drawn at all.
    EXPECT_NE(first.find('L'), std::string::npos);
    EXPECT_NE(first.find('-'), std::string::npos);
}

}  // namespace
