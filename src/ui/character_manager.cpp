#include "ui/character_manager.h"

#include <algorithm>
#include <cctype>

#include "platform/prefs/prefs.h"
#include "services/coin_manager.h"

using namespace platform;

CharacterManager* CharacterManager::instance_ = nullptr;

void CharacterManager::Awake() {
    // The first manager lives for the whole run; a later screen's copy goes at once, templates and all.
    KeepFirstForTheRun(instance_, this);
}

void CharacterManager::OnDestroy() {
    ReleaseIfKept(instance_, this);
}

int CharacterManager::SelectedIndex() const {
    return Prefs::GetInt(Selected_Character_Key, 0);
}

void CharacterManager::SetSelectedIndex(int value) {
    Prefs::SetInt(Selected_Character_Key, value);
    Prefs::StartSave();
}

GameObject* CharacterManager::SelectedCharacter() const {
    if (characters.empty()) return nullptr;
    int last = static_cast<int>(characters.size()) - 1;
    return characters[static_cast<std::size_t>(std::clamp(SelectedIndex(), 0, last))].original();
}

void CharacterInfo::Awake() {
    for (char& c : characterName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool CharacterInfo::IsUnlocked() const {
    return isFree || Prefs::GetInt(characterName, 0) == 1;
}

bool CharacterInfo::Unlock() {
    if (isFree) return true;
    if (Prefs::GetInt(characterName, 0) == 1) return true;
    auto* wallet = KestrovGames::CoinManager::Instance();
    if (!wallet || wallet->Coins() < characterPrice) return false;
    // The owned flag is on disk before the coins go: a crash in between never takes coins for nothing.
    Prefs::SetInt(characterName, 1);
    Prefs::StartSave();
    wallet->RemoveCoins(characterPrice);
    return true;
}
