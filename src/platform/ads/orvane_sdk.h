#pragma once
// Network Orvane's SDK, as the game uses it: initialise, banner views, interstitial objects (one load,
// one show each) and the one shared rewarded-video object.
#include <memory>
#include <string>

#include "platform/core/event.h"

namespace platform::ads::orvane {

void Initialize(const std::string& appId);
bool IsInitialized();

// A request with no targeting options.
struct AdRequest {};
AdRequest BuildRequest();

enum class AdSize { IABBanner };  // 468 x 60
enum class AdPosition { Bottom };

class BannerView {
  public:
    BannerView(std::string adUnitId, AdSize size, AdPosition position);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;
    // The banner loads and then shows itself in the view.
    void LoadAd(const AdRequest& request);
    void Destroy();
    bool IsShown() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

class InterstitialAd {
  public:
    explicit InterstitialAd(std::string adUnitId);
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    Event<> OnAdLoaded;
    Event<std::string> OnAdFailedToLoad;  // the network's message
    Event<> OnAdClosed;

    void LoadAd(const AdRequest& request);
    bool IsLoaded() const;
    void Show();
    void Destroy();

  private:
    struct State;
    std::shared_ptr<State> state_;
};

struct Reward {
    std::string type = "coins";
    double amount = 1;
};

class RewardBasedVideoAd {
  public:
    static RewardBasedVideoAd& Instance();

    Event<> OnAdOpening;
    Event<std::string> OnAdFailedToLoad;
    Event<> OnAdClosed;
    Event<Reward> OnAdRewarded;  // before OnAdClosed, once the viewer has earned it

    void LoadAd(const AdRequest& request, const std::string& adUnitId);
    bool IsLoaded() const;
    void Show();

  private:
    RewardBasedVideoAd() = default;
};

}  // namespace platform::ads::orvane
