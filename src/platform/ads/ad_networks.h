#pragma once
// Stand-ins for the SDKs of the two ad networks, network Orvane and network Pellar. The real SDKs are
// not on this machine; these behave like them from the game's side: loads take a while and can fail
// (latency and fill rate are settings), a show covers the screen with a placeholder advertisement that
// is watched to the end or closed early, and every event reaches the game on the frame thread, in the
// frame loop's service step, never inside the call that caused it.
//
// Every request, load, failure, show, close and reward is traced as `ad` (`network`, `kind`, `action`).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::ads {

enum class Network { Orvane, Pellar };
enum class AdKind { Banner, Interstitial, Rewarded };
const char* NetworkName(Network n);  // "orvane", "pellar"
const char* KindName(AdKind k);      // "banner", "interstitial", "rewarded"

struct NetworkBehaviour {
    float loadSeconds = 1.5f;  // from a load request to its outcome, in real seconds
    float fillRate = 1.0f;     // chance in 0..1 that a load succeeds
    // Network Pellar prepares its placements itself: after a failed preparation it tries again this
    // much later. (Network Orvane leaves retries to the game.)
    float retrySeconds = 5.0f;
};

struct Behaviour {
    NetworkBehaviour orvane, pellar;
    float interstitialSeconds = 5.0f;  // how long a placeholder interstitial plays
    float rewardedSeconds = 15.0f;     // how long a placeholder rewarded video plays
};

// Replaces the behaviour; loads already under way keep the values they started with.
void Configure(const Behaviour& behaviour);
const Behaviour& CurrentBehaviour();
// Forgets every network's state and pending event (between runs and tests); the behaviour stays.
void Reset();
// The fill-rate draws come from the networks' own source, so ads never shift the game's random draws.
void Seed(uint64_t seed);

// The advertisement covering the screen, if any. While one shows, the app is covered: game time
// stands still, as a phone pauses the game behind an advertisement.
struct FullScreenAd {
    Network network;
    AdKind kind;
    std::string unit;  // ad unit or placement id
    float elapsed = 0;
    float duration = 0;
    float remaining() const { return duration > elapsed ? duration - elapsed : 0.0f; }
};
const FullScreenAd* Showing();
// The placeholder's close button (the element "adCloseBtn"): ends the advertisement now; a rewarded
// video closed before its end earns nothing. False when no advertisement is showing.
bool CloseShowing();
// Its place on the screen, in pixels from the bottom left: {x, y, width, height}.
struct Rect {
    float x, y, w, h;
    bool Contains(float px, float py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};
Rect CloseButtonRect();
// Where the drawn close button is, when something draws it (until then a thumb-sized square at the top
// right, inside the safe margin).
void SetCloseButtonRect(const Rect& r);

// Banners on screen now, bottom centre, for drawing; sizes in device-independent pixels.
struct VisibleBanner {
    Network network;
    std::string unit;
    int width, height;
};
std::vector<VisibleBanner> VisibleBanners();
// The same into `out` (cleared first), so a caller each frame can reuse its storage.
void VisibleBanners(std::vector<VisibleBanner>& out);

// The networks' frame step (registered with the frame loop on first use; tests may call it).
void Tick();

}  // namespace platform::ads
