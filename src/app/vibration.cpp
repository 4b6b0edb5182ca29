/*
 * Turns the game's state changes into buzzes: a single subscriber remembers the last state it
 * heard, asks VibrationFor about the step to the new one, and calls the installed function when
 * the answer is above 0.
 */
#include "app/vibration.h"

#include "platform/device/trace.h"
#include "platform/prefs/prefs.h"
#include "services/sound_manager.h"

using namespace platform;
using KestrovGames::SoundManager;

namespace {
constexpr int kDeathMs = 150;
constexpr int kPassMs = 60;

struct Follower {
    void (*vibrate)(int) = nullptr;
    GameState last = GameState::Prepare;
    bool subscribed = false;
};
Follower& TheFollower() {
    static Follower follower;
    return follower;
}
}  // namespace

int VibrationFor(GameState from, GameState to, bool muted) {
    if (muted || from == to) return 0;
    if (to == GameState::PassLevel) return kPassMs;
    // Playing to Revive gives 150, and Revive to GameOver afterwards gives 0.
    if (from == GameState::Playing && (to == GameState::Revive || to == GameState::GameOver)) return kDeathMs;
    return 0;
}

void FollowGameForVibration(void (*vibrate)(int milliseconds)) {
    Follower& f = TheFollower();
    f.vibrate = vibrate;
    // One subscription is enough, because the listener looks up the current function at each
    // event; a second would buzz twice.
    if (f.subscribed) return;
    f.subscribed = true;
    GameManager::GameStateChanged.Subscribe(&f, [](GameState to) {
        Follower& g = TheFollower();
        const bool muted =
            Prefs::GetInt(SoundManager::MUTE_PREF_KEY, SoundManager::UN_MUTED) == SoundManager::MUTED;
        const int ms = VibrationFor(g.last, to, muted);
        // Updated before the early return, so silent or muted changes still count as the next
        // `from`.
        g.last = to;
        if (ms <= 0 || !g.vibrate) return;
        Trace::Event("vibrate", {{"ms", ms}});
        g.vibrate(ms);
    });
}
