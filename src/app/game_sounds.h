#pragma once
// The game's sounds, made by our own synthesiser when the game starts: ten effects and a looping tune.
#include <memory>

#include "platform/audio/audio.h"

struct GameSounds {
    std::shared_ptr<platform::AudioClip> background, button, jump, coin, magnet, obstacle, fall, passLevel,
        rewarded, unlock, tick;
    static GameSounds Make();
    template <typename F>
    void ForEach(F&& f) const {
        for (const auto* c : {&background, &button, &jump, &coin, &magnet, &obstacle, &fall, &passLevel,
                              &rewarded, &unlock, &tick})
            f(*c);
    }
};
