#pragma once
// The level's finish as the player sees it: when the ball reaches the finishing wall, the finishing
// platform's caption ("LEVEL n") comes up in the interface's typeface, centred on the screen over a turning
// burst of light, confetti flies, and the coins the ball took on this level are counted up. It is drawn over
// the cover the screen fades to, so the moment stays in view until the next level.
#include <vector>

#include "game_flow/game_state.h"
#include "platform/core/object.h"
#include "platform/core/sequence.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

class LevelFinishLook : public platform::Component {
  public:
    const platform::TextMesh* caption = nullptr;  // the finishing platform's; its text is the one shown
    platform::GameObject* root = nullptr;         // hidden until the level is passed
    platform::Text* title = nullptr;
    platform::Text* coinsText = nullptr;
    platform::UIImage* burst = nullptr;
    std::vector<platform::RectTransform*> confetti;
    float countTime = 0.6f;  // seconds the coin count takes to come up

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    // The coins the wallet held when the level started.
    int StartCoins() const { return startCoins_; }

  private:
    platform::Sequence Celebrating();
    int startCoins_ = 0;
};

// The game-over panel's result: the level the attempt reached and the coins it took, shown only on the
// game-over panel (the home menu before play has no result to show).
class AttemptResultLook : public platform::Component {
  public:
    platform::GameObject* root = nullptr;
    platform::Text* levelText = nullptr;
    platform::Text* coinsText = nullptr;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

  private:
    int startCoins_ = 0, level_ = 0;
};

// Builds the result card on the game-over panel `end`, centred `y` reference units above its bottom.
AttemptResultLook* BuildAttemptResult(platform::RectTransform* end, float y);

// Builds the finish's elements on `canvas` (after everything else there, so over the cover).
LevelFinishLook* BuildLevelFinish(platform::RectTransform* canvas, const platform::TextMesh* caption);
