/*
 * Builds a line of character copies, moves it with the finger and brings one character to the
 * centre. Start makes one copy per template, in the manager's order, so a place in listCharacter
 * is also the index that SelectBtn stores. Update reads the pointer each frame, shifts the line
 * during a drag and, on release, hands a target to SnapTo; the arrows reach SnapTo through Browse.
 * SnapTo records the old and new centre characters and starts the sequence that slides the line
 * and then sees to the turning. Size and depth follow from a character's distance to the centre,
 * so dragging and snapping share MoveAndScaleCharacter.
 */
#include "ui/character_scroller.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "ads/orvane_manager_int.h"
#include "platform/core/runtime.h"
#include "platform/device/debug.h"
#include "platform/input/input.h"
#include "platform/scene/scene.h"
#include "services/coin_manager.h"
#include "services/sound_manager.h"
#include "ui/character_manager.h"

using namespace platform;
using KestrovGames::CoinManager;
using KestrovGames::SoundManager;

namespace {
CharacterInfo* InfoOf(GameObject* character) {
    return character ? character->GetComponent<CharacterInfo>() : nullptr;
}
void Show(GameObject* o, bool shown) {
    if (o) o->SetActive(shown);
}
// The finger the carousel follows, read as the ball reads it: the first touch the interface has not
// taken, or else the mouse.
struct Pointer {
    bool down = false, held = false, up = false;
    Vector2 position{0.0f};
};
Pointer ReadPointer() {
    Pointer p;
    if (Input::touchCount() > 0) {
        const Touch t = Input::GetTouch(0);
        p.down = t.phase == TouchPhase::Began;
        p.up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        // Held includes the frame a touch begins, so Update has to test down first. A cancelled
        // touch counts as a release, so an interrupted drag still snaps.
        p.held = !p.up;
        p.position = t.position;
        return p;
    }
    p.down = Input::GetMouseButtonDown(0);
    p.up = Input::GetMouseButtonUp(0);
    p.held = Input::GetMouseButton(0);
    p.position = Input::mousePosition();
    return p;
}
}  // namespace

// Each renderer gets a material of its own, so tinting one character leaves the template, and the ball
// that wears it, alone. The tint multiplies the character's own colour: white shows it as designed.
void CharacterScroller::Tint(GameObject& o, const Color& tint, bool root) {
    // An inactive child is skipped with everything below it; the root is tinted even when
    // inactive.
    if (!root && !o.activeSelf()) return;
    if (auto* r = o.GetComponent<MeshRenderer>(); r && r->sharedMaterial) {
        // The colour is recorded and the material copied only on the renderer's first tint. Later
        // tints start from the recorded colour: a red of 0.8 tinted black becomes 0, and a later
        // white tint gives 0.8 again, where multiplying the current colour would leave it at 0.
        auto [it, first] = ownColor_.try_emplace(r, r->sharedMaterial->color);
        if (first) r->sharedMaterial = std::make_shared<Material>(*r->sharedMaterial);
        const Color& c = it->second;
        r->sharedMaterial->color = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
    }
    for (Transform* child : o.transform().children()) Tint(child->gameObject(), tint, false);
}

void CharacterScroller::Start() {
    CharacterManager* manager = CharacterManager::Instance();
    // With no manager or no characters the list stays empty, which Update and Browse test before
    // using it.
    if (!manager || manager->characters.empty()) return;
    const int count = static_cast<int>(manager->characters.size());
    // The stored value may lie outside the list: with 5 characters, a stored 12 opens the carousel
    // at 4.
    const int idx = std::clamp(manager->SelectedIndex(), 0, count - 1);
    for (int i = 0; i < count; ++i) {
        GameObject* c =
            manager->characters[static_cast<std::size_t>(i)].Instantiate(characterPosition, originalAngles);
        if (CharacterInfo* info = InfoOf(c)) info->characterSequenceNumber = i;
        listCharacter.push_back(c);
        c->transform().SetLocalScale(originalScale);
        // The selected character lands at the centre and the rest around it: with idx 2 and a
        // spacing of 10, character 0 stands at x -20 and character 3 at x 10.
        c->transform().SetPosition(characterPosition +
                                   Vector3(spaceBetweenCharacters * static_cast<float>(i - idx), 0.0f, 0.0f));
        CharacterInfo* info = InfoOf(c);
        Tint(*c, info && info->IsUnlocked() ? unlockColor : lockedColor);
    }
    currentCharacter = listCharacter[static_cast<std::size_t>(idx)];
    // The same size and depth that MoveAndScaleCharacter gives at distance zero, so the first drag
    // begins without a jump.
    currentCharacter->transform().SetLocalScale(originalScale * maxCharacterScale);
    currentCharacter->transform().Translate({0.0f, 0.0f, movingAmount});
    // Differs from currentCharacter, so the first Update sets the select and unlock buttons.
    lastCurrentCharacter = nullptr;
    StartRotateCurrentCharacter();
}

void CharacterScroller::Update() {
    if (listCharacter.empty()) return;
    const Pointer finger = ReadPointer();
    const Vector2 pointer = finger.position;
    if (finger.down) {
        firstPos = {pointer.x, pointer.y, 0.0f};
        firstTime = static_cast<float>(Time::time());
        isMoving = false;
        pressX_ = pointer.x;
        pressCharacter_ = currentCharacter;
    } else if (finger.held && !finger.up) {
        currentPos = {pointer.x, pointer.y, 0.0f};
        currentTime = static_cast<float>(Time::time());
        // Measured from the last sample that moved the line, not from the press, so slow movement
        // adds up until it reaches thresholdX. Positive means the finger went left.
        const float dx = firstPos.x - currentPos.x;
        // Two samples at the same moment (frozen game time) give no speed: the step waits for time to move.
        if (std::abs(dx) >= thresholdX && currentTime > firstTime) {
            isMoving = true;
            // The flag falls here, so the turn back to the original angles starts once per drag,
            // not at each step.
            if (isCurrentCharRotating) StopRotateCurrentCharacter(true);
            const Vector3 direction = dx >= 0 ? Vector3(-1.0f, 0.0f, 0.0f) : Vector3(1.0f, 0.0f, 0.0f);
            const float speed = std::abs(dx) / (currentTime - firstTime);
            // A drag of 20 pixels in 0.02 seconds is a speed of 1000; with scrollingSpeed 0.25 and
            // a 0.02 second frame the line moves 0.5 units.
            const Vector3 move = direction * (speed / 10.0f) * scrollingSpeed * Time::deltaTime();
            for (GameObject* c : listCharacter) MoveAndScaleCharacter(c->transform(), move);
            firstPos = currentPos;
            firstTime = currentTime;
        }
    }
    // A press that never passed thresholdX leaves isMoving false, so a plain tap does not snap.
    if (finger.up && isMoving) {
        GameObject* target = GetNearestCharacter();
        // The finger went left: the line follows it, and the next character comes to the centre.
        const float travel = pressX_ - pointer.x;
        // From 300 to 260 the travel is 40, past the default 27, so the next character is taken.
        // If the drag already brought another character nearest, that one stays the target and no
        // extra step is added.
        if (target == pressCharacter_ && std::abs(travel) >= flickDistance)
            target = Neighbour(pressCharacter_, travel > 0.0f ? 1 : -1);
        SnapTo(target);
    }

    auto* wallet = CoinManager::Instance();
    const int coins = wallet ? wallet->Coins() : 0;
    if (totalCoinsTxt) totalCoinsTxt->text = std::to_string(coins);
    CharacterInfo* info = InfoOf(currentCharacter);
    if (!info) return;
    if (characterNameTxt) characterNameTxt->text = info->characterName;
    if (info->isFree) {
        Show(characterPriceUI, false);
    } else {
        Show(characterPriceUI, true);
        if (characterPriceTxt) characterPriceTxt->text = std::to_string(info->characterPrice);
    }
    if (unlockCaptionTxt) unlockCaptionTxt->text = "UNLOCK " + std::to_string(info->characterPrice);
    Show(lockedBadge, !info->IsUnlocked());
    // Neighbour returns the same character at either end of the line, which is what hides the
    // arrow there.
    Show(previousBtnObject, Neighbour(currentCharacter, -1) != currentCharacter);
    Show(nextBtnObject, Neighbour(currentCharacter, 1) != currentCharacter);
    // lastCurrentCharacter is the one centred before the latest snap, so this runs every frame
    // until a snap returns to the same character; the buttons then stay as they stand.
    if (currentCharacter != lastCurrentCharacter) {
        if (info->IsUnlocked()) {
            Show(unlockButtonObject, false);
            Show(selectButonObject, true);
        } else {
            Show(selectButonObject, false);
            const bool affordable = coins >= info->characterPrice;
            Show(unlockButtonObject, affordable);
            if (unlockBtn) unlockBtn->interactable = affordable;
        }
    }
}

GameObject* CharacterScroller::Neighbour(GameObject* from, int step) const {
    auto it = std::find(listCharacter.begin(), listCharacter.end(), from);
    // A character not in the line, null included, comes back unchanged.
    if (it == listCharacter.end()) return from;
    const auto index = static_cast<int>(it - listCharacter.begin()) + step;
    return listCharacter[static_cast<std::size_t>(
        std::clamp(index, 0, static_cast<int>(listCharacter.size()) - 1))];
}

void CharacterScroller::Browse(int step) {
    if (listCharacter.empty()) return;
    SnapTo(Neighbour(currentCharacter, step));
}

void CharacterScroller::SnapTo(GameObject* character) {
    if (!character) return;
    // Must be set before currentCharacter is replaced: Update and the snap sequence compare the
    // two.
    lastCurrentCharacter = currentCharacter;
    currentCharacter = character;
    // One snap at a time: two measured from the same place would add up and carry the line past the
    // centre (a second flick or arrow press while the first still slides).
    StopSequence(snapCR_);
    // A character at x 10 gives -10: the whole line moves left by that much.
    snapCR_ = StartSequence(SnappingAndRotating(characterPosition.x - character->transform().position().x));
}

GameObject* CharacterScroller::GetNearestCharacter() const {
    GameObject* best = nullptr;
    float bestDistance = -1.0f;
    for (GameObject* c : listCharacter) {
        float d = std::abs(c->transform().position().x - characterPosition.x);
        // The strict comparison keeps the earlier character when two are equally near.
        if (bestDistance < 0.0f || d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

void CharacterScroller::MoveAndScaleCharacter(Transform& charTrans, const Vector3& moveVector) {
    charTrans.SetPosition(charTrans.position() + moveVector);
    Vector3 p = charTrans.position();
    const float d = std::abs(p.x - characterPosition.x);
    const float half = spaceBetweenCharacters * 0.5f;
    // With the defaults, a character 2.5 from the centre has f 0.5, so scale 1.25 and z 1. From 5
    // outwards it has the smallest scale and no forward shift. Depth is computed afresh from x
    // each time, so repeated small moves do not add up an error in it.
    if (d < half) {
        const float f = 1.0f - d / half;
        charTrans.SetLocalScale((minCharacterScale + (maxCharacterScale - minCharacterScale) * f) *
                                originalScale);
        p.z = characterPosition.z + movingAmount * f;
    } else {
        charTrans.SetLocalScale(minCharacterScale * originalScale);
        p.z = characterPosition.z;
    }
    charTrans.SetPosition(p);
}

Sequence CharacterScroller::SnappingAndRotating(float snapDistance) {
    const float snapDistanceAbs = std::abs(snapDistance);
    // The speed grows with the distance, so a snap takes about snappingTime however far it goes:
    // 10 units in 0.3 seconds is about 33 units a second.
    const float snapSpeed = snapDistanceAbs / snappingTime;
    // A zero distance skips the division and the loop below, but the tick still plays.
    const float sign = snapDistanceAbs > 0.0f ? snapDistance / snapDistanceAbs : 0.0f;
    float movedDistance = 0.0f;
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySound(sm->tick, true, 1.0f);
    while (std::abs(movedDistance) < snapDistanceAbs) {
        const float remaining = std::abs(snapDistanceAbs - std::abs(movedDistance));
        // Limited to what remains, so a long frame cannot carry the line past the centre.
        const float step = std::clamp(sign * snapSpeed * Time::deltaTime(), -remaining, remaining);
        for (GameObject* c : listCharacter) MoveAndScaleCharacter(c->transform(), {step, 0.0f, 0.0f});
        movedDistance += step;
        co_await NextFrame{};
    }
    // A drag stops the turning, so it is started again even when the same character comes back to
    // the centre.
    if (currentCharacter != lastCurrentCharacter || !isCurrentCharRotating) {
        StopSequence(rotateCR);
        rotateCR = {};
        isCurrentCharRotating = false;
        StartRotateCurrentCharacter();
    }
}

void CharacterScroller::StartRotateCurrentCharacter() {
    // Any earlier turning is stopped first, since rotateCR can hold only one sequence and a lost
    // handle could not be stopped.
    StopSequence(rotateCR);
    rotateCR = {};
    isCurrentCharRotating = false;
    if (!currentCharacter) return;
    rotateCR = StartSequence(RotatingCharacter(currentCharacter->transform()));
    isCurrentCharRotating = true;
}

void CharacterScroller::StopRotateCurrentCharacter(bool isResetRotation) {
    StopSequence(rotateCR);
    rotateCR = {};
    isCurrentCharRotating = false;
    if (isResetRotation && currentCharacter)
        StartSequence(ResetingCharRotation(currentCharacter->transform()));
}

// Has no end of its own; it runs until rotateCR is stopped. At 50 degrees a second a full turn
// takes 7.2 seconds.
Sequence CharacterScroller::RotatingCharacter(Transform& charTrans) {
    for (;;) {
        Vector3 e = charTrans.eulerAngles();
        e.y += rotatingSpeed * Time::deltaTime();
        charTrans.SetEulerAngles(e);
        co_await NextFrame{};
    }
}

Sequence CharacterScroller::ResetingCharRotation(Transform& charTrans) {
    auto wrap = [](float a) {
        // fmod keeps the sign, so negative angles need the extra turn: -90 becomes 270, and 450
        // becomes 90.
        a = std::fmod(a, 360.0f);
        return a < 0.0f ? a + 360.0f : a;
    };
    Vector3 raw = charTrans.eulerAngles();
    const Vector3 startAngles(wrap(raw.x), wrap(raw.y), wrap(raw.z));
    const Vector3 endAngles = originalAngles;
    // Back along the raw angle values, not the shortest way: 180 degrees a second about y.
    const float rotatingTime = std::abs(endAngles.y - startAngles.y) / 180.0f;
    float t = 0.0f;
    while (t < rotatingTime) {
        t += Time::deltaTime();
        // t is advanced first and the ratio capped at 1, so the last pass sets exactly the
        // original angles.
        charTrans.SetEulerAngles(Lerp(startAngles, endAngles, Clamp01(t / rotatingTime)));
        co_await NextFrame{};
    }
}

void CharacterScroller::UnlockBtn() {
    CharacterInfo* info = InfoOf(currentCharacter);
    // Unlock also returns true for a character already owned; it returns false when the coins fall
    // short, and then nothing on the screen changes.
    if (!info || !info->Unlock()) return;
    Tint(*currentCharacter, unlockColor);
    // The buttons are switched here because Update leaves them alone after a snap back to the same
    // character.
    Show(unlockButtonObject, false);
    Show(selectButonObject, true);
    if (SoundManager* sm = SoundManager::Instance())
        sm->StartSequence(sm->CRPlaySound(sm->unlock, true, 1.0f));
}

void CharacterScroller::SelectBtn() {
    if (OrvaneManagerInt* ads = OrvaneManagerInt::Instance()) ads->ShowAd();
    Debug::Log("2 Oskel Int ads Show Select & Play");
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySound(sm->button, true, 1.0f);
    // Ownership is not tested here; WornIndex tests it when the ball's character is looked up. The
    // choice is stored before BackBtn loads the gameplay screen.
    if (CharacterInfo* info = InfoOf(currentCharacter))
        CharacterManager::Instance()->SetSelectedIndex(info->characterSequenceNumber);
    BackBtn();
}

// Stores nothing, so leaving this way keeps the earlier selection.
void CharacterScroller::BackBtn() {
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySound(sm->button, true, 1.0f);
    SceneManager::LoadScene("Gameplay");
}
