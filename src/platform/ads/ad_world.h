#pragma once
// Inside the ad network stand-ins: the state both SDKs share. Not for the game.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/ads/ad_networks.h"
#include "platform/ads/pellar_sdk.h"

namespace platform::ads::detail {

enum class LoadState { Idle, Loading, Loaded };

struct Pending {
    double due;  // unscaled time
    uint64_t seq;
    std::function<void()> fn;
};

struct OrvaneBannerState {
    std::string unit;
    bool loading = false, shown = false, destroyed = false;
};

struct World {
    Behaviour behaviour;
    std::mt19937_64 rng{0x0a5e7f00dULL};
    std::vector<Pending> pending;
    std::vector<Pending> dueScratch, keepScratch;  // Tick's working lists, kept for their storage
    bool ticking = false;
    uint64_t nextSeq = 0;
    bool registered = false;

    std::optional<FullScreenAd> showing;
    std::function<void(bool finished)> onEnd;
    int64_t showingSince = 0;
    std::optional<Rect> drawnCloseButton;

    // Network Orvane.
    bool orvaneInitialized = false;
    LoadState rewarded = LoadState::Idle;
    std::string rewardedUnit;
    uint64_t rewardedLoadId = 0;  // a load still under way when the SDK was reset is dropped
    std::vector<std::weak_ptr<OrvaneBannerState>> orvaneBanners;

    // Network Pellar.
    bool pellarInitialized = false;
    std::map<std::string, LoadState> placements;
    LoadState pellarBanner = LoadState::Idle;
    bool pellarBannerShown = false;
    bool pellarBannerShowWhenLoaded = false;
    std::string pellarBannerPlacement;
    pellar::BannerPosition pellarBannerPosition = pellar::BannerPosition::BottomCenter;
    uint64_t generation = 0;  // bumped by Reset: callbacks of an older generation do nothing

    void ResetNetworks();
    void VisibleBanners(std::vector<VisibleBanner>& out) const;
};

World& W();
void TraceAd(Network n, AdKind k, const char* action, const std::string& unit = "",
             const std::string& message = "");
// Runs `fn` in the service step at least `delaySeconds` of real time from now, never earlier than the
// next step.
void Post(float delaySeconds, std::function<void()> fn);
// One fill-rate draw.
bool Fill(const NetworkBehaviour& b);
// Puts a placeholder advertisement on the screen; false (traced) when one is already showing.
// `onEnd(finished)` runs in the service step after it ends.
bool BeginShow(Network n, AdKind k, const std::string& unit, std::function<void(bool finished)> onEnd);

}  // namespace platform::ads::detail
