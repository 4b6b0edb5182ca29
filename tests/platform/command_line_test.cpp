/*
 * Checks how a list of command line words becomes either options or one error message, and how the
 * default data directory follows from the environment. Tests pass their words through one helper
 * that builds an argv and hands back outcome, options and message together, so each parse starts
 * from fresh options. Most messages are compared character for character, which makes their
 * wording part of what is tested. The usage text is held against both a fixed set of names and the
 * parser itself. The data directory test changes process-wide variables, so its fixture saves them
 * before the body and puts them back afterwards.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/device/data_dir.h"

namespace {

// The outputs of one ParseCommandLine call, kept together so that a test can read an option or a
// message from a single expression.
struct Parsed {
    bool ok = false;
    Options options;
    std::string error;
};

// Slot 0 holds a program name, as in main, so Parse({}) passes a count of 1. The pointers lead
// into the strings of args, which must outlive the call. No null pointer follows the last one, so
// the count is the parser's only bound.
Parsed Parse(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"tumbleron"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    Parsed p;
    p.ok = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), p.options, p.error);
    return p;
}

// Brackets around each argument keep blanks and empty values visible in a failure: {"--seed", "
// 7"} prints as [--seed] [ 7].
std::string Describe(const std::vector<std::string>& args) {
    std::string s;
    for (const std::string& a : args) s += "[" + a + "] ";
    return s;
}

TEST(CommandLine, NoArgumentsLeavesDefaults) {
    const Parsed p = Parse({});
    ASSERT_TRUE(p.ok) << p.error;
    const Options& o = p.options;
    EXPECT_FALSE(o.headless || o.autoplay || o.help);
    // An option left out holds no value at all, which keeps it distinct from one given as 0.
    EXPECT_FALSE(o.seed || o.frames || o.clock || o.frameRate);
    EXPECT_TRUE(o.dataDir.empty() && o.scriptPath.empty() && o.tracePath.empty() && o.screen.empty());
    EXPECT_EQ(o.width, 540);
    EXPECT_EQ(o.height, 960);
}

// Both spellings of the same command line must pass these checks. ASSERT needs a function
// returning void and leaves just this helper, not the calling test, so the callers do nothing
// after it.
void ExpectEveryOption(const Parsed& p) {
    ASSERT_TRUE(p.ok) << p.error;
    const Options& o = p.options;
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.autoplay);
    EXPECT_TRUE(o.help);
    // 2^64 - 1, the largest uint64_t; it would not fit a signed 64-bit type.
    EXPECT_EQ(o.seed, std::optional<uint64_t>(18446744073709551615ull));
    EXPECT_EQ(o.frames, std::optional<int64_t>(600));
    EXPECT_EQ(o.frameRate, std::optional<int>(144));
    EXPECT_EQ(o.dataDir, "/tmp/tumble data");
    EXPECT_EQ(o.scriptPath, "runs/a=b.txt");  // only the first '=' splits
    EXPECT_EQ(o.tracePath, "-");
    EXPECT_EQ(o.screen, "Game");
    EXPECT_EQ(o.width, 1080);
    EXPECT_EQ(o.height, 1920);
    // Asserted rather than expected, because the next lines dereference it.
    ASSERT_TRUE(o.clock);
    // The date and time as written, counted from 1970 without subtracting the offset. The second
    // after it, 2028-03-01T00:00:00, begins day 21244, and 21244 * 86400 - 1 = 1835481599.
    EXPECT_EQ(o.clock->localEpochSeconds, 1835481599);
    EXPECT_EQ(o.clock->utcOffsetMinutes, 330);
}

TEST(CommandLine, EveryOptionWithSeparateValues) {
    ExpectEveryOption(Parse({"--headless",
                             "--seed",
                             "18446744073709551615",
                             "--data-dir",
                             "/tmp/tumble data",
                             "--frames",
                             "600",
                             "--script",
                             "runs/a=b.txt",
                             "--autoplay",
                             "--trace",
                             "-",
                             "--screen",
                             "Game",
                             "--size",
                             "1080x1920",
                             "--clock",
                             "2028-02-29T23:59:59+05:30",
                             "--frame-rate",
                             "144",
                             "--help"}));
}

TEST(CommandLine, EveryOptionWithEqualsForm) {
    // The options stand in the reverse order of the test above. --help comes first here and must
    // not end the parsing, and --frame-rate precedes --headless, so whether the two go together
    // can be decided only after all arguments are read.
    ExpectEveryOption(
        Parse({"--help", "--frame-rate=144", "--clock=2028-02-29T23:59:59+05:30", "--size=1080x1920",
               "--screen=Game", "--trace=-", "--autoplay", "--script=runs/a=b.txt", "--frames=600",
               "--data-dir=/tmp/tumble data", "--seed=18446744073709551615", "--headless"}));
}

// A bare --check-levels means 200. The next word is taken as the count unless it starts with "--",
// so "0" and "x" are refused as bad counts instead of being left over as stray arguments.
TEST(CommandLine, CheckLevelsTakesAnOptionalCount) {
    EXPECT_EQ(Parse({"--check-levels"}).options.checkLevels, std::optional<int>(200));
    EXPECT_EQ(Parse({"--check-levels", "--headless"}).options.checkLevels, std::optional<int>(200));
    EXPECT_EQ(Parse({"--check-levels", "7", "--headless"}).options.checkLevels, std::optional<int>(7));
    EXPECT_EQ(Parse({"--check-levels=12"}).options.checkLevels, std::optional<int>(12));
    EXPECT_FALSE(Parse({}).options.checkLevels);
    EXPECT_EQ(Parse({"--check-levels", "0"}).error, "--check-levels: 0 is outside 1..1000000");
    EXPECT_EQ(Parse({"--check-levels", "x"}).error, "--check-levels: 'x' is not a whole number");
    // An equals sign with nothing after it is an error and does not fall back to 200.
    EXPECT_EQ(Parse({"--check-levels="}).error, "--check-levels: empty value");
}

TEST(CommandLine, ValueMayLookLikeANegativeNumberOrADash) {
    // Only "--" marks the next option; "-" and "-5" are values.
    EXPECT_EQ(Parse({"--trace", "-"}).options.tracePath, "-");
    // The complaint is about the value, not a missing one, which shows that "-5" was taken as the
    // value of --frames.
    EXPECT_EQ(Parse({"--frames", "-5"}).error, "--frames: '-5' is not positive");
}

// Each row holds one mistake and the exact message for it. Flags tell "--help=" from "--help", so
// an empty value still counts as a value. Numbers sit just past their limits: 9223372036854775808
// is 2^63, one more than an int64_t holds, and 18446744073709551616 is 2^64. A width of twenty
// nines fits no 64-bit integer, yet it must be reported as out of range, not as something other
// than a number.
TEST(CommandLine, ErrorsNameTheOptionAndWhy) {
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        // unknown options and stray arguments
        {{"--bogus"}, "unknown option '--bogus' (see --help)"},
        {{"--bogus=3"}, "unknown option '--bogus' (see --help)"},
        {{"--Headless"}, "unknown option '--Headless' (see --help)"},
        {{"-h"}, "unexpected argument '-h' (options start with --; see --help)"},
        {{"--"}, "unexpected argument '--' (options start with --; see --help)"},
        {{"--headless", "level2"}, "unexpected argument 'level2' (options start with --; see --help)"},
        {{"--seed", "1", "2"}, "unexpected argument '2' (options start with --; see --help)"},
        // missing and empty values
        {{"--seed"}, "--seed: missing value N"},
        {{"--script", "--headless"}, "--script: missing value FILE"},
        {{"--clock"}, "--clock: missing value YYYY-MM-DDTHH:MM:SS\u00b1HH:MM"},
        {{"--seed="}, "--seed: '' is not a whole number"},
        {{"--data-dir="}, "--data-dir: empty value"},
        {{"--screen", ""}, "--screen: empty value"},
        // repeats, in either form
        {{"--seed", "1", "--seed", "2"}, "--seed: given more than once"},
        {{"--seed=1", "--seed", "1"}, "--seed: given more than once"},
        {{"--headless", "--autoplay", "--headless"}, "--headless: given more than once"},
        // flags take no value
        {{"--headless=yes"}, "--headless: takes no value"},
        {{"--help="}, "--help: takes no value"},
        // numbers
        {{"--frames", "abc"}, "--frames: 'abc' is not a whole number"},
        {{"--frames", "1.5"}, "--frames: '1.5' is not a whole number"},
        {{"--frames", "+5"}, "--frames: '+5' is not a whole number"},
        {{"--frames", "0"}, "--frames: '0' is not positive"},
        {{"--frames", "9223372036854775808"}, "--frames: '9223372036854775808' is too large"},
        {{"--seed", "-1"}, "--seed: '-1' is not a whole number"},
        {{"--seed", " 7"}, "--seed: ' 7' is not a whole number"},
        {{"--seed", "18446744073709551616"}, "--seed: '18446744073709551616' does not fit in 64 bits"},
        // frame rates, and only headless
        {{"--headless", "--frame-rate", "0"}, "--frame-rate: 0 is outside 1..1000"},
        {{"--headless", "--frame-rate", "1001"}, "--frame-rate: 1001 is outside 1..1000"},
        {{"--headless", "--frame-rate", "29.97"}, "--frame-rate: '29.97' is not a whole number"},
        {{"--headless", "--frame-rate", "-30"}, "--frame-rate: '-30' is not a whole number"},
        {{"--frame-rate", "30"}, "--frame-rate: only with --headless"},
        {{"--frame-rate", "30", "--fixed-step"}, "--frame-rate: only with --headless"},
        // sizes
        {{"--size", "540"}, "--size: '540' is not WIDTHxHEIGHT"},
        {{"--size", "540X960"}, "--size: '540X960' is not WIDTHxHEIGHT"},
        {{"--size", "x960"}, "--size: width '' is not a whole number"},
        {{"--size", "540x960x2"}, "--size: height '960x2' is not a whole number"},
        {{"--size", "63x960"}, "--size: width 63 is outside 64..8192"},
        {{"--size", "540x8193"}, "--size: height 8193 is outside 64..8192"},
        {{"--size", "99999999999999999999x960"}, "--size: width 99999999999999999999 is outside 64..8192"},
    };
    for (const auto& c : cases) {
        const Parsed p = Parse(c.args);
        EXPECT_FALSE(p.ok) << Describe(c.args);
        // Compared in full, so rewording a message in the parser means changing its row here too.
        EXPECT_EQ(p.error, c.error) << Describe(c.args);
    }
}

// A quoted argument is cut to its first 40 bytes, followed by its full length, so the message
// stays short whatever was typed.
TEST(CommandLine, ErrorsQuoteOnlyTheStartOfAHugeArgument) {
    const std::string word(100000, 'w');
    const std::string shown = std::string(40, 'w') + "... (100000 bytes)";
    EXPECT_EQ(Parse({word}).error, "unexpected argument '" + shown + "' (options start with --; see --help)");
    // The two dashes count towards both figures: 2 + 38 letters are shown, out of 100002 bytes.
    EXPECT_EQ(Parse({"--" + word}).error,
              "unknown option '--" + std::string(38, 'w') + "... (100002 bytes)' (see --help)");
    EXPECT_EQ(Parse({"--frames", word}).error, "--frames: '" + shown + "' is not a whole number");
    // The excerpt covers the width alone, without "x960": a 9 and 39 zeros are shown out of 100000
    // digits. The number is far too big for any integer type and is still reported as out of
    // range.
    EXPECT_EQ(Parse({"--size", "9" + std::string(99999, '0') + "x960"}).error,
              "--size: width 9" + std::string(39, '0') + "... (100000 bytes) is outside 64..8192");
}

// 64 and 8192 themselves are accepted, while 63 and 8193 are refused in the table of errors.
// Leading zeros do not make a number octal: "0540" is 540, where octal would give 352.
TEST(CommandLine, SizeBoundsAreInclusive) {
    const struct {
        const char* size;
        int width, height;
    } cases[] = {
        {"64x64", 64, 64}, {"8192x8192", 8192, 8192}, {"0540x0960", 540, 960}, {"64x8192", 64, 8192}};
    for (const auto& c : cases) {
        const Parsed p = Parse({"--size", c.size});
        ASSERT_TRUE(p.ok) << c.size << ": " << p.error;
        EXPECT_EQ(p.options.width, c.width) << c.size;
        EXPECT_EQ(p.options.height, c.height) << c.size;
    }
}

// The seconds are those of the local date and time, and the offset is kept beside them in minutes.
// The sign covers hours and minutes alike, so -03:30 is -(3 * 60 + 30) = -210. Times before 1970
// count down from zero, the last second of 1969 being -1.
TEST(CommandLine, ClockAcceptsValidDatesAndOffsets) {
    const struct {
        const char* clock;
        int64_t localEpochSeconds;
        int utcOffsetMinutes;
    } cases[] = {
        {"1970-01-01T00:00:00+00:00", 0, 0},
        {"1969-12-31T23:59:59-00:00", -1, 0},
        {"2028-02-29T23:59:59+05:30", 1835481599, 330},  // leap day
        {"2000-02-29T00:00:00-03:30", 951782400, -210},  // divisible by 400: leap
        {"2027-03-01T00:00:00+14:00", 1803859200, 840},
        {"2024-12-31T23:59:59-14:00", 1735689599, -840},
        {"1900-03-01T00:00:00+01:00", -2203891200, 60},
        // The ends of the calendar the daily reward stores its times in.
        {"0001-01-01T00:00:00+14:00", -62135596800, 840},
        {"9999-12-31T23:59:59-14:00", 253402300799, -840},
    };
    for (const auto& c : cases) {
        const Parsed p = Parse({std::string("--clock=") + c.clock});
        ASSERT_TRUE(p.ok) << c.clock << ": " << p.error;
        // A successful parse must also have set the clock, which is dereferenced below.
        ASSERT_TRUE(p.options.clock) << c.clock;
        EXPECT_EQ(p.options.clock->localEpochSeconds, c.localEpochSeconds) << c.clock;
        EXPECT_EQ(p.options.clock->utcOffsetMinutes, c.utcOffsetMinutes) << c.clock;
    }
}

// Text of the wrong shape is quoted whole, while text of the right shape with an impossible field
// gets a message naming that field. The month is settled before the day, since the day's upper
// limit depends on it. The offset limit applies to the total, so +14:00 passes in the test above
// while +14:30 and -14:01 do not. A second of 60 is refused, so leap seconds cannot be given.
TEST(CommandLine, ClockRejectsImpossibleDatesAndOffsets) {
    const std::string shape = " is not YYYY-MM-DDTHH:MM:SS\u00b1HH:MM";
    const struct {
        std::string clock;
        std::string error;
    } cases[] = {
        {"2027-02-29T12:00:00+00:00", "day 29 is not in 2027-02 (01..28)"},
        {"2100-02-29T12:00:00+00:00", "day 29 is not in 2100-02 (01..28)"},  // century, not leap
        {"2028-02-30T12:00:00+00:00", "day 30 is not in 2028-02 (01..29)"},
        {"2027-04-31T12:00:00+00:00", "day 31 is not in 2027-04 (01..30)"},
        {"2027-01-00T12:00:00+00:00", "day 00 is not in 2027-01 (01..31)"},
        {"2027-00-10T12:00:00+00:00", "month 00 is not 01..12"},
        {"0000-12-31T23:00:00+00:00", "year 0000 is not 0001..9999"},
        {"2027-13-10T12:00:00+00:00", "month 13 is not 01..12"},
        {"2027-01-10T24:00:00+00:00", "hour 24 is not 00..23"},
        {"2027-01-10T23:60:00+00:00", "minute 60 is not 00..59"},
        {"2027-01-10T23:59:60+00:00", "second 60 is not 00..59"},
        {"2027-01-10T12:00:00+14:30", "offset +14:30 is beyond \u00b114:00"},
        {"2027-01-10T12:00:00-14:01", "offset -14:01 is beyond \u00b114:00"},
        {"2027-01-10T12:00:00+05:60", "offset +05:60 has minutes 60, not 00..59"},
        {"2027-01-10 12:00:00+00:00", "'2027-01-10 12:00:00+00:00'" + shape},
        {"2027-01-10T12:00:00Z", "'2027-01-10T12:00:00Z'" + shape},
        {"2027-01-10T12:00:00", "'2027-01-10T12:00:00'" + shape},
        {"2027-1-10T12:00:00+00:00", "'2027-1-10T12:00:00+00:00'" + shape},
        {"2027-01-10T12:00:00+0000", "'2027-01-10T12:00:00+0000'" + shape},
        {"2027-01-10T12:00:00+00:00 ", "'2027-01-10T12:00:00+00:00 '" + shape},
    };
    for (const auto& c : cases) {
        const Parsed p = Parse({"--clock", c.clock});
        EXPECT_FALSE(p.ok) << c.clock;
        EXPECT_EQ(p.error, "--clock: " + c.error) << c.clock;
    }
}

TEST(CommandLine, UsageListsEachOptionOnceAndOnlyRealOnes) {
    // Adding or removing an option in the usage text means changing this set as well.
    const std::set<std::string> expected = {"--headless",   "--seed",       "--data-dir",    "--frames",
                                            "--script",     "--autoplay",   "--trace",       "--screen",
                                            "--size",       "--clock",      "--offline",     "--help",
                                            "--fullscreen", "--fixed-step", "--frame-rate",  "--explore",
                                            "--record",     "--replay",     "--check-levels"};
    // A multiset keeps repeats, which a set would silently merge.
    std::multiset<std::string> listed;
    std::istringstream lines(UsageText());
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string first;
        // Extraction skips the indentation and stops at the next blank, so an option counts as
        // listed only when it is the first word of its line. A blank line leaves the word empty
        // and is passed over below.
        words >> first;
        if (first.rfind("--", 0) != 0) continue;
        // The appended "=x" may well be wrong for the option, for instance where a flag takes no
        // value. Any complaint other than an unknown option will do.
        listed.insert(first);
        // The parser must know every option the help text offers.
        EXPECT_EQ(Parse({first + "=x"}).error.find("unknown option"), std::string::npos) << first;
    }
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), expected);
    // The comparison of sets misses an option listed twice; the sizes then differ, 20 against 19.
    EXPECT_EQ(listed.size(), expected.size());
}

// Restores the variables DefaultDataDir reads.
class DataDir : public ::testing::Test {
  protected:
    // The environment belongs to the whole process, so without saving and restoring, the last row
    // of the table would leak into later tests.
    void SetUp() override {
        Save("XDG_DATA_HOME", savedXdg_);
        Save("HOME", savedHome_);
    }
    void TearDown() override {
        Restore("XDG_DATA_HOME", savedXdg_);
        Restore("HOME", savedHome_);
    }
    // A null value removes the variable, which is a different case from setting it to "".
    static void Set(const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

  private:
    // The text is copied, because a later setenv or unsetenv may invalidate what getenv returned.
    // An unset variable leaves the slot empty, and Restore then unsets it again.
    static void Save(const char* name, std::optional<std::string>& slot) {
        if (const char* v = std::getenv(name)) slot = v;
    }
    static void Restore(const char* name, const std::optional<std::string>& slot) {
        Set(name, slot ? slot->c_str() : nullptr);
    }
    std::optional<std::string> savedXdg_, savedHome_;
};

// An absolute XDG_DATA_HOME wins, then an absolute HOME with .local/share added, then a directory
// under the working one. Relative and empty values are treated as if unset.
TEST_F(DataDir, PrefersAbsoluteXdgThenHomeThenWorkingDirectory) {
    const struct {
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/data/xdg", "/home/ann", "/data/xdg/tumbleron"},
        {"relative/xdg", "/home/ann", "/home/ann/.local/share/tumbleron"},
        {"", "/home/ann", "/home/ann/.local/share/tumbleron"},
        {nullptr, "/home/ann", "/home/ann/.local/share/tumbleron"},
        {nullptr, nullptr, "./tumbleron-data"},
        {"", "", "./tumbleron-data"},
        {"xdg", "home", "./tumbleron-data"},
        {"/data/xdg", nullptr, "/data/xdg/tumbleron"},
    };
    // Both variables are set or cleared for each row, so nothing carries over from the row before.
    for (const auto& c : cases) {
        Set("XDG_DATA_HOME", c.xdg);
        Set("HOME", c.home);
        EXPECT_EQ(platform::DefaultDataDir(), std::filesystem::path(c.expected))
            << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)") << " HOME=" << (c.home ? c.home : "(unset)");
    }
}

}  // namespace
