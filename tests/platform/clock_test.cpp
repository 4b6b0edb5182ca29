/*
 * Checks the conversion between calendar fields and ticks, the text form of local time, and the
 * manual and system clocks behind the global Clock. Plain tests work on values or on a clock of
 * their own. Those that swap the global source use a fixture that puts the system clock back
 * afterwards, and the time zone fixture restores TZ as well. The last test lets a headless run
 * drive a manual clock and reads the time seen at each frame.
 */
#include "platform/device/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/headless/headless_runner.h"

using namespace platform;

namespace {

// A calendar time and its tick count, checked in both directions.
struct CivilCase {
    CivilTime civil;
    int64_t ticks;
};

TEST(Clock, CalendarAndTicksAgreeAcrossTheWholeRange) {
    // The rows take in both ends of the range, tick 0 and the last tick of year 9999, and the days
    // around the end of February in leap years. 2000 is one because it divides by 400.
    const CivilCase cases[] = {
        {{1, 1, 1, 0, 0, 0, 0}, 0},
        {{1970, 1, 1, 0, 0, 0, 0}, kUnixEpochTicks},
        // The reward time's stored form of 2024-01-01 12:00 UTC is u - 2^63 = -8584974964854775808.
        {{2024, 1, 1, 12, 0, 0, 0}, 638'397'072'000'000'000},
        {{2024, 2, 29, 23, 59, 59, 0}, 638'448'479'990'000'000},
        {{2000, 3, 1, 0, 0, 0, 0}, 630'874'656'000'000'000},
        {{9999, 12, 31, 23, 59, 59, kTicksPerSecond - 1}, kMaxTicks},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TicksFromCivil(c.civil), c.ticks) << c.civil.year << "-" << c.civil.month;
        const CivilTime back = CivilFromTicks(c.ticks);
        EXPECT_EQ(std::vector<int64_t>({back.year, back.month, back.day, back.hour, back.minute, back.second,
                                        back.subsecondTicks}),
                  std::vector<int64_t>({c.civil.year, c.civil.month, c.civil.day, c.civil.hour,
                                        c.civil.minute, c.civil.second, c.civil.subsecondTicks}))
            << c.ticks;
    }
    // Every day of a leap and a common year follows the one before.
    for (int64_t day = TicksFromCivil({1999, 12, 31}); day < TicksFromCivil({2001, 1, 2});
         day += kTicksPerDay) {
        // Runs from 1999-12-31 through 2001-01-01, so it crosses 29 February and two year ends.
        // The day number must rise by one or fall back to 1.
        const CivilTime today = CivilFromTicks(day), tomorrow = CivilFromTicks(day + kTicksPerDay);
        EXPECT_EQ(TicksFromCivil(tomorrow) - TicksFromCivil(today), kTicksPerDay);
        EXPECT_TRUE(tomorrow.day == today.day + 1 || tomorrow.day == 1) << today.year << "-" << today.month;
    }
}

TEST(Clock, FormatsWallTimeWithItsOffset) {
    // The fraction is one tick short of a full second, and the text must still say 07: it is cut
    // off, not rounded up. The time passed in is already local, so the offset changes only the
    // suffix.
    const int64_t t = TicksFromCivil({2024, 1, 1, 9, 5, 7, 9'999'999});
    EXPECT_EQ(FormatLocalTime(t, 0), "2024-01-01T09:05:07+00:00");
    EXPECT_EQ(FormatLocalTime(t, 2 * 3600), "2024-01-01T09:05:07+02:00");
    EXPECT_EQ(FormatLocalTime(t, -(3 * 3600 + 30 * 60)), "2024-01-01T09:05:07-03:30");
}

TEST(Clock, ManualClockAdvancesByExactFractions) {
    ManualClock clock(kUnixEpochTicks, 0);
    // A sixtieth of a second is 166,666 and two thirds ticks. Dropping the fraction each time
    // would lose 40 ticks a second, so the clock has to carry it over between calls.
    for (int i = 0; i < 60; ++i) clock.Advance(1, 60);
    EXPECT_EQ(clock.UtcNow(), kUnixEpochTicks + kTicksPerSecond);
    // A day of frames lands on the exact day, with no drift.
    for (int i = 0; i < 86'400 * 60 - 60; ++i) clock.Advance(1, 60);
    EXPECT_EQ(clock.UtcNow(), kUnixEpochTicks + kTicksPerDay);
    // 7/3 s is 23,333,333 and a third ticks. Going back by the same amount must land on the exact
    // day again.
    clock.Advance(7, 3);
    EXPECT_EQ(clock.UtcNow(), kUnixEpochTicks + kTicksPerDay + 23'333'333);
    clock.Advance(-7, 3);
    EXPECT_EQ(clock.UtcNow(), kUnixEpochTicks + kTicksPerDay);
    clock.Set(5);
    clock.Advance(1, 3);
    EXPECT_EQ(clock.UtcNow(), 5 + 3'333'333);
}

// The clock source is global, so each test that replaces it must hand it back, or later tests
// would read a stopped clock.
class ReplacedClock : public ::testing::Test {
  protected:
    void TearDown() override { Clock::SetSource(nullptr); }
};

TEST_F(ReplacedClock, LocalTimeIsUtcPlusTheOffsetAndBack) {
    const int64_t utc = TicksFromCivil({2024, 1, 1, 12, 0, 0});
    auto clock = std::make_shared<ManualClock>(utc, 2 * 3600);
    Clock::SetSource(clock);
    EXPECT_EQ(Clock::UtcNow(), utc);
    EXPECT_EQ(Clock::LocalNow(), TicksFromCivil({2024, 1, 1, 14, 0, 0}));
    EXPECT_EQ(Clock::UtcOffsetSeconds(), 7200);
    EXPECT_EQ(Clock::ToUtc(Clock::LocalNow()), utc);
    // The test keeps its own pointer to the installed clock, so the new offset shows through Clock
    // at once: 12:00 UTC becomes 07:00.
    clock->SetUtcOffsetSeconds(-5 * 3600);
    EXPECT_EQ(Clock::LocalNow(), TicksFromCivil({2024, 1, 1, 7, 0, 0}));

    // Going back to the system clock.
    Clock::SetSource(nullptr);
    const int64_t systemSeconds = (Clock::UtcNow() - kUnixEpochTicks) / kTicksPerSecond;
    // The two clocks are read at slightly different moments, hence the margin of five seconds.
    EXPECT_NEAR(static_cast<double>(systemSeconds), static_cast<double>(std::time(nullptr)), 5.0);
}

// Sets TZ for one test and puts it back.
class TimeZone : public ReplacedClock {
  protected:
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
    }
    void TearDown() override {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        // The C library takes up a changed TZ when tzset runs, so each change to the variable is
        // followed by it.
        tzset();
        ReplacedClock::TearDown();
    }
    static void Use(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }

  private:
    // Empty when TZ was not set at all, which tells the teardown to unset it instead of storing an
    // empty value.
    std::optional<std::string> saved_;
};

TEST_F(TimeZone, SystemClockFollowsTheZoneAndItsSummerTime) {
    // Central European rules spelled out, so no zone database is needed.
    Use("CET-1CEST,M3.5.0,M10.5.0/3");
    // This one object is used again after the switch to UTC0 below, so the zone must be looked up
    // at each call and not kept from construction.
    const SystemClock system;
    EXPECT_EQ(system.UtcOffsetSecondsAt(TicksFromCivil({2024, 1, 15, 12, 0, 0})), 3600);
    EXPECT_EQ(system.UtcOffsetSecondsAt(TicksFromCivil({2024, 7, 15, 12, 0, 0})), 7200);
    // Summer time begins at 01:00 UTC on the last Sunday of March.
    EXPECT_EQ(system.UtcOffsetSecondsAt(TicksFromCivil({2024, 3, 31, 0, 59, 59})), 3600);
    EXPECT_EQ(system.UtcOffsetSecondsAt(TicksFromCivil({2024, 3, 31, 1, 0, 0})), 7200);
    Clock::SetSource(std::make_shared<SystemClock>());
    // The offset must be that of the converted moment, not of today: noon local time is 10:00 UTC
    // in July but 11:00 UTC in January.
    const int64_t summerUtc = TicksFromCivil({2024, 7, 15, 10, 0, 0});
    EXPECT_EQ(Clock::ToLocal(summerUtc), TicksFromCivil({2024, 7, 15, 12, 0, 0}));
    EXPECT_EQ(Clock::ToUtc(TicksFromCivil({2024, 7, 15, 12, 0, 0})), summerUtc);
    EXPECT_EQ(Clock::ToUtc(TicksFromCivil({2024, 1, 15, 12, 0, 0})), TicksFromCivil({2024, 1, 15, 11, 0, 0}));

    Use("UTC0");
    EXPECT_EQ(system.UtcOffsetSecondsAt(TicksFromCivil({2024, 7, 15, 12, 0, 0})), 0);
}

TEST_F(ReplacedClock, HeadlessRunMovesTheClockOnByOneFrameBeforeEachFrame) {
    Runtime::Reset();
    HeadlessConfig config;
    config.frames = 120;
    config.clock = std::make_shared<ManualClock>(kHeadlessClockStart, 3600);
    // The run advances the same object that Clock reads, so the hook below sees each step of it.
    Clock::SetSource(config.clock);
    std::vector<int64_t> seen;
    config.beforeInput = [&] { seen.push_back(Clock::UtcNow() - kHeadlessClockStart); };
    EXPECT_EQ(RunHeadless(config), 120);
    ASSERT_EQ(seen.size(), 120u);
    // The first frame already sees a sixtieth of a second, in whole ticks, because the clock moves
    // before the hook runs. By the sixtieth frame the carried fractions add up to an exact second.
    EXPECT_EQ(seen[0], kTicksPerSecond / 60);
    EXPECT_EQ(seen[59], kTicksPerSecond);
    EXPECT_EQ(seen[119], 2 * kTicksPerSecond);
    EXPECT_EQ(FormatLocalTime(Clock::LocalNow(), Clock::UtcOffsetSeconds()), "2025-01-01T01:00:02+01:00");
    Runtime::Reset();
}

}  // namespace
