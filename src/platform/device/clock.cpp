/*
 * Turns ticks into calendar dates and back, and tells the time through one replaceable source held
 * in Current(). Both conversions go through a day number counted from 0001-01-01, with FloorDiv
 * keeping the split into day and time of day right below zero. Clock's static methods ask the
 * current source, so SetSource changes the answers for the whole process. Local times are UTC
 * ticks plus the offset that source gives.
 */
#include "platform/device/clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace platform {

namespace {

// C++ division rounds toward zero; this rounds down. FloorDiv(-1, 86400) is 0 - 1 = -1, so an
// instant just before a boundary falls in the earlier day.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

// Days since 0001-01-01 of a proleptic Gregorian date, and back (H. Hinnant's civil algorithms, shifted
// from 1970 to year 1).
constexpr int64_t kDaysFrom0001To1970 = 719'162;

int64_t DaysFromCivil(int64_t y, int m, int d) {
    // January and February count as the end of the previous year, which puts the leap day last.
    // 0001-01-01 thus has y = 0 and doy = 306, and comes out as 306 - 719468 + 719162 = day 0.
    y -= m <= 2 ? 1 : 0;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + kDaysFrom0001To1970;
}

void CivilFromDays(int64_t days, CivilTime& out) {
    const int64_t z = days - kDaysFrom0001To1970 + 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // The corrections take out leap days before dividing by 365. On the last day of an era, doe =
    // 146096 gives (146096 - 100 + 4 - 1) / 365 = 399; without the last term it would be 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    out.year = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
    out.month = m;
    out.day = d;
}

std::shared_ptr<ClockSource>& Current() {
    static std::shared_ptr<ClockSource> source = std::make_shared<SystemClock>();
    return source;
}

}  // namespace

CivilTime CivilFromTicks(int64_t ticks) {
    CivilTime civil;
    const int64_t days = FloorDiv(ticks, kTicksPerDay);
    CivilFromDays(days, civil);
    // Never negative, because days was rounded down; the fields below rely on that.
    const int64_t inDay = ticks - days * kTicksPerDay;
    const int64_t seconds = inDay / kTicksPerSecond;
    civil.hour = static_cast<int>(seconds / 3600);
    civil.minute = static_cast<int>(seconds / 60 % 60);
    civil.second = static_cast<int>(seconds % 60);
    civil.subsecondTicks = inDay % kTicksPerSecond;
    return civil;
}

int64_t TicksFromCivil(const CivilTime& c) {
    const int64_t seconds = int64_t{c.hour} * 3600 + int64_t{c.minute} * 60 + c.second;
    return DaysFromCivil(c.year, c.month, c.day) * kTicksPerDay + seconds * kTicksPerSecond +
           c.subsecondTicks;
}

std::string FormatLocalTime(int64_t localTicks, int utcOffsetSeconds) {
    const CivilTime c = CivilFromTicks(localTicks);
    // The sign is printed separately, so the magnitude is split: -19800 gives 330 minutes and
    // "-05:30".
    const int offsetMinutes = (utcOffsetSeconds < 0 ? -utcOffsetSeconds : utcOffsetSeconds) / 60;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", c.year, c.month, c.day,
                  c.hour, c.minute, c.second, utcOffsetSeconds < 0 ? '-' : '+', offsetMinutes / 60,
                  offsetMinutes % 60);
    return text;
}

int64_t SystemClock::UtcNow() const {
    using namespace std::chrono;
    const auto sinceEpoch = system_clock::now().time_since_epoch();
    // 100 ns ticks; system_clock is at least that fine on every platform we build for.
    return kUnixEpochTicks +
           duration_cast<duration<int64_t, std::ratio<1, kTicksPerSecond>>>(sinceEpoch).count();
}

int SystemClock::UtcOffsetSecondsAt(int64_t utcTicks) const {
    const std::time_t t = static_cast<std::time_t>(FloorDiv(utcTicks - kUnixEpochTicks, kTicksPerSecond));
    std::tm local{};
    if (::localtime_r(&t, &local) == nullptr) return 0;  // outside what the C library can represent
    return static_cast<int>(local.tm_gmtoff);
}

void ManualClock::Advance(int64_t numerator, int64_t denominator) {
    // Whole seconds first, so long steps cannot overflow the tick numerator.
    utc_ += numerator / denominator * kTicksPerSecond;
    // For steps of 1/60 the parts are 10000000, 10000040 and 10000020: 166666, 166667 and 166667
    // ticks, leaving remainders 40, 20 and 0. Rounding down keeps the remainder non-negative when
    // stepping backwards too.
    const int64_t parts = numerator % denominator * kTicksPerSecond + remainder_;
    utc_ += FloorDiv(parts, denominator);
    remainder_ = parts - FloorDiv(parts, denominator) * denominator;
}

int64_t Clock::UtcNow() {
    return Current()->UtcNow();
}
int64_t Clock::LocalNow() {
    const int64_t utc = UtcNow();
    return utc + int64_t{Current()->UtcOffsetSecondsAt(utc)} * kTicksPerSecond;
}
int Clock::UtcOffsetSeconds() {
    return Current()->UtcOffsetSecondsAt(UtcNow());
}
int Clock::UtcOffsetSecondsAt(int64_t utcTicks) {
    return Current()->UtcOffsetSecondsAt(utcTicks);
}
int64_t Clock::ToLocal(int64_t utcTicks) {
    return utcTicks + int64_t{Current()->UtcOffsetSecondsAt(utcTicks)} * kTicksPerSecond;
}
int64_t Clock::ToUtc(int64_t localTicks) {
    // The offset depends on the instant we are looking for: read it where the first guess lands.
    const int64_t guess = localTicks - int64_t{Current()->UtcOffsetSecondsAt(localTicks)} * kTicksPerSecond;
    // Say the offset goes from +1 h to +2 h at 01:00 UTC. Local 01:30 first reads +2 h, guesses
    // 23:30 UTC, reads +1 h there and gives the right 00:30 UTC.
    return localTicks - int64_t{Current()->UtcOffsetSecondsAt(guess)} * kTicksPerSecond;
}

std::shared_ptr<ClockSource> Clock::SetSource(std::shared_ptr<ClockSource> source) {
    // The move leaves Current() null, so the next line must fill it before anything asks for the
    // time.
    std::shared_ptr<ClockSource> previous = std::move(Current());
    Current() = source ? std::move(source) : std::make_shared<SystemClock>();
    return previous;
}
ClockSource& Clock::Source() {
    return *Current();
}

}  // namespace platform
