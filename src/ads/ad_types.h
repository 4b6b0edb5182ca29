#pragma once
// The ad policy's shared types. The numbers are what configured rules and lists hold.
#include <cstdint>
#include <vector>

#include "game_flow/game_state.h"

enum class BannerAdType : int32_t { NONE = 0, ORVANE = 1, PELLAR = 2 };
enum class InterstitialAdType : int32_t { PELLAR = 0, ORVANE = 1 };
enum class RewardedAdType : int32_t { PELLAR = 0, ORVANE = 1 };

// One interstitial rule: every `GameStateCountForShowingAd` entries into `GameStateForShowingAd`, try
// the networks in order.
struct ShowAdConfig {
    GameState GameStateForShowingAd = GameState::GameOver;
    int32_t GameStateCountForShowingAd = 3;
    float ShowingAdDelay = 0.2f;
    std::vector<InterstitialAdType> ListInterstitialAdType;
};

// The ad policy's rules, as a designer sets them: the banner's network, the interstitial rules, the
// rewarded videos' networks and what a finished one pays.
struct AdPolicySettings {
    BannerAdType bannerAdType = BannerAdType::NONE;
    float showingBannerAdDelay = 0.5f;
    std::vector<ShowAdConfig> listShowInterstitialAdConfig;
    float showingRewardedVideoAdDelay = 0.2f;
    std::vector<RewardedAdType> listRewardedAdType;
    int minRewardedCoins = 40;
    int maxRewardedCoins = 80;  // excluded
    float rewardDelay = 0.2f;
};
