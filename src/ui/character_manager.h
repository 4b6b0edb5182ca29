#pragma once
// The characters a player can roll as: the templates in carousel order, which one is selected, and
// each one's owned flag, all kept in the preferences.
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/runtime.h"

class CharacterManager : public platform::Component {
  public:
    static inline const std::string Selected_Character_Key = "KESTROV_CURRENT_CHARACTER";

    // The surviving manager; none until the first is created.
    static CharacterManager* Instance() { return instance_; }

    // Every playable character in carousel order; its position here is its sequence number. Each
    // template's root carries the CharacterInfo, the mesh and the material the ball copies.
    std::vector<platform::Prefab> characters;

    // The stored selection (0 when none is stored); writing stores and saves at once.
    int SelectedIndex() const;
    void SetSelectedIndex(int value);
    // The template the ball wears: the stored selection, kept inside the list (a hand-edited or stale
    // preference must not reach past its end). None when the list is empty.
    platform::GameObject* SelectedCharacter() const;

    void Awake() override;
    void OnDestroy() override;

  private:
    static CharacterManager* instance_;
};

class CharacterInfo : public platform::Component {
  public:
    int characterSequenceNumber = 0;  // set by the carousel
    std::string characterName;        // upper-cased on creation: also the owned flag's key
    int characterPrice = 0;
    bool isFree = false;

    bool IsUnlocked() const;
    // Buys the character when it is not owned yet and the coins suffice; true when it is owned afterwards.
    bool Unlock();

    void Awake() override;
};
