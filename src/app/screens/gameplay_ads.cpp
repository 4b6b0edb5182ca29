// The gameplay screen's own ad components.
#include "ads/coin_earn_ads.h"
#include "ads/orvane_banner.h"
#include "ads/orvane_managervideo.h"
#include "ads/pellar_banner.h"
#include "app/game_assets.h"
#include "app/screens/screens.h"
#include "platform/core/runtime.h"

using namespace platform;

// Hands the ad settings from GameAssets to the components. Fields are filled after AddComponent
// returns, so no component can count on its ids while it is being added.
void screens::BuildGameplayAds() {
    const GameAssets& a = GameAssets::Get();
    GameObject* videos = CreateObject("OrvaneVideos");
    auto* video = videos->AddComponent<OrvaneManagervideo>();
    video->appId = a.ads.orvaneAppId;
    video->rewardId = a.ads.orvaneRewardedId;
    // Shares the app id and rewarded id with the first video component.
    auto* video2 = videos->AddComponent<OrvaneManagervideo2>();
    video2->appId = a.ads.orvaneAppId;
    video2->rewardId = a.ads.orvaneRewardedId;

    // The two banner flags are checked separately, so both, one or neither banner object may be
    // created.
    if (a.ads.orvaneBanner) {
        auto* banner = CreateObject("OrvaneBanner")->AddComponent<OrvaneBanner>();
        banner->appId = a.ads.orvaneAppId;
        banner->bannerid = a.ads.orvaneBannerId;
    }
    if (a.ads.pellarBanner) {
        auto* banner = CreateObject("PellarBanner")->AddComponent<PellarBanner>();
        banner->gameId = a.ads.pellarGameId;
        banner->placementId = a.ads.pellarBannerPlacement;
        banner->testMode = a.ads.pellarTestMode;
    }
}
