#pragma once
// Loading the designer-edited settings of the ad networks and of sharing. Both files are checked as a
// whole when loaded: unknown or missing keys, wrong types and values out of range are errors.
#include <stdexcept>
#include <string>

#include "ads/ad_settings.h"
#include "platform/ads/ad_networks.h"
#include "services/share_settings.h"

// what() is "file: path.to.field: what is wrong", or "file: line L column C: ..." for broken JSON.
class SettingsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct AdsFile {
    AdSettings game;
    platform::ads::Behaviour networks;
    bool reachable = true;
};

// fileName is only used in messages.
AdsFile ParseAdsSettings(const std::string& jsonText, const std::string& fileName = "ads.json");
ShareSettings ParseShareSettings(const std::string& jsonText, const std::string& fileName = "share.json");
// Read the file and parse it; an unreadable file is an error naming it.
AdsFile LoadAdsSettings(const std::string& path);
ShareSettings LoadShareSettings(const std::string& path);
