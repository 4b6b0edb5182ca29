#include "ads/orvane_managervideo.h"

#include "ads/coin_earn_ads.h"
#include "game_flow/game_manager.h"
#include "platform/core/random.h"
#include "platform/device/reachability.h"
#include "ui/ui_manager.h"

using namespace platform;
namespace orvane = platform::ads::orvane;

OrvaneManagervideo* OrvaneManagervideo::instance_ = nullptr;
OrvaneManagervideo2* OrvaneManagervideo2::instance_ = nullptr;

// ------------------------------------------------------------------ what both components share

void OrvaneRewardedVideo::Start() {
    orvane::Initialize(appId);
    rewardBasedVideo = &orvane::RewardBasedVideoAd::Instance();
    videoEvents_.push_back(
        rewardBasedVideo->OnAdOpening.Subscribe([this] { HandleRewardBasedVideoOpened(); }));
    videoEvents_.push_back(rewardBasedVideo->OnAdFailedToLoad.Subscribe(
        [this](std::string m) { HandleRewardBasedVideoFailedToLoad(m); }));
    videoEvents_.push_back(rewardBasedVideo->OnAdClosed.Subscribe([this] {
        HandleRewardBasedVideoClosed();
        reward = false;
        if (Network::reachable()) RequestRewardBasedVideo();
    }));
    videoEvents_.push_back(rewardBasedVideo->OnAdRewarded.Subscribe([this](orvane::Reward) {
        reward = true;
        HandleRewardBasedVideoRewarded();
    }));
    if (Network::reachable()) RequestRewardBasedVideo();
}

void OrvaneRewardedVideo::OnDestroy() {
    videoEvents_.clear();
}

void OrvaneRewardedVideo::RequestRewardBasedVideo() {
    rewardBasedVideo->LoadAd(orvane::BuildRequest(), rewardId);
}

void OrvaneRewardedVideo::HandleRewardBasedVideoOpened() {
    reward = false;
}

void OrvaneRewardedVideo::HandleRewardBasedVideoFailedToLoad(const std::string&) {
    reward = false;
    // Reported in a later frame than the request: asking again at once never recurses.
    if (Network::reachable()) RequestRewardBasedVideo();
}

// ------------------------------------------------------------------ with game effects

void OrvaneManagervideo::Awake() {
    instance_ = this;
}

void OrvaneManagervideo::OnDestroy() {
    OrvaneRewardedVideo::OnDestroy();
    if (instance_ == this) instance_ = nullptr;
}

void OrvaneManagervideo::ShowRewardAdd() {
    if (!IsVideoLoaded()) return;
    Adschek = true;
    rewardBasedVideo->Show();
}

void OrvaneManagervideo::ShowRewardAdd2() {
    if (!IsVideoLoaded()) return;
    Adschek = false;
    rewardBasedVideo->Show();
}

void OrvaneManagervideo::HandleRewardBasedVideoRewarded() {
    GameManager* gm = GameManager::Instance();
    if (Adschek) {
        if (gm && gm->GetGameState() == GameState::Revive) {
            // The attempt goes on with its one revive used.
            Time::SetTimeScale(1.0f);
            gm->SetIsRevived(true);
            gm->PlayingGame();
        } else if (UIManager* ui = UIManager::Instance()) {
            // Free coins on the game-over screen: 50, 55, ... 95.
            ui->StartReward(0.2f, Random::Range(50, 100) / 5 * 5);
        }
    } else if (CoinEarnAds* earn = CoinEarnAds::Instance(); earn && earn->adscod) {
        // Paid now: the badge that follows may not see its three seconds out (the screen can go).
        CoinEarnAds::PayCoins();
        if (earn->AdsCoindobject) earn->AdsCoindobject->SetActive(true);
        StartSequence(earn->EndShow());
    }
}

void OrvaneManagervideo::HandleRewardBasedVideoClosed() {
    if (!reward) {
        // A revive video closed before its end ends the attempt. A coin video closed early (free
        // coins, the coin-earning button) pays nothing and leaves the game as it was, wherever it was
        // opened: on the home menu there is no attempt to end, after a game over it has ended already.
        GameManager* gm = GameManager::Instance();
        if (Adschek && gm && gm->GetGameState() == GameState::Revive) {
            if (gm->IsRevived())
                gm->GameOver();
            else
                gm->Revive();
            if (UIManager* ui = UIManager::Instance()) ui->SkipBtn();
        }
    }
}

// ------------------------------------------------------------------ without game effects

void OrvaneManagervideo2::Awake() {
    instance_ = this;
}

void OrvaneManagervideo2::OnDestroy() {
    OrvaneRewardedVideo::OnDestroy();
    if (instance_ == this) instance_ = nullptr;
}

void OrvaneManagervideo2::ShowRewardAdd() {
    if (IsVideoLoaded()) rewardBasedVideo->Show();
}
