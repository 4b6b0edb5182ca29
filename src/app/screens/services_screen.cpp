// The objects every screen carries for the services and the advertising.
#include "ads/orvane_banner.h"
#include "ads/orvane_manager_int.h"
#include "ads/pellar_banner.h"
#include "app/game_assets.h"
#include "app/screens/screens.h"
#include "platform/core/runtime.h"
#include "services/share_manager.h"

using namespace platform;

// Creates the sharing, interstitial and banner objects and hands each component its ids and
// addresses from GameAssets. Both functions read those settings when called, so the assets have to
// be filled in first.
void screens::BuildServices() {
    const GameAssets& a = GameAssets::Get();

    auto* share = CreateObject("ShareManager")->AddComponent<KestrovGames::ShareManager>();
    share->appUrl = a.share.appUrl;
    share->titterAddress = a.share.tweetAddress;
    share->feedDialogAddress = a.share.feedDialogAddress;
    share->fbAppID = a.share.fbAppID;
    share->pictureUrl = a.share.pictureUrl;

    // Uses the same app id as the banner in BuildGameplayAds; only the ad's own id differs.
    auto* interstitials = CreateObject("OrvaneManagerInt")->AddComponent<OrvaneManagerInt>();
    interstitials->appId = a.ads.orvaneAppId;
    interstitials->fullId = a.ads.orvaneInterstitialId;
}

void screens::BuildGameplayAds() {
    const GameAssets& a = GameAssets::Get();
    // The two banner flags are tested separately, so a level can get both banners, one or none;
    // with a flag off, its object is not created at all.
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
