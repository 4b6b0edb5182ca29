#include "services/daily_reward_manager.h"

#include "platform/core/random.h"
#include "platform/device/clock.h"
#include "platform/device/debug.h"
#include "platform/prefs/prefs.h"

using namespace platform;

namespace KestrovGames {

DailyRewardManager* DailyRewardManager::instance_ = nullptr;

void DailyRewardManager::Awake() {
    KeepFirstForTheRun(instance_, this);
}

void DailyRewardManager::OnDestroy() {
    ReleaseIfKept(instance_, this);
}

DateTime DailyRewardManager::LocalNow() {
    return {Clock::LocalNow()};
}

int64_t DailyRewardManager::UtcOffsetTicksAt(DateTime utc) {
    return int64_t{Clock::UtcOffsetSecondsAt(utc.ticks)} * TimeSpan::TicksPerSecond;
}

DateTime DailyRewardManager::GetNextRewardTime() const {
    return NextRewardTimeAt(LocalNow());
}

DateTime DailyRewardManager::NextRewardTimeAt(DateTime now) const {
    // Asked every frame by the reward button: the stored text is read in place and parsed again only
    // when it changed, so a screen left open allocates nothing.
    const std::string* stored = Prefs::FindString(NextRewardTimePPK);
    if (!stored || stored->empty()) return now;
    if (*stored != parsedText_) {
        parsedText_.assign(*stored);
        parsedCode_ = ParseInt64(parsedText_);
        reported_ = false;
    }
    // The game writes only codes it made itself; anything else (a hand edit, another build's value)
    // makes the reward due rather than stopping the game. The zone is asked on every read: the reward
    // follows the device's clock and zone.
    auto time = parsedCode_ ? DecodeDateTime(*parsedCode_, UtcOffsetTicksAt) : std::nullopt;
    if (time) return *time;
    if (!reported_) {
        reported_ = true;
        Debug::Log("daily reward: the stored time '" + parsedText_.substr(0, 40) + "' " +
                   (parsedCode_ ? "is outside the calendar" : "is not a whole number") +
                   "; the reward is due now");
    }
    return now;
}

TimeSpan DailyRewardManager::TimeUntilNextReward() const {
    // One reading of the clock for both sides: "due now" is then exactly zero, never the few ticks a
    // second reading would add on a clock that moves between the two.
    const DateTime now = LocalNow();
    return NextRewardTimeAt(now) - now;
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
    // Past the end of the calendar the time would read back as no time at all, which makes the reward
    // due at once, claim after claim: it waits for the latest time there is instead.
    if (time.ticks > DateTime::MaxTicks) time.ticks = DateTime::MaxTicks;
    Prefs::SetString(NextRewardTimePPK, std::to_string(EncodeLocalDateTime(time, UtcOffsetTicksAt)));
    Prefs::StartSave();
}

}  // namespace KestrovGames
