#include "ui/character_manager.h"

#include <algorithm>
#include <cctype>

#include "platform/device/debug.h"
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

int CharacterManager::Wearable(int stored, std::string& problem) const {
    if (characters.empty() || stored == 0) return 0;
    const auto count = static_cast<int>(characters.size());
    if (stored < 0 || stored >= count) {
        problem = "is not one of the " + std::to_string(count) + " characters";
        return 0;
    }
    const CharacterInfo* info =
        characters[static_cast<std::size_t>(stored)].original()->GetComponent<CharacterInfo>();
    if (info && IsOwned(*info)) return stored;
    problem = "is not owned";
    return 0;
}

int CharacterManager::WornIndexUnreported() const {
    std::string problem;
    return Wearable(SelectedIndex(), problem);
}

int CharacterManager::WornIndex() const {
    const int stored = SelectedIndex();
    std::string problem;
    const int worn = Wearable(stored, problem);
    if (problem.empty()) return worn;
    // A hand-edited preference, or one left by a longer characters.json: the ball wears the first
    // character, and what is stored (the selection, the owned flags) stays as it is.
    if (stored != reportedIndex_) {
        reportedIndex_ = stored;
        const CharacterInfo* first = characters.front().original()->GetComponent<CharacterInfo>();
        Debug::Log("characters: the stored character " + std::to_string(stored) + " " + problem +
                   "; wearing the first" +
                   (first ? " (" + CharacterInfo::OwnedFlagKey(first->characterName) + ")" : std::string()));
    }
    return 0;
}

void CharacterManager::SetSelectedIndex(int value) {
    Prefs::SetInt(Selected_Character_Key, value);
    Prefs::StartSave();
}

GameObject* CharacterManager::SelectedCharacter() const {
    if (characters.empty()) return nullptr;
    return characters[static_cast<std::size_t>(WornIndex())].original();
}

std::string CharacterInfo::OwnedFlagKey(const std::string& name) {
    std::string key = name;
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

bool CharacterManager::IsOwned(const CharacterInfo& info) {
    // A template may not have woken (its name not upper-cased yet): the key is made from the name.
    return info.isFree || Prefs::GetInt(CharacterInfo::OwnedFlagKey(info.characterName), 0) == 1;
}

void CharacterInfo::Awake() {
    characterName = OwnedFlagKey(characterName);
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
