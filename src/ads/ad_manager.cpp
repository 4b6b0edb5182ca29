/*
 * Decides when ads appear and what a finished rewarded video gives. Start seeds a counter for each
 * interstitial rule, game-state changes count them down, and a rule that runs out tries its
 * networks in listed order. A rewarded video takes two calls that share readyAdType: the readiness
 * check picks the network, the show call uses it. The result arrives through
 * OnRewardedVideoClosed, which only stores flags; the next Update turns them into a continued
 * game, coins or a game over.
 */
#include "ads/ad_manager.h"

#include "ads/orvane_controller.h"
#include "ads/pellar_ad_controller.h"
#include "game_flow/game_manager.h"
#include "platform/core/random.h"
#include "ui/ui_manager.h"

using namespace platform;

namespace KestrovGames {

AdManager* AdManager::instance_ = nullptr;

void AdManager::Awake() {
    KeepFirstForTheRun(instance_, this);
}

void AdManager::OnDestroy() {
    ReleaseIfKept(instance_, this);
}

void AdManager::OnEnable() {
    stateChanged_ =
        GameManager::GameStateChanged.Subscribe([this](GameState s) { GameManager_GameStateChanged(s); });
}

// State changes that happen while this is disabled are not counted; the counters keep their values
// and go on from there.
void AdManager::OnDisable() {
    stateChanged_.Reset();
}

void AdManager::Start() {
    // Counter i belongs to rule i, so the rules must keep their order once this has run.
    for (const ShowAdConfig& rule : listShowInterstitialAdConfig)
        listShowAdCount.push_back(rule.GameStateCountForShowingAd);

    if (bannerAdType == BannerAdType::PELLAR) {
        if (auto* pellar = PellarAdController::Instance()) pellar->ShowBanner(showingBannerAdDelay);
    } else if (bannerAdType == BannerAdType::ORVANE) {
        if (auto* orvane = OrvaneController::Instance()) orvane->LoadAndShowBanner(showingBannerAdDelay);
    }

    // Pellar prepares its placements itself; only Orvane entries are requested, once per listing.
    if (auto* orvane = OrvaneController::Instance()) {
        for (const ShowAdConfig& rule : listShowInterstitialAdConfig)
            for (InterstitialAdType type : rule.ListInterstitialAdType)
                if (type == InterstitialAdType::ORVANE) orvane->RequestInterstitial();
        for (RewardedAdType type : listRewardedAdType)
            if (type == RewardedAdType::ORVANE) orvane->RequestRewardedVideo();
    }
}

void AdManager::GameManager_GameStateChanged(GameState obj) {
    for (std::size_t i = 0; i < listShowAdCount.size() && i < listShowInterstitialAdConfig.size(); ++i) {
        const ShowAdConfig& rule = listShowInterstitialAdConfig[i];
        if (rule.GameStateForShowingAd != obj) continue;
        // With a count of 3 the counter goes 2, 1, 0 and the third matching change gets through; a
        // count of 1 or less gets through every time.
        if (--listShowAdCount[i] > 0) continue;
        // Reset before any network is tried: a missed chance is not carried over.
        listShowAdCount[i] = rule.GameStateCountForShowingAd;
        for (InterstitialAdType type : rule.ListInterstitialAdType) {
            if (type == InterstitialAdType::PELLAR) {
                auto* pellar = PellarAdController::Instance();
                if (pellar && pellar->IsInterstitialReady()) {
                    pellar->ShowInterstitial(rule.ShowingAdDelay);
                    // Ends the search for this rule only: another rule for the same state can
                    // still show its own ad on this change.
                    break;
                }
            } else {
                // Orvane's adapter never reports an interstitial ready; its own component serves it.
                auto* orvane = OrvaneController::Instance();
                if (orvane && orvane->IsInterstitialReady()) {
                    orvane->ShowInterstitial(rule.ShowingAdDelay);
                    break;
                }
            }
        }
    }
}

// Has a side effect: the first ready network is kept in readyAdType. When none is ready the
// earlier choice stays, so call ShowRewardedVideoAd only after a true result.
bool AdManager::IsRewardedVideoAdReady() {
    for (RewardedAdType type : listRewardedAdType) {
        if (type == RewardedAdType::PELLAR) {
            auto* pellar = PellarAdController::Instance();
            if (pellar && pellar->IsRewardedVideoReady()) {
                readyAdType = RewardedAdType::PELLAR;
                return true;
            }
        } else {
            auto* orvane = OrvaneController::Instance();
            if (orvane && orvane->IsRewardedVideoReady()) {
                readyAdType = RewardedAdType::ORVANE;
                return true;
            }
        }
    }
    return false;
}

void AdManager::ShowRewardedVideoAd() {
    if (readyAdType == RewardedAdType::ORVANE) {
        if (auto* orvane = OrvaneController::Instance())
            orvane->ShowRewardedVideo(showingRewardedVideoAdDelay);
    } else {
        if (auto* pellar = PellarAdController::Instance())
            pellar->ShowRewardedVideo(showingRewardedVideoAdDelay);
    }
}

void AdManager::OnRewardedVideoClosed(bool isFinishedVideo) {
    isCalledback = true;
    isRewarded = isFinishedVideo;
}

void AdManager::Update() {
    if (!isCalledback) return;
    isCalledback = false;
    // The result may come in on a screen without the game controller or the interface: then there is
    // no attempt to continue and no panel to count coins on.
    GameManager* gm = GameManager::Instance();
    // False without a game manager, which is why the gm calls below need no null check of their
    // own.
    const bool reviving = gm && gm->GetGameState() == GameState::Revive;
    if (isRewarded) {
        if (reviving) {
            gm->SetContinueGame();
        } else {
            // Integer division rounds down to a multiple of 5: with the default bounds 40 and 80,
            // a draw of 63 gives 12 * 5 = 60, and the top draw, 79, gives 75.
            int coins = Random::Range(minRewardedCoins, maxRewardedCoins) / 5 * 5;
            if (UIManager* ui = UIManager::Instance())
                ui->StartSequence(ui->RewardingCoins(rewardDelay, coins));
        }
    } else if (reviving) {
        gm->GameOver();
    }
}

}  // namespace KestrovGames
