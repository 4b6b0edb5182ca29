/*
 * Converts between calendar dates, tick counts and the stored 64-bit code. Of and ToString are
 * inverses built on the same 400-year-era day arithmetic. Encoding subtracts the zone's offset to
 * keep a UTC instant, and decoding adds the offset in force at that instant when it is read, so
 * the local result follows the device's current zone. ParseInt64 turns stored text back into a
 * code; unusable input gives an empty result, not an exception.
 */
#include "services/date_time.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {
constexpr int64_t kTicksMask = (int64_t{1} << 62) - 1;
constexpr int64_t kTicksCeiling = int64_t{1} << 62;
constexpr uint64_t kLocalMark = uint64_t{1} << 63;

// Days from 0001-01-01 to the given date, proleptic Gregorian.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years are counted from March, which puts the leap day last. 0001-01-01 becomes year 0 with
    // doy 306, and 306 - 719468 + 719162 gives day 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Days since 1970-01-01, then moved to 0001-01-01.
    return era * 146097 + doe - 719468 + 719162;
}
}  // namespace

DateTime DateTime::FromUnixSeconds(double seconds) {
    return {UnixEpochTicks + static_cast<int64_t>(std::floor(seconds * TimeSpan::TicksPerSecond))};
}

DateTime DateTime::Of(int year, int month, int day, int hour, int minute, int second) {
    return {DaysFromCivil(year, month, day) * TimeSpan::TicksPerDay + hour * TimeSpan::TicksPerHour +
            minute * TimeSpan::TicksPerMinute + second * TimeSpan::TicksPerSecond};
}

std::string DateTime::ToString() const {
    int64_t days = ticks / TimeSpan::TicksPerDay;
    int64_t rest = ticks % TimeSpan::TicksPerDay;
    // Civil from days (since 0001-01-01).
    int64_t z = days - 719162 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Leap days are taken out before dividing by 365. The era's last day, 146096, gives 145999 /
    // 365 = 399; without the final term it would be year 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2);
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", static_cast<long long>(y),
                  static_cast<long long>(m), static_cast<long long>(d),
                  static_cast<long long>(rest / TimeSpan::TicksPerHour),
                  static_cast<long long>(rest / TimeSpan::TicksPerMinute % 60),
                  static_cast<long long>(rest / TimeSpan::TicksPerSecond % 60));
    return text;
}

int64_t EncodeLocalDateTime(DateTime local, const UtcOffsetAt& offsetAt) {
    // The offset in force at that local time is the one at the instant it names; a first guess reads
    // the local ticks as UTC.
    int64_t offset = offsetAt({local.ticks});
    // At an offset of +2 h, local 12:00 is first looked up as 12:00 UTC, then as 10:00 UTC; only
    // the second answer is used.
    offset = offsetAt({local.ticks - offset});
    int64_t u = local.ticks - offset;
    if (u < 0) u += kTicksCeiling;
    const uint64_t bits = (static_cast<uint64_t>(u) & static_cast<uint64_t>(kTicksMask)) | kLocalMark;
    return static_cast<int64_t>(bits);
}

std::optional<DateTime> DecodeDateTime(int64_t code, const UtcOffsetAt& offsetAt) {
    const uint64_t bits = static_cast<uint64_t>(code);
    int64_t ticks = static_cast<int64_t>(bits & static_cast<uint64_t>(kTicksMask));
    if (bits & kLocalMark) {
        // Values in the last day below 2^62 are negative instants wrapped by the encoder:
        // 0001-01-01 00:00 at +2 h is stored as 2^62 minus 2 h. MaxTicks is far lower, so no real
        // date is mistaken for one.
        if (ticks > kTicksCeiling - TimeSpan::TicksPerDay) ticks -= kTicksCeiling;
        ticks += offsetAt({ticks});
        if (ticks < 0) ticks += TimeSpan::TicksPerDay;
    }
    if (ticks < 0 || ticks > DateTime::MaxTicks) return std::nullopt;
    return DateTime{ticks};
}

std::optional<int64_t> ParseInt64(const std::string& text) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) i = 1;
    if (i == text.size()) return std::nullopt;
    // Accumulate downwards so the most negative value fits.
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        const int digit = c - '0';
        // Checked before multiplying, since signed overflow is undefined. After 922337203685477580
        // a final 8 still fits as a negative value, while a 9 is refused.
        if (value < (std::numeric_limits<int64_t>::min() + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The most negative value has no positive counterpart, so 9223372036854775808 is accepted
        // only with its minus sign.
        if (value == std::numeric_limits<int64_t>::min()) return std::nullopt;
        value = -value;
    }
    return value;
}
