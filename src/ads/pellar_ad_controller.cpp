#include "ads/pellar_ad_controller.h"

#include "ads/ad_manager.h"

using namespace platform;
namespace pellar = platform::ads::pellar;

namespace KestrovGames {

PellarAdController* PellarAdController::instance_ = nullptr;

void PellarAdController::Awake() {
    // The first adapter stays the one the policy talks to.
    if (!instance_) instance_ = this;
}

void PellarAdController::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

void PellarAdController::Start() {
    pellar::Initialize(pellarAdID, enableTestMode);
}

void PellarAdController::ShowBanner(float delay) {
    StartSequence(CRShowBanner(delay));
}

void PellarAdController::HideBanner(bool destroyBanner) {
    pellar::Banner::Hide(destroyBanner);
}

bool PellarAdController::IsInterstitialReady() const {
    return pellar::IsReady(videoAdPlacementID);
}

void PellarAdController::ShowInterstitial(float delay) {
    StartSequence(CRShowInterstitial(delay));
}

bool PellarAdController::IsRewardedVideoReady() const {
    return pellar::IsReady(rewardedVideoAdPlacementID);
}

void PellarAdController::ShowRewardedVideo(float delay) {
    StartSequence(CRShowRewardedVideo(delay));
}

void PellarAdController::OnPellarRewardedAdShowResult(pellar::ShowResult result) {
    // Only a video watched to the end is reported; the policy acts on it in its next frame.
    if (result != pellar::ShowResult::Finished) return;
    if (AdManager* policy = AdManager::Instance()) policy->OnRewardedVideoClosed(true);
}

Sequence PellarAdController::CRShowBanner(float delay) {
    co_await Seconds{delay};
    float reloadTimer = 0;
    while (!pellar::Banner::isLoaded()) {
        co_await NextFrame{};
        reloadTimer += Time::deltaTime();
        if (reloadTimer >= 5.0f) {
            reloadTimer = 0;
            pellar::Banner::Load(bannerAdPlacementID);
        }
    }
    pellar::Banner::Show(bannerAdPlacementID);
}

Sequence PellarAdController::CRShowInterstitial(float delay) {
    co_await Seconds{delay};
    if (pellar::IsReady(videoAdPlacementID)) pellar::Show(videoAdPlacementID);
}

Sequence PellarAdController::CRShowRewardedVideo(float delay) {
    co_await Seconds{delay};
    // The policy tested readiness when it chose this network.
    pellar::ShowOptions options;
    // The adapter may be gone by the time the result comes: the callback finds the live one.
    options.resultCallback = [](pellar::ShowResult r) {
        if (PellarAdController* adapter = PellarAdController::Instance())
            adapter->OnPellarRewardedAdShowResult(r);
    };
    pellar::Show(rewardedVideoAdPlacementID, options);
}

}  // namespace KestrovGames
