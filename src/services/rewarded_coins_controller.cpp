/*
 * Plays the reward panel as one sequence started by StartReward: the burst is hidden, the text
 * steps from 1 to the amount, then the burst turns and the panel deactivates its own object. A
 * missing burst or text is skipped without changing the timing.
 */
#include "services/rewarded_coins_controller.h"

#include "services/sound_manager.h"

using namespace platform;
using KestrovGames::PlaySoundEffect;
using KestrovGames::SoundManager;

void RewardedCoinsController::StartReward(int coinAmount) {
    StartSequence(Rewarding(coinAmount));
}

Sequence RewardedCoinsController::Rewarding(int amount) {
    if (sunbrust) sunbrust->gameObject().SetActive(false);
    // The coins are in the wallet already (whoever granted them credited them): this only counts them up.
    for (int i = 1; i <= amount; ++i) {
        PlaySoundEffect(&SoundManager::coin);
        if (coinTxt) coinTxt->text = std::to_string(i);
        // Twenty coins take at least a second; an amount of zero or less goes straight to the
        // burst.
        co_await Seconds{0.05f};
    }
    PlaySoundEffect(&SoundManager::rewarded);
    if (sunbrust) sunbrust->gameObject().SetActive(true);
    float t = 0;
    while (t < 3.0f) {
        t += Time::deltaTime();
        if (sunbrust) {
            Vector3 e = sunbrust->transform().localEulerAngles();
            sunbrust->transform().SetLocalEulerAngles({e.x, e.y, e.z + Time::deltaTime() * 100.0f});
        }
        co_await NextFrame{};
    }
    gameObject().SetActive(false);
}
