#pragma once
// The timed free reward: the moment from which the next one may be claimed, kept in the preferences
// as the decimal text of its 64-bit date-time code.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/runtime.h"
#include "services/date_time.h"

namespace KestrovGames {

class DailyRewardManager : public platform::Component {
  public:
    static constexpr const char* NextRewardTimePPK = "KESTROVGAMES_DAILY_REWARD_TIME";
    static DailyRewardManager* Instance() { return instance_; }

    int rewardHours = 6;
    int rewardMinutes = 0;
    int rewardSeconds = 0;
    int minRewardValue = 50;
    int maxRewardValue = 100;  // included

    DateTime NextRewardTime() const { return GetNextRewardTime(); }
    TimeSpan TimeUntilNextReward() const;

    DateTime GetNextRewardTime() const;
    bool CanRewardNow() const;
    int GetRandomReward() const;
    void ResetNextRewardTime();
    void SaveNextRewardTime(DateTime time);

    // The device's local time now, and its zone's offset at a UTC instant.
    static DateTime LocalNow();
    static int64_t UtcOffsetTicksAt(DateTime utc);

    void Awake() override;
    void OnDestroy() override;

  private:
    // The stored time, or `now` when there is none (or none that can be read).
    DateTime NextRewardTimeAt(DateTime now) const;

    static DailyRewardManager* instance_;
    // The stored text last parsed, what it parsed to, and whether it was reported as bad.
    mutable std::string parsedText_;
    mutable std::optional<int64_t> parsedCode_;
    mutable bool reported_ = false;
};

}  // namespace KestrovGames
