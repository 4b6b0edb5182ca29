/*
 * Keeps the pointer through which the ad policy reaches this adapter, and answers each show call
 * by starting a sequence on the component, so the caller gets no result back.
 */
#include "ads/orvane_controller.h"

using namespace platform;

namespace KestrovGames {

OrvaneController* OrvaneController::instance_ = nullptr;

// The first component to wake keeps the slot; OnDestroy frees it only for that one, so a
// duplicate's end leaves it in place.
void OrvaneController::Awake() {
    if (!instance_) instance_ = this;
}

void OrvaneController::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

void OrvaneController::LoadAndShowBanner(float delay) {
    StartSequence(CRLoadAndShowBanner(delay));
}
void OrvaneController::ShowInterstitial(float delay) {
    StartSequence(CRShowInterstitial(delay));
}
void OrvaneController::ShowRewardedVideo(float delay) {
    StartSequence(CRShowRewardedVideoAd(delay));
}

// The sequences only wait: nothing is shown and nothing is reported.
Sequence OrvaneController::CRLoadAndShowBanner(float delay) {
    co_await Seconds{delay};
}
Sequence OrvaneController::CRShowInterstitial(float delay) {
    co_await Seconds{delay};
}
Sequence OrvaneController::CRShowRewardedVideoAd(float delay) {
    co_await RealSeconds{delay};
}

}  // namespace KestrovGames
