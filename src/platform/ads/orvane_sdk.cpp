/*
 * Simulates banner, interstitial and rewarded-video requests for one network on top of the shared
 * World. A load posts a callback for loadSeconds later; that callback asks LoadOutcome for the
 * result, updates the state and traces it. Full-screen shows go through BeginShow, which admits
 * one advertisement at a time, and their end returns to the game as OnAdClosed. Banner and
 * interstitial callbacks hold weak references to per-object state, so they do nothing once the
 * object is gone, while the rewarded video keeps its state in World. Initialize must have run by
 * the time a load falls due, or that load fails.
 */
#include "platform/ads/orvane_sdk.h"

#include "platform/ads/ad_world.h"
#include "platform/device/reachability.h"

namespace platform::ads::orvane {

using detail::LoadState;
using detail::W;

namespace {
constexpr const char* kNoFill = "No fill";
constexpr const char* kNetworkError = "Network Error";
constexpr const char* kNotInitialized = "The SDK is not initialized";

// The outcome of one load: nullptr when it filled, else the network's message.
const char* LoadOutcome() {
    // Inside platform::ads the bare name Network is the enum, so the reachability check needs the
    // qualified name. It comes first, so an offline load takes no fill-rate draw.
    if (!platform::Network::reachable()) return kNetworkError;
    return detail::Fill(W().behaviour.orvane) ? nullptr : kNoFill;
}
}  // namespace

void Initialize(const std::string& /*appId*/) {
    W().orvaneInitialized = true;
}
bool IsInitialized() {
    return W().orvaneInitialized;
}

AdRequest BuildRequest() {
    return {};
}

// ------------------------------------------------------------------ banner view

struct BannerView::State : detail::OrvaneBannerState {};

BannerView::BannerView(std::string adUnitId, AdSize, AdPosition) : state_(std::make_shared<State>()) {
    state_->unit = std::move(adUnitId);
    // World gets a weak reference: listing the banner for drawing does not keep its state alive.
    W().orvaneBanners.push_back(state_);
}

BannerView::~BannerView() {
    Destroy();
}

void BannerView::LoadAd(const AdRequest&) {
    if (state_->destroyed || state_->loading) return;
    detail::TraceAd(Network::Orvane, AdKind::Banner, "request", state_->unit);
    state_->loading = true;
    std::weak_ptr<State> weak = state_;
    detail::Post(W().behaviour.orvane.loadSeconds, [weak] {
        auto s = weak.lock();
        if (!s || s->destroyed) return;
        // Cleared whatever the outcome, so a view whose load failed accepts another LoadAd.
        s->loading = false;
        const char* failure = W().orvaneInitialized ? LoadOutcome() : kNotInitialized;
        if (failure) {
            detail::TraceAd(Network::Orvane, AdKind::Banner, "fail", s->unit, failure);
            return;
        }
        detail::TraceAd(Network::Orvane, AdKind::Banner, "load", s->unit);
        // A reload of a banner already on screen traces no second show, and a failed reload leaves
        // the banner up.
        if (!s->shown) detail::TraceAd(Network::Orvane, AdKind::Banner, "show", s->unit);
        s->shown = true;
    });
}

void BannerView::Destroy() {
    // The destructor comes here too, so after an explicit Destroy the second call must not trace
    // another close.
    if (state_->destroyed) return;
    state_->destroyed = true;
    if (state_->shown) detail::TraceAd(Network::Orvane, AdKind::Banner, "close", state_->unit);
    state_->shown = false;
}

bool BannerView::IsShown() const {
    return state_->shown && !state_->destroyed;
}

// ------------------------------------------------------------------ interstitial

struct InterstitialAd::State {
    InterstitialAd* owner;
    std::string unit;
    LoadState load = LoadState::Idle;
    bool used = false;  // one object serves one load and one show
};

InterstitialAd::InterstitialAd(std::string adUnitId) : state_(std::make_shared<State>()) {
    state_->owner = this;
    state_->unit = std::move(adUnitId);
}

InterstitialAd::~InterstitialAd() {
    state_->owner = nullptr;
}

void InterstitialAd::LoadAd(const AdRequest&) {
    detail::TraceAd(Network::Orvane, AdKind::Interstitial, "request", state_->unit);
    // The request is traced even when it is ignored here. A failed load puts the object back to
    // Idle and may be repeated; after a show or Destroy, used blocks it for good.
    if (state_->load != LoadState::Idle || state_->used) return;
    state_->load = LoadState::Loading;
    std::weak_ptr<State> weak = state_;
    detail::Post(W().behaviour.orvane.loadSeconds, [weak] {
        auto s = weak.lock();
        // Destroy sets Idle, so a load under way at that moment ends here without an event.
        if (!s || !s->owner || s->load != LoadState::Loading) return;
        const char* failure = W().orvaneInitialized ? LoadOutcome() : kNotInitialized;
        if (failure) {
            s->load = LoadState::Idle;
            detail::TraceAd(Network::Orvane, AdKind::Interstitial, "fail", s->unit, failure);
            s->owner->OnAdFailedToLoad.Raise(failure);
            return;
        }
        s->load = LoadState::Loaded;
        detail::TraceAd(Network::Orvane, AdKind::Interstitial, "load", s->unit);
        s->owner->OnAdLoaded.Raise();
    });
}

bool InterstitialAd::IsLoaded() const {
    return state_->load == LoadState::Loaded && !state_->used;
}

void InterstitialAd::Show() {
    if (!IsLoaded()) {
        detail::TraceAd(Network::Orvane, AdKind::Interstitial, "fail", state_->unit, "not loaded");
        return;
    }
    std::weak_ptr<State> weak = state_;
    bool shown = detail::BeginShow(Network::Orvane, AdKind::Interstitial, state_->unit, [weak](bool) {
        auto s = weak.lock();
        if (s && s->owner) s->owner->OnAdClosed.Raise();
    });
    // When another advertisement has the screen, this one stays loaded and can be shown later.
    if (shown) state_->used = true;
}

void InterstitialAd::Destroy() {
    // From now on IsLoaded is false and LoadAd does nothing. A show already on screen is not
    // ended, and OnAdClosed still follows while the object exists.
    state_->used = true;
    state_->load = LoadState::Idle;
}

// ------------------------------------------------------------------ rewarded video

RewardBasedVideoAd& RewardBasedVideoAd::Instance() {
    // A function-local static lives until the program exits, so the posted callbacks can hold a
    // plain this.
    static RewardBasedVideoAd instance;
    return instance;
}

void RewardBasedVideoAd::LoadAd(const AdRequest&, const std::string& adUnitId) {
    detail::World& w = W();
    detail::TraceAd(Network::Orvane, AdKind::Rewarded, "request", adUnitId);
    // One shared object: a request while a video is loading or loaded is answered by that video.
    if (w.rewarded != LoadState::Idle) return;
    w.rewarded = LoadState::Loading;
    w.rewardedUnit = adUnitId;
    // ResetNetworks raises this number as well, so a callback from before a reset cannot pass for
    // a later load. If this load gets 5, a reset makes the counter 6 and the callback holding 5
    // returns.
    const uint64_t id = ++w.rewardedLoadId;
    detail::Post(w.behaviour.orvane.loadSeconds, [this, id] {
        detail::World& w = W();
        if (w.rewardedLoadId != id || w.rewarded != LoadState::Loading) return;
        const char* failure = w.orvaneInitialized ? LoadOutcome() : kNotInitialized;
        if (failure) {
            w.rewarded = LoadState::Idle;
            detail::TraceAd(Network::Orvane, AdKind::Rewarded, "fail", w.rewardedUnit, failure);
            OnAdFailedToLoad.Raise(failure);
            return;
        }
        // Success raises no event; the game finds out through IsLoaded.
        w.rewarded = LoadState::Loaded;
        detail::TraceAd(Network::Orvane, AdKind::Rewarded, "load", w.rewardedUnit);
    });
}

bool RewardBasedVideoAd::IsLoaded() const {
    return W().rewarded == LoadState::Loaded;
}

void RewardBasedVideoAd::Show() {
    detail::World& w = W();
    if (w.rewarded != LoadState::Loaded) {
        detail::TraceAd(Network::Orvane, AdKind::Rewarded, "fail", w.rewardedUnit, "not loaded");
        return;
    }
    bool shown = detail::BeginShow(Network::Orvane, AdKind::Rewarded, w.rewardedUnit, [this](bool finished) {
        if (finished) OnAdRewarded.Raise(Reward{});
        OnAdClosed.Raise();
    });
    if (!shown) return;
    // Idle from the start of the show, so the next video can be requested while this one plays.
    w.rewarded = LoadState::Idle;
    detail::Post(0.0f, [this] { OnAdOpening.Raise(); });
}

}  // namespace platform::ads::orvane
