#pragma once
// What a designer sets for advertising (assets/ads.json): the policy's rules, the networks'
// identifiers and which stand-alone ad components the screens carry.
#include <string>
#include <vector>

#include "ads/ad_types.h"

struct AdSettings {
    // The ad policy.
    BannerAdType bannerAdType = BannerAdType::NONE;
    float showingBannerAdDelay = 0.5f;
    std::vector<ShowAdConfig> listShowInterstitialAdConfig;
    float showingRewardedVideoAdDelay = 0.2f;
    std::vector<RewardedAdType> listRewardedAdType;
    int minRewardedCoins = 40;
    int maxRewardedCoins = 80;
    float rewardDelay = 0.2f;

    // Network Pellar.
    std::string pellarGameId;
    bool pellarTestMode = true;
    std::string pellarBannerPlacement = "banner";
    std::string pellarVideoPlacement = "video";
    std::string pellarRewardedPlacement = "rewardedVideo";

    // Network Orvane.
    std::string orvaneAppId;
    std::string orvaneBannerId;
    std::string orvaneInterstitialId;
    std::string orvaneRewardedId;

    // The stand-alone banners on the gameplay screen.
    bool orvaneBanner = true;
    bool pellarBanner = true;
};
