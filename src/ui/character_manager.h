#pragma once
// The characters a player can roll as: the templates in carousel order, which one is selected, and
// each one's owned flag, all kept in the preferences.
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/runtime.h"

class CharacterInfo;

class CharacterManager : public platform::Component {
  public:
    static inline const std::string Selected_Character_Key = "KESTROV_CURRENT_CHARACTER";

    // The surviving manager; none until the first is created.
    static CharacterManager* Instance() { return instance_; }

    // Every playable character in carousel order; its position here is its sequence number. Each
    // template's root carries the CharacterInfo, the mesh and the material the ball copies.
    std::vector<platform::Prefab> characters;

    // The stored selection (0 when none is stored), where the carousel opens; writing stores and saves
    // at once.
    int SelectedIndex() const;
    void SetSelectedIndex(int value);
    // The character the ball wears: the stored selection when it names one the player owns, else 0, the
    // first (a hand-edited preference, or one left by a longer characters.json); such a stored value is
    // logged once and left as it is.
    int WornIndex() const;
    // The same, with nothing logged: for a picture of the ball before play, which says nothing of it.
    int WornIndexUnreported() const;
    // The template the ball wears: that of WornIndex. None when the list is empty.
    platform::GameObject* SelectedCharacter() const;

    void Awake() override;
    void OnDestroy() override;

  private:
    static bool IsOwned(const CharacterInfo& info);
    // `stored` when it names a character the player owns; else 0, with `problem` saying why.
    int Wearable(int stored, std::string& problem) const;

    static CharacterManager* instance_;
    mutable int reportedIndex_ = 0;  // the last stored value logged as unusable
};

class CharacterInfo : public platform::Component {
  public:
    int characterSequenceNumber = 0;  // set by the carousel
    std::string characterName;        // upper-cased on creation: also the owned flag's key
    int characterPrice = 0;
    bool isFree = false;

    // The owned flag's preference key: the name upper-cased.
    static std::string OwnedFlagKey(const std::string& name);

    bool IsUnlocked() const;
    // Buys the character when it is not owned yet and the coins suffice; true when it is owned afterwards.
    bool Unlock();

    void Awake() override;
};
