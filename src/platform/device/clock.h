#pragma once
// The device clock and time zone. Times are ticks of 100 ns since 0001-01-01 00:00:00 on the proleptic
// Gregorian calendar, either as a UTC instant or as a local wall time (what a clock on the device shows).
// The game asks `Clock`; what answers is replaceable: the system clock on a real device, a clock that
// moves only when told in headless runs and tests.
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
// 1970-01-01 00:00:00.
constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;
// 9999-12-31 23:59:59.9999999, the last representable tick.
constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;

// A calendar date and time of day, without a zone.
struct CivilTime {
    int year = 1, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    int64_t subsecondTicks = 0;  // 0 .. kTicksPerSecond - 1
};

// Both are exact on 0001-01-01 .. 9999-12-31; outside that the arithmetic still holds but no date-time
// type of the game can carry the result.
CivilTime CivilFromTicks(int64_t ticks);
int64_t TicksFromCivil(const CivilTime& civil);
// "YYYY-MM-DDTHH:MM:SS+HH:MM" of a local wall time and its offset from UTC (seconds are truncated).
std::string FormatLocalTime(int64_t localTicks, int utcOffsetSeconds);

// What reads the time. Implementations answer on the frame thread.
class ClockSource {
  public:
    virtual ~ClockSource() = default;
    virtual int64_t UtcNow() const = 0;
    // Local minus UTC, in seconds, at the given UTC instant (zones with summer time answer differently
    // through the year).
    virtual int UtcOffsetSecondsAt(int64_t utcTicks) const = 0;
};

// The system's clock and zone (TZ, /etc/localtime).
class SystemClock : public ClockSource {
  public:
    int64_t UtcNow() const override;
    int UtcOffsetSecondsAt(int64_t utcTicks) const override;
};

// A clock with one fixed offset that moves only when told: set it, or advance it. Advancing by
// fractions of a second keeps the remainder, so sixty steps of 1/60 s make exactly one second.
class ManualClock : public ClockSource {
  public:
    ManualClock(int64_t utcTicks, int utcOffsetSeconds) : utc_(utcTicks), offset_(utcOffsetSeconds) {}
    int64_t UtcNow() const override { return utc_; }
    int UtcOffsetSecondsAt(int64_t) const override { return offset_; }

    void Set(int64_t utcTicks) {
        utc_ = utcTicks;
        remainder_ = 0;
    }
    void SetUtcOffsetSeconds(int seconds) { offset_ = seconds; }
    // Moves on by numerator / denominator seconds (denominator > 0).
    void Advance(int64_t numerator, int64_t denominator);

  private:
    int64_t utc_;
    int offset_;
    int64_t remainder_ = 0;  // of tick numerators not yet a whole tick, 0 .. denominator - 1
};

class Clock {
  public:
    static int64_t UtcNow();
    // The local wall time now: UtcNow() plus the offset in force now.
    static int64_t LocalNow();
    static int UtcOffsetSeconds();
    static int UtcOffsetSecondsAt(int64_t utcTicks);
    // Local wall time of a UTC instant, and back. Around a change of offset, a wall time that happens
    // twice maps to one of its instants, and one that never happens to an instant an offset away.
    static int64_t ToLocal(int64_t utcTicks);
    static int64_t ToUtc(int64_t localTicks);

    // Replaces what answers; null goes back to the system clock. Returns the previous source.
    static std::shared_ptr<ClockSource> SetSource(std::shared_ptr<ClockSource> source);
    static ClockSource& Source();
};

}  // namespace platform
