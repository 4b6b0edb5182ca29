#include "ads/coin_earn_ads.h"

#include "ads/orvane_managervideo.h"
#include "platform/device/debug.h"
#include "platform/prefs/prefs.h"
#include "services/coin_manager.h"

using namespace platform;

CoinEarnAds* CoinEarnAds::instance_ = nullptr;

void CoinEarnAds::Start() {
    instance_ = this;
}

void CoinEarnAds::OnDestroy() {
    // The screen is gone: a later reward must not reach this component.
    if (instance_ == this) instance_ = nullptr;
}

void CoinEarnAds::AdsCoin() {
    if (OrvaneManagervideo* video = OrvaneManagervideo::Instance()) video->ShowRewardAdd2();
    Debug::Log("3 Oskel Video Ads 1");
    // Set even when no video was loaded: a later coin-earning reward clears it.
    adscod = true;
}

void CoinEarnAds::PayCoins() {
    auto* wallet = KestrovGames::CoinManager::Instance();
    if (!wallet) return;
    wallet->AdsCoins();
    Prefs::StartSave();
    Debug::Log("coin Add");
}

Sequence CoinEarnAds::EndShow() {
    co_await Seconds{3.0f};
    if (CoinEarnAds* self = CoinEarnAds::Instance()) {
        if (self->AdsCoindobject) self->AdsCoindobject->SetActive(false);
        self->adscod = false;
    }
}
