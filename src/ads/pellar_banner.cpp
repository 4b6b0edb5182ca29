/*
 * Sets up the SDK, polls every half second until the banner placement is ready, then shows the
 * banner at the bottom centre; while ADShow is false, each Update hides it.
 */
#include "ads/pellar_banner.h"

#include "platform/ads/pellar_sdk.h"
#include "platform/device/debug.h"

using namespace platform;
namespace pellar = platform::ads::pellar;

PellarBanner* PellarBanner::instance_ = nullptr;

void PellarBanner::Start() {
    instance_ = this;
    ADShow = true;
    pellar::Initialize(gameId, testMode);
    StartSequence(ShowBannerWhenReady());
    pellar::Banner::SetPosition(pellar::BannerPosition::BottomCenter);
}

void PellarBanner::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

Sequence PellarBanner::ShowBannerWhenReady() {
    // Readiness is asked of the account's "banner" placement, whatever placementId names.
    while (!pellar::IsReady(pellar::kBannerPlacement)) {
        Debug::Log("Show Pellar Baner");
        co_await Seconds{0.5f};
    }
    pellar::Banner::Show(placementId);
}

void PellarBanner::Update() {
    // Setting ADShow back to true only stops the hiding: the sequence calls Show once, so a banner
    // already hidden stays hidden.
    if (!ADShow) pellar::Banner::Hide(false);
}
