#include "platform/ads/ad_networks.h"

#include <algorithm>
#include <random>

#include "platform/ads/ad_world.h"
#include "platform/core/frame_services.h"
#include "platform/core/process_reset.h"
#include "platform/core/runtime.h"
#include "platform/device/trace.h"
#include "platform/input/input.h"

namespace platform::ads {

const char* NetworkName(Network n) {
    return n == Network::Orvane ? "orvane" : "pellar";
}
const char* KindName(AdKind k) {
    switch (k) {
        case AdKind::Banner:
            return "banner";
        case AdKind::Interstitial:
            return "interstitial";
        case AdKind::Rewarded:
            return "rewarded";
    }
    return "banner";
}

namespace detail {

World& W() {
    static World world;
    return world;
}

namespace {
void EnsureRegistered() {
    World& w = W();
    if (w.registered) return;
    FrameServices::Add(&w, Tick);
    w.registered = true;
}
}  // namespace

void TraceAd(Network n, AdKind k, const char* action, const std::string& unit, const std::string& message) {
    if (!Trace::IsOpen()) return;
    nlohmann::json fields = {{"network", NetworkName(n)}, {"kind", KindName(k)}, {"action", action}};
    if (!unit.empty()) fields["unit"] = unit;
    if (!message.empty()) fields["message"] = message;
    Trace::Event("ad", std::move(fields));
}

// Tick's working lists can take the whole queue, so stepping it never allocates.
void ReserveScratch(World& w) {
    if (w.dueScratch.capacity() >= w.pending.size()) return;
    w.dueScratch.reserve(w.pending.capacity());
    w.keepScratch.reserve(w.pending.capacity());
}

void Post(float delaySeconds, std::function<void()> fn) {
    EnsureRegistered();
    World& w = W();
    double due = Time::unscaledTime() + std::max(0.0f, delaySeconds);
    w.pending.push_back({due, w.nextSeq++, std::move(fn)});
    if (!w.ticking) ReserveScratch(w);
}

bool Fill(const NetworkBehaviour& b) {
    if (b.fillRate >= 1.0f) return true;
    if (b.fillRate <= 0.0f) return false;
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(W().rng) < b.fillRate;
}

bool BeginShow(Network n, AdKind k, const std::string& unit, std::function<void(bool)> onEnd) {
    World& w = W();
    if (w.showing) {
        TraceAd(n, k, "fail", unit, "another advertisement is on screen");
        return false;
    }
    EnsureRegistered();
    w.showing =
        FullScreenAd{n, k, unit, 0.0f,
                     k == AdKind::Rewarded ? w.behaviour.rewardedSeconds : w.behaviour.interstitialSeconds};
    w.onEnd = std::move(onEnd);
    w.showingSince = Time::frameCount();
    Application::SetCovered(true);
    TraceAd(n, k, "show", unit);
    return true;
}

}  // namespace detail

using detail::W;

void Configure(const Behaviour& behaviour) {
    W().behaviour = behaviour;
}
const Behaviour& CurrentBehaviour() {
    return W().behaviour;
}

void Seed(uint64_t seed) {
    W().rng.seed(seed);
}

void Reset() {
    detail::World& w = W();
    w.pending.clear();
    if (w.showing) Application::SetCovered(false);
    w.showing.reset();
    w.onEnd = nullptr;
    w.drawnCloseButton.reset();
    w.ResetNetworks();
}

const FullScreenAd* Showing() {
    return W().showing ? &*W().showing : nullptr;
}

namespace {
void EndShowing(bool finished) {
    detail::World& w = W();
    if (!w.showing) return;
    FullScreenAd ad = *w.showing;
    auto onEnd = std::move(w.onEnd);
    w.showing.reset();
    w.onEnd = nullptr;
    Application::SetCovered(false);
    if (finished && ad.kind == AdKind::Rewarded) detail::TraceAd(ad.network, ad.kind, "reward", ad.unit);
    detail::TraceAd(ad.network, ad.kind, "close", ad.unit, finished ? "" : "closed early");
    // The game hears of it in the next service step, like every other event.
    if (onEnd) detail::Post(0.0f, [onEnd, finished] { onEnd(finished); });
}
}  // namespace

bool CloseShowing() {
    if (!W().showing) return false;
    EndShowing(false);
    return true;
}

void SetCloseButtonRect(const Rect& r) {
    W().drawnCloseButton = r;
}

Rect CloseButtonRect() {
    if (W().drawnCloseButton) return *W().drawnCloseButton;
    // Top right, inside the safe margin, a thumb-sized target.
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    float side = std::max(48.0f, std::min(w, h) * 0.12f);
    float margin = std::min(w, h) * 0.04f;
    return {w - margin - side, h - margin - side, side, side};
}

std::vector<VisibleBanner> VisibleBanners() {
    std::vector<VisibleBanner> out;
    W().VisibleBanners(out);
    return out;
}
void VisibleBanners(std::vector<VisibleBanner>& out) {
    W().VisibleBanners(out);
}

void Tick() {
    detail::World& w = W();
    // Events due now that were posted before this step: anything posted while delivering waits for
    // the next frame, so a handler that retries at once never recurses.
    const uint64_t limit = w.nextSeq;
    const double now = Time::unscaledTime() + 1e-6;
    auto isDue = [&](const detail::Pending& p) { return p.seq < limit && p.due <= now; };
    // Not again from inside a callback: what it would run waits for the next step.
    if (!w.ticking && std::any_of(w.pending.begin(), w.pending.end(), isDue)) {
        w.ticking = true;
        auto& due = w.dueScratch;
        auto& keep = w.keepScratch;
        for (auto& p : w.pending) (isDue(p) ? due : keep).push_back(std::move(p));
        std::swap(w.pending, keep);
        keep.clear();
        // By time, then in the order posted (the list is in that order).
        std::sort(due.begin(), due.end(), [](const detail::Pending& a, const detail::Pending& b) {
            return a.due < b.due || (a.due == b.due && a.seq < b.seq);
        });
        for (auto& p : due) p.fn();
        due.clear();
        w.ticking = false;
        detail::ReserveScratch(w);
    }

    if (!w.showing) return;
    // The advertisement covers the screen: touches and the back key are its own. The back key and
    // the close button end it early; otherwise it plays to its end.
    bool close = Input::backKeyDown();
    const Rect button = CloseButtonRect();
    if (Input::GetMouseButtonDown(0)) {
        Vector2 p = Input::mousePosition();
        close = close || button.Contains(p.x, p.y);
    }
    for (int i = 0; i < Input::touchCount(); ++i) {
        Touch t = Input::GetTouch(i);
        if (t.phase == TouchPhase::Began && button.Contains(t.position.x, t.position.y)) close = true;
    }
    Input::Reset();
    if (close) {
        EndShowing(false);
        return;
    }
    // It starts playing in the frame after the show.
    if (Time::frameCount() <= w.showingSince) return;
    w.showing->elapsed += Time::unscaledDeltaTime();
    if (w.showing->elapsed + 1e-4f >= w.showing->duration) EndShowing(true);
}

const ProcessReset kReset(ResetScope::Platform, "ads", &Reset);

}  // namespace platform::ads
