#pragma once
// Network Pellar's SDK, as the game uses it: initialise (the SDK then prepares its placements by
// itself), placement readiness, show with an optional result callback, and the banner.
#include <functional>
#include <string>

namespace platform::ads::pellar {

enum class ShowResult { Failed, Skipped, Finished };
struct ShowOptions {
    std::function<void(ShowResult)> resultCallback;
};

// The placements this game's account serves.
constexpr const char* kBannerPlacement = "banner";
constexpr const char* kVideoPlacement = "video";
constexpr const char* kRewardedPlacement = "rewardedVideo";

void Initialize(const std::string& gameId, bool testMode);
bool IsInitialized();
bool IsReady(const std::string& placementId);
// Plays the placement full-screen; the callback, when given, is called once later with the result.
void Show(const std::string& placementId, const ShowOptions& options = {});

enum class BannerPosition { BottomCenter, TopCenter };
namespace Banner {
void Load(const std::string& placementId);
bool isLoaded();
void Show(const std::string& placementId);
void Hide(bool destroy = false);
void SetPosition(BannerPosition position);
}  // namespace Banner

}  // namespace platform::ads::pellar
