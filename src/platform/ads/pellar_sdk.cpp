/*
 * Simulates a network that prepares its placements by itself, and defines the World members that
 * reset both networks and list the visible banners. Initialize starts one cycle per placement:
 * Prepare requests, a posted callback stores Loaded or schedules another try, and the end of a
 * show prepares again. The Banner functions keep a separate load state without automatic retries,
 * so IsReady for the banner placement and Banner::isLoaded can differ. Load, retry and show-end
 * callbacks remember the generation they started in and do nothing once a reset has moved it on.
 */
#include "platform/ads/pellar_sdk.h"

#include "platform/ads/ad_world.h"
#include "platform/device/reachability.h"

namespace platform::ads::pellar {

using detail::LoadState;
using detail::W;

namespace {
// Names other than the two tested count as interstitials, kVideoPlacement among them.
AdKind KindOf(const std::string& placement) {
    if (placement == kBannerPlacement) return AdKind::Banner;
    if (placement == kRewardedPlacement) return AdKind::Rewarded;
    return AdKind::Interstitial;
}

// The SDK readies a placement by itself and tries again after a failure. While the device is offline
// it makes no request and only looks again later.
void Prepare(const std::string& placement) {
    detail::World& w = W();
    if (!w.pellarInitialized) return;
    const NetworkBehaviour& b = w.behaviour.pellar;
    const uint64_t generation = w.generation;
    // The callbacks carry the map's own copy of the name, which lives as long as this generation: a
    // pointer and a number, small enough for std::function to hold without allocating.
    auto slot = w.placements.try_emplace(placement).first;
    // std::map does not move its nodes, so adding other placements leaves this pointer valid.
    const std::string* name = &slot->first;
    if (!platform::Network::reachable()) {
        slot->second = LoadState::Idle;
        detail::Post(b.retrySeconds, [name, generation] {
            // The generation is compared before name is read: a reset clears the map, and the key
            // it points to goes with it.
            if (W().generation == generation) Prepare(*name);
        });
        return;
    }
    slot->second = LoadState::Loading;
    detail::TraceAd(Network::Pellar, KindOf(*name), "request", *name);
    detail::Post(b.loadSeconds, [name, generation] {
        detail::World& w = W();
        if (w.generation != generation) return;
        LoadState& state = w.placements[*name];
        // Reachability is asked again because the connection may have dropped during the load;
        // when it has, no fill-rate draw is taken.
        if (platform::Network::reachable() && detail::Fill(w.behaviour.pellar)) {
            state = LoadState::Loaded;
            detail::TraceAd(Network::Pellar, KindOf(*name), "load", *name);
            return;
        }
        state = LoadState::Idle;
        detail::TraceAd(Network::Pellar, KindOf(*name), "fail", *name,
                        platform::Network::reachable() ? "no fill" : "network unreachable");
        // With the default settings a request at 0 s that fails at 1.5 s is repeated at 6.5 s. The
        // cycle rests once the placement is Loaded.
        detail::Post(w.behaviour.pellar.retrySeconds, [name, generation] {
            if (W().generation == generation) Prepare(*name);
        });
    });
}

void ShowBannerNow() {
    detail::World& w = W();
    w.pellarBannerShowWhenLoaded = false;
    if (w.pellarBannerShown) return;
    w.pellarBannerShown = true;
    detail::TraceAd(Network::Pellar, AdKind::Banner, "show", w.pellarBannerPlacement);
}
}  // namespace

void Initialize(const std::string& /*gameId*/, bool /*testMode*/) {
    detail::World& w = W();
    if (w.pellarInitialized) return;
    // Set before the loop, because Prepare returns at once while this is false.
    w.pellarInitialized = true;
    for (const char* p : {kBannerPlacement, kVideoPlacement, kRewardedPlacement}) Prepare(p);
}

bool IsInitialized() {
    return W().pellarInitialized;
}

bool IsReady(const std::string& placementId) {
    const detail::World& w = W();
    // Looked up with find, so asking about an unknown placement adds no entry to the map.
    auto it = w.placements.find(placementId);
    return w.pellarInitialized && it != w.placements.end() && it->second == LoadState::Loaded;
}

void Show(const std::string& placementId, const ShowOptions& options) {
    // Copied because the result is delivered in a later step, when the caller's options may no
    // longer exist.
    auto callback = options.resultCallback;
    auto fail = [&](const char* why) {
        detail::TraceAd(Network::Pellar, KindOf(placementId), "fail", placementId, why);
        // Posted even for an immediate refusal, so the callback never runs inside the caller's
        // Show.
        if (callback) detail::Post(0.0f, [callback] { callback(ShowResult::Failed); });
    };
    if (KindOf(placementId) == AdKind::Banner) return fail("a banner placement is not shown full-screen");
    if (!IsReady(placementId)) return fail("not ready");
    const uint64_t generation = W().generation;
    bool shown = detail::BeginShow(Network::Pellar, KindOf(placementId), placementId,
                                   [callback, placementId, generation](bool finished) {
                                       // A reset during the show drops both the result and the
                                       // next preparation.
                                       if (W().generation != generation) return;
                                       if (callback)
                                           callback(finished ? ShowResult::Finished : ShowResult::Skipped);
                                       Prepare(placementId);
                                   });
    // BeginShow has already traced the refusal, so only the result is posted. The placement stays
    // Loaded for another attempt.
    if (!shown) {
        if (callback) detail::Post(0.0f, [callback] { callback(ShowResult::Failed); });
        return;
    }
    // The advertisement is used up: IsReady is false until the preparation that follows this show
    // succeeds.
    W().placements[placementId] = LoadState::Idle;
}

namespace Banner {

void Load(const std::string& placementId) {
    detail::World& w = W();
    if (w.pellarBanner == LoadState::Loading) return;
    // A banner that was already loaded counts as not loaded during the new request, but if it is
    // on screen it stays there.
    w.pellarBanner = LoadState::Loading;
    w.pellarBannerPlacement = placementId;
    detail::TraceAd(Network::Pellar, AdKind::Banner, "request", placementId);
    const uint64_t generation = w.generation;
    detail::Post(w.behaviour.pellar.loadSeconds, [placementId, generation] {
        detail::World& w = W();
        if (w.generation != generation || w.pellarBanner != LoadState::Loading) return;
        if (w.pellarInitialized && platform::Network::reachable() && detail::Fill(w.behaviour.pellar)) {
            w.pellarBanner = LoadState::Loaded;
            detail::TraceAd(Network::Pellar, AdKind::Banner, "load", placementId);
            if (w.pellarBannerShowWhenLoaded) ShowBannerNow();
            return;
        }
        // Nothing tries again from here. A pending wish to show survives the failure, so a later
        // Load that succeeds puts the banner up unless Hide comes first.
        w.pellarBanner = LoadState::Idle;
        detail::TraceAd(Network::Pellar, AdKind::Banner, "fail", placementId,
                        !w.pellarInitialized
                            ? "not initialized"
                            : (platform::Network::reachable() ? "no fill" : "network unreachable"));
    });
}

bool isLoaded() {
    return W().pellarBanner == LoadState::Loaded;
}

void Show(const std::string& placementId) {
    detail::World& w = W();
    w.pellarBannerPlacement = placementId;
    if (w.pellarBanner == LoadState::Loaded) return ShowBannerNow();
    // Like the real SDK, showing a banner that is not loaded yet loads it and shows it once it is.
    w.pellarBannerShowWhenLoaded = true;
    // While a load is under way the flag alone is enough; its callback reads it. Only an idle
    // banner needs a new request.
    if (w.pellarBanner == LoadState::Idle) Load(placementId);
}

void Hide(bool destroy) {
    detail::World& w = W();
    // Cancels a show still waiting for its load, which would otherwise bring the banner up after
    // it was hidden.
    w.pellarBannerShowWhenLoaded = false;
    if (w.pellarBannerShown)
        detail::TraceAd(Network::Pellar, AdKind::Banner, destroy ? "close" : "hide", w.pellarBannerPlacement);
    w.pellarBannerShown = false;
    // A merely hidden banner stays Loaded and the next Show is immediate; a destroyed one has to
    // load again.
    if (destroy) w.pellarBanner = LoadState::Idle;
}

void SetPosition(BannerPosition position) {
    W().pellarBannerPosition = position;
}

}  // namespace Banner

}  // namespace platform::ads::pellar

namespace platform::ads::detail {

void World::ResetNetworks() {
    orvaneInitialized = false;
    rewarded = LoadState::Idle;
    rewardedUnit.clear();
    // Raised, not set back to zero: a restarted count would repeat numbers that callbacks still
    // pending may hold. The same goes for generation below.
    ++rewardedLoadId;
    orvaneBanners.clear();
    pellarInitialized = false;
    placements.clear();
    pellarBanner = LoadState::Idle;
    pellarBannerShown = pellarBannerShowWhenLoaded = false;
    pellarBannerPlacement.clear();
    pellarBannerPosition = pellar::BannerPosition::BottomCenter;
    ++generation;
}

void World::VisibleBanners(std::vector<VisibleBanner>& out) const {
    // Asked every frame: the entries are overwritten in place, so their strings keep their storage.
    std::size_t n = 0;
    auto put = [&](Network network, const std::string& unit, int width, int height) {
        // Grows only when this frame has more banners than the entries left from the last call.
        if (n == out.size()) out.emplace_back();
        VisibleBanner& b = out[n++];
        b.network = network;
        b.unit = unit;
        b.width = width;
        b.height = height;
    };
    for (const auto& weak : orvaneBanners)
        if (auto s = weak.lock(); s && s->shown && !s->destroyed) put(Network::Orvane, s->unit, 468, 60);
    if (pellarBannerShown) put(Network::Pellar, pellarBannerPlacement, 320, 50);
    // Cuts off leftovers: with two entries from the last frame and one banner now, n is 1 and the
    // second entry goes.
    out.resize(n);
}

}  // namespace platform::ads::detail
