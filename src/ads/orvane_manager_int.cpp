#include "ads/orvane_manager_int.h"

#include "platform/device/debug.h"
#include "platform/device/reachability.h"

using namespace platform;
namespace orvane = platform::ads::orvane;

OrvaneManagerInt* OrvaneManagerInt::_instance = nullptr;

void OrvaneManagerInt::Awake() {
    DontDestroyOnLoad(&gameObject());
    if (!_instance)
        _instance = this;
    else
        Destroy(&gameObject());
}

void OrvaneManagerInt::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

void OrvaneManagerInt::Start() {
    // A later copy is on its way out at the end of this frame: it must not ask for an ad of its own.
    if (_instance != this) return;
    orvane::Initialize(appId);
    // It persists: offline now means no interstitial for the rest of the run.
    if (Network::reachable()) RequestInterstitial();
}

void OrvaneManagerInt::RequestInterstitial() {
    // A fresh object per load. The old one may be raising the event that asked for this one, so it
    // lives on until the next request.
    previous_ = std::move(interstitial);
    interstitial = std::make_unique<orvane::InterstitialAd>(fullId);
    interstitial->OnAdLoaded.Subscribe(this, [this] { HandleOnAdLoaded(); });
    interstitial->OnAdFailedToLoad.Subscribe(this, [this](std::string m) { HandleOnAdFailedToLoad(m); });
    interstitial->OnAdClosed.Subscribe(this, [this] { HandleOnAdClosed(); });
    interstitial->LoadAd(orvane::BuildRequest());
}

void OrvaneManagerInt::ShowAd() {
    if (Network::reachable() && interstitial && interstitial->IsLoaded()) {
        Debug::Log("AdShow");
        interstitial->Show();
    }
}

void OrvaneManagerInt::HandleOnAdLoaded() {
    Debug::Log("Zupo+ HandleAdLoaded event received");
}

void OrvaneManagerInt::HandleOnAdFailedToLoad(const std::string& message) {
    Debug::Log("Zupo+  " + message);
    // The SDK reports in a later frame, so asking again at once never recurses.
    if (Network::reachable()) RequestInterstitial();
}

void OrvaneManagerInt::HandleOnAdClosed() {
    Debug::Log("HandleAdClosed event received");
    if (Network::reachable()) RequestInterstitial();
}
