#pragma once
#include <string>

class UIManager;
namespace platform {
class Button;
class GameObject;
class Text;
}  // namespace platform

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
// The persistent character manager with every character's template (part of BuildServices).
void BuildCharacterManager();
// The splash, character and exit screens.
void BuildSplash();
void BuildCharacter();
void BuildExit();

// The back key's confirmation dialog, hidden; the caller binds its two answers.
struct Dialog {
    platform::GameObject* root = nullptr;  // the element "QuitDilog"
    platform::Button* yes = nullptr;       // "yesQuit"
    platform::Button* no = nullptr;        // "noQuit"
    platform::Text* title = nullptr;       // "quitDilogTitle"
    platform::Text* message = nullptr;     // "quitDilogText"
    platform::Text* yesCaption = nullptr;
};
Dialog BuildQuitDialog(const std::string& title, const std::string& message, const std::string& yesCaption,
                       const std::string& noCaption);
}  // namespace screens
