// The buzz on death and on a passed level: once per death, never with the sound switch off.
#include <gtest/gtest.h>

#include <vector>

#include "app/vibration.h"
#include "platform/prefs/prefs.h"
#include "services/sound_manager.h"

using KestrovGames::SoundManager;
using platform::Prefs;

namespace {

TEST(Vibration, BuzzesForADeathAndAPassOnly) {
    struct Case {
        GameState from, to;
        bool muted;
        bool buzzes;
    };
    const Case cases[] = {
        {GameState::Playing, GameState::Revive, false, true},
        {GameState::Playing, GameState::GameOver, false, true},  // a revived ball's second death
        {GameState::Playing, GameState::PassLevel, false, true},
        // Declining the revive offer ends the run the death already buzzed for.
        {GameState::Revive, GameState::GameOver, false, false},
        {GameState::Prepare, GameState::Playing, false, false},
        {GameState::Playing, GameState::Pause, false, false},
        {GameState::Pause, GameState::GameOver, false, false},
        {GameState::Playing, GameState::Revive, true, false},
        {GameState::Playing, GameState::PassLevel, true, false},
    };
    for (const Case& c : cases) {
        const int ms = VibrationFor(c.from, c.to, c.muted);
        EXPECT_EQ(ms > 0, c.buzzes) << GameStateName(c.from) << " -> " << GameStateName(c.to)
                                    << (c.muted ? " muted" : "");
        EXPECT_LE(ms, 300) << "a buzz is short";
    }
}

std::vector<int> gBuzzes;

TEST(Vibration, FollowsTheGameAndTheSoundSwitchAsItIsNow) {
    gBuzzes.clear();
    FollowGameForVibration([](int ms) { gBuzzes.push_back(ms); });
    Prefs::SetInt(SoundManager::MUTE_PREF_KEY, SoundManager::UN_MUTED);
    for (GameState s : {GameState::Prepare, GameState::Playing, GameState::Revive, GameState::GameOver})
        GameManager::GameStateChanged.Raise(s);
    EXPECT_EQ(gBuzzes.size(), 1u) << "one death, one buzz";
    // The switch turned off between two levels silences the next pass.
    Prefs::SetInt(SoundManager::MUTE_PREF_KEY, SoundManager::MUTED);
    for (GameState s : {GameState::Prepare, GameState::Playing, GameState::PassLevel})
        GameManager::GameStateChanged.Raise(s);
    EXPECT_EQ(gBuzzes.size(), 1u);
    Prefs::DeleteKey(SoundManager::MUTE_PREF_KEY);
    FollowGameForVibration(nullptr);
}

}  // namespace
