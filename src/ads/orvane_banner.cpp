#include "ads/orvane_banner.h"

#include "platform/device/reachability.h"

using namespace platform;
namespace orvane = platform::ads::orvane;

void OrvaneBanner::Start() {
    orvane::Initialize(appId);
    if (bannerView) bannerView->Destroy();
    // No later retry: a banner missed offline waits for the screen to be built again.
    if (Network::reachable()) RequestBanner();
}

void OrvaneBanner::RequestBanner() {
    bannerView =
        std::make_unique<orvane::BannerView>(bannerid, orvane::AdSize::IABBanner, orvane::AdPosition::Bottom);
    bannerView->LoadAd(orvane::BuildRequest());
}

void OrvaneBanner::OnDisable() {
    if (bannerView) bannerView->Destroy();
}
