#pragma once
// The character carousel: every character on one line across the screen, dragged sideways by the
// finger, snapping the nearest to the centre on release. The centred one stands larger and nearer and
// turns slowly; characters not owned are tinted. Buy, select and back are bound to its buttons.
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/sequence.h"
#include "platform/ui/ui.h"

class CharacterScroller : public platform::Component {
  public:
    float minCharacterScale = 1.0f;
    float maxCharacterScale = 1.5f;
    float spaceBetweenCharacters = 10.0f;
    float movingAmount = 2.0f;
    float thresholdX = 5.0f;  // pixels
    float rotatingSpeed = 50.0f;
    float snappingTime = 0.3f;
    float scrollingSpeed = 0.25f;
    // A tint over each character's own colour: white shows it as it is.
    platform::Color lockedColor{0, 0, 0, 1};
    platform::Color unlockColor{1, 1, 1, 1};

    platform::Text* totalCoinsTxt = nullptr;
    platform::Text* characterPriceTxt = nullptr;
    platform::GameObject* characterPriceUI = nullptr;
    platform::GameObject* selectButonObject = nullptr;
    platform::GameObject* unlockButtonObject = nullptr;
    platform::Button* unlockBtn = nullptr;
    // Optional: the centred character's name.
    platform::Text* characterNameTxt = nullptr;
    // Optional: the buy button's caption, which carries the price; the padlock shown over a character
    // not owned; the arrows beside the line, each hidden where there is no character that way.
    platform::Text* unlockCaptionTxt = nullptr;
    platform::GameObject* lockedBadge = nullptr;
    platform::GameObject* previousBtnObject = nullptr;
    platform::GameObject* nextBtnObject = nullptr;
    // A release this far (pixels) from its press that has not carried the next character nearest the
    // centre still moves the line one character that way: a short flick browses exactly one.
    float flickDistance = 27.0f;

    const platform::Vector3 characterPosition{0.0f, 0.0f, 0.0f};
    const platform::Vector3 originalScale{1.0f, 1.0f, 1.0f};
    const platform::Vector3 originalAngles{0.0f, 0.0f, 0.0f};

    std::vector<platform::GameObject*> listCharacter;
    platform::GameObject* currentCharacter = nullptr;
    platform::GameObject* lastCurrentCharacter = nullptr;
    platform::SequenceHandle rotateCR{};
    platform::Vector3 firstPos{0.0f}, currentPos{0.0f};
    float firstTime = 0, currentTime = 0;
    bool isCurrentCharRotating = false;
    bool isMoving = false;

    void UnlockBtn();
    void SelectBtn();
    void BackBtn();
    // The arrows: one character towards the start or the end of the line.
    void PreviousBtn() { Browse(-1); }
    void NextBtn() { Browse(1); }

    platform::GameObject* GetNearestCharacter() const;
    void MoveAndScaleCharacter(platform::Transform& charTrans, const platform::Vector3& moveVector);
    void StartRotateCurrentCharacter();
    void StopRotateCurrentCharacter(bool isResetRotation);
    platform::Sequence SnappingAndRotating(float snapDistance);
    platform::Sequence RotatingCharacter(platform::Transform& charTrans);
    platform::Sequence ResetingCharRotation(platform::Transform& charTrans);

    void Start() override;
    void Update() override;

  private:
    // The character `step` places from `from` along the line, kept within it.
    platform::GameObject* Neighbour(platform::GameObject* from, int step) const;
    void Browse(int step);
    void SnapTo(platform::GameObject* character);
    void Tint(platform::GameObject& o, const platform::Color& tint, bool root = true);
    // Each tinted renderer's own colour, from before its first tint.
    std::unordered_map<const void*, platform::Color> ownColor_;
    // The press being followed: where it went down and the character centred then.
    float pressX_ = 0.0f;
    platform::GameObject* pressCharacter_ = nullptr;
    platform::SequenceHandle snapCR_{};
};
