// The stored code of the next reward time.
#include <gtest/gtest.h>

#include "services/date_time.h"

namespace {

UtcOffsetAt Fixed(int minutes) {
    return [minutes](DateTime) { return int64_t{minutes} * TimeSpan::TicksPerMinute; };
}

TEST(DateTimeCode, ALocalTimeIsItsUtcInstantMarkedLocal) {
    const DateTime noon = DateTime::Of(2024, 1, 1, 12, 0, 0);
    EXPECT_EQ(std::to_string(EncodeLocalDateTime(noon, Fixed(0))), "-8584974964854775808");
    // The same instant, read two hours east, is 14:00 there.
    auto read = DecodeDateTime(*ParseInt64("-8584974964854775808"), Fixed(120));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ToString(), "2024-01-01 14:00:00");
    // And 14:00 written there is the same code.
    EXPECT_EQ(std::to_string(EncodeLocalDateTime(DateTime::Of(2024, 1, 1, 14), Fixed(120))),
              "-8584974964854775808");
}

TEST(DateTimeCode, RoundTripsAcrossZonesAndTheEdgesOfTheCalendar) {
    struct Case {
        DateTime local;
        int offsetMinutes;
    };
    const Case cases[] = {
        {DateTime::Of(2024, 2, 29, 23, 59, 59), -300},
        {DateTime::Of(1970, 1, 1), 0},
        {DateTime::Of(9999, 12, 31, 12), 330},
        // Just after the calendar's start east of UTC: the instant is before 0001-01-01, so 2^62 is
        // added on the way in and taken off on the way out.
        {DateTime::Of(1, 1, 1, 1), 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.local.ToString());
        const int64_t code = EncodeLocalDateTime(c.local, Fixed(c.offsetMinutes));
        EXPECT_LT(code, 0);                                    // bit 63: local
        EXPECT_EQ(static_cast<uint64_t>(code) >> 62 & 1, 0u);  // bit 62 clear
        auto back = DecodeDateTime(code, Fixed(c.offsetMinutes));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->ticks, c.local.ticks);
    }
}

TEST(DateTimeCode, TicksWithoutTheLocalMarkAreReadAsTheyAreAndOutOfRangeIsNothing) {
    const DateTime t = DateTime::Of(2030, 6, 1, 8);
    EXPECT_EQ(DecodeDateTime(t.ticks, Fixed(60))->ticks, t.ticks);
    EXPECT_EQ(DecodeDateTime(t.ticks | (int64_t{1} << 62), Fixed(60))->ticks, t.ticks);  // marked UTC
    EXPECT_FALSE(DecodeDateTime(DateTime::MaxTicks + 1, Fixed(0)));
    // A local code past the calendar's end, and one pushed past it by the zone.
    EXPECT_FALSE(DecodeDateTime(INT64_MIN | (DateTime::MaxTicks + TimeSpan::TicksPerDay), Fixed(0)));
    EXPECT_FALSE(DecodeDateTime(INT64_MIN | DateTime::MaxTicks, Fixed(60)));
}

TEST(DateTimeCode, OnlyDecimalIntegersAreCodes) {
    EXPECT_EQ(ParseInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(ParseInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(ParseInt64("0042"), 42);
    for (const char* bad :
         {"", "-", "9223372036854775808", "-9223372036854775809", "12a", " 12", "+5", "1.5"})
        EXPECT_FALSE(ParseInt64(bad)) << bad;
}

TEST(TimeSpanParts, AreTheComponentsWithoutLeadingDays) {
    TimeSpan s{(26 * 3600 + 5 * 60 + 9) * TimeSpan::TicksPerSecond};
    EXPECT_EQ(s.Days(), 1);
    EXPECT_EQ(s.Hours(), 2);
    EXPECT_EQ(s.Minutes(), 5);
    EXPECT_EQ(s.Seconds(), 9);
}

}  // namespace
