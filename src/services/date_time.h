#pragma once
// Local date-times as the reward timer keeps them: ticks of 100 ns since 0001-01-01 00:00:00 in the
// proleptic Gregorian calendar, and the signed 64-bit code they are stored under.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct TimeSpan {
    static constexpr int64_t TicksPerSecond = 10'000'000;
    static constexpr int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr int64_t TicksPerDay = 24 * TicksPerHour;

    int64_t ticks = 0;

    static TimeSpan FromSeconds(int64_t s) { return {s * TicksPerSecond}; }
    // Components truncate toward zero, so a negative span has negative components.
    int Days() const { return static_cast<int>(ticks / TicksPerDay); }
    int Hours() const { return static_cast<int>((ticks / TicksPerHour) % 24); }
    int Minutes() const { return static_cast<int>((ticks / TicksPerMinute) % 60); }
    int Seconds() const { return static_cast<int>((ticks / TicksPerSecond) % 60); }
    double TotalSeconds() const { return static_cast<double>(ticks) / TicksPerSecond; }
};

struct DateTime {
    static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999
    static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;

    int64_t ticks = 0;

    static DateTime FromUnixSeconds(double seconds);  // the wall time read as ticks
    static DateTime Of(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    // "YYYY-MM-DD HH:MM:SS"
    std::string ToString() const;

    friend TimeSpan operator-(DateTime a, DateTime b) { return {a.ticks - b.ticks}; }
    friend DateTime operator+(DateTime a, TimeSpan b) { return {a.ticks + b.ticks}; }
    friend bool operator==(DateTime a, DateTime b) { return a.ticks == b.ticks; }
};

// The local zone's offset from UTC at a UTC instant, in ticks.
using UtcOffsetAt = std::function<int64_t(DateTime utc)>;

// The stored code of a local date-time: its UTC instant in the low 62 bits (2^62 added when it is
// negative), bit 62 clear and bit 63 set, the mark of a local date-time.
int64_t EncodeLocalDateTime(DateTime local, const UtcOffsetAt& offsetAt);
// The reverse. A code with bit 63 clear holds the ticks themselves. Nothing when the result falls
// outside 0001-01-01 .. 9999-12-31.
std::optional<DateTime> DecodeDateTime(int64_t code, const UtcOffsetAt& offsetAt);
// The decimal text of a signed 64-bit integer ("-" and digits only); nothing for anything else.
std::optional<int64_t> ParseInt64(const std::string& text);
