#pragma once
class UIManager;

// The app's screen list. "Gameplay" sits at position 1.
namespace screens {
constexpr const char* Splash = "Splash";
constexpr const char* Gameplay = "Gameplay";
constexpr const char* Character = "Character";
constexpr const char* Exit = "Exit";

// Registers every screen in list order. Needs the game assets loaded.
void RegisterAll();
// The persistent service objects (the coin wallet, sharing, the ad policy with its adapters, network
// Orvane's interstitials); every screen that can come first builds them.
void BuildServices();
// Builds the gameplay screen's objects (also used by tests).
void BuildGameplay();
// The gameplay screen's interface (part of BuildGameplay).
UIManager* BuildGameplayUI();
// The sound service's object; a copy made while one lives destroys itself.
void BuildSoundService();
// The gameplay screen's own ad components: rewarded videos, the coin-earning video, the banners.
void BuildGameplayAds();
}  // namespace screens
