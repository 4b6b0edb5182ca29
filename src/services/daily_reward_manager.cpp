#include "services/daily_reward_manager.h"

#include "platform/core/random.h"
#include "platform/device/clock.h"
#include "platform/device/debug.h"
#include "platform/prefs/prefs.h"

using namespace platform;

namespace KestrovGames {

DailyRewardManager* DailyRewardManager::instance_ = nullptr;

void DailyRewardManager::Awake() {
    if (instance_ && instance_ != this) {
        DestroyImmediate(&gameObject());
        return;
    }
    instance_ = this;
    DontDestroyOnLoad(&gameObject());
}

void DailyRewardManager::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

DateTime DailyRewardManager::LocalNow() {
    return {Clock::LocalNow()};
}

int64_t DailyRewardManager::UtcOffsetTicksAt(DateTime utc) {
    return int64_t{Clock::UtcOffsetSecondsAt(utc.ticks)} * TimeSpan::TicksPerSecond;
}

DateTime DailyRewardManager::GetNextRewardTime() const {
    const std::string stored = Prefs::GetString(NextRewardTimePPK, "");
    if (stored.empty()) return LocalNow();
    // The game writes only codes it made itself; anything else (a hand edit, another build's value)
    // makes the reward due rather than stopping the game.
    auto code = ParseInt64(stored);
    auto time = code ? DecodeDateTime(*code, UtcOffsetTicksAt) : std::nullopt;
    if (time) return *time;
    // Asked every frame: said once per stored value.
    if (stored != reported_) {
        reported_ = stored;
        Debug::Log("daily reward: the stored time '" + stored.substr(0, 40) + "' " +
                   (code ? "is outside the calendar" : "is not a whole number") + "; the reward is due now");
    }
    return LocalNow();
}

TimeSpan DailyRewardManager::TimeUntilNextReward() const {
    return GetNextRewardTime() - LocalNow();
}

bool DailyRewardManager::CanRewardNow() const {
    return TimeUntilNextReward().ticks <= 0;
}

int DailyRewardManager::GetRandomReward() const {
    // Both ends included; 100 comes from r = 100 only.
    return Random::Range(minRewardValue, maxRewardValue + 1) / 5 * 5;
}

void DailyRewardManager::ResetNextRewardTime() {
    const int64_t interval = int64_t{rewardHours} * TimeSpan::TicksPerHour +
                             int64_t{rewardMinutes} * TimeSpan::TicksPerMinute +
                             int64_t{rewardSeconds} * TimeSpan::TicksPerSecond;
    SaveNextRewardTime(LocalNow() + TimeSpan{interval});
}

void DailyRewardManager::SaveNextRewardTime(DateTime time) {
    Prefs::SetString(NextRewardTimePPK, std::to_string(EncodeLocalDateTime(time, UtcOffsetTicksAt)));
    Prefs::Save();
}

}  // namespace KestrovGames
