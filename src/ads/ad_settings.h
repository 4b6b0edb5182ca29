#pragma once
// What a designer sets for advertising (assets/ads.json): the policy's rules, the networks'
// identifiers and which stand-alone ad components the screens carry.
#include <string>
#include <vector>

#include "ads/ad_types.h"

struct AdSettings : AdPolicySettings {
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
