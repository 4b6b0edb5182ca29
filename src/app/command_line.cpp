/*
 * Turns the argument list into an Options value, or into one message about the first thing wrong
 * with it. ParseCommandLine splits an argument into name and value, looks the name up in kOptions
 * and calls that row's apply function, which checks the value and stores it. UsageText prints the
 * same table, so a row added there is both accepted and listed. Options may come in any order, so
 * a rule that ties two of them together has to wait until the loop has read them all.
 */
#include "app/command_line.h"

#include <cstddef>
#include <limits>
#include <set>
#include <string_view>

#include "platform/core/text.h"

namespace {

// Both limits are inclusive and hold for width and height alike. The --size help repeats them as
// plain text, so change the two together.
constexpr int kMinSize = 64;
constexpr int kMaxSize = 8192;
// 840 minutes, inclusive. It is compared before the sign is applied, so it limits both directions.
constexpr int kMaxOffsetMinutes = 14 * 60;
// The --frame-rate help repeats this limit as plain text.
constexpr int kMaxFrameRate = 1000;
constexpr const char* kClockFormat = "YYYY-MM-DDTHH:MM:SS\u00b1HH:MM";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view s) {
    // Without this an empty text would pass the loop and count as the number 0.
    if (s.empty()) return false;
    for (char c : s)
        if (!IsDigit(c)) return false;
    return true;
}

// Digits only (no sign, no spaces). False on anything else or on overflow (then `overflow` is set).
bool ParseUnsigned(std::string_view s, uint64_t& value, bool& overflow) {
    // Cleared first, so a false result with this still false means the text was not a number. The
    // value is written only on success. The digit check covers the whole text before any
    // arithmetic, so a long number with a letter at its end is malformed, not too large.
    overflow = false;
    if (!AllDigits(s)) return false;
    uint64_t v = 0;
    for (char c : s) {
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests v * 10 + digit against the maximum without computing it, since unsigned arithmetic
        // would wrap silently. The maximum is 18446744073709551615: after 1844674407370955161 a
        // final 5 still fits, while for a 6 the limit drops to 1844674407370955160 and the number
        // is refused.
        if (v > (std::numeric_limits<uint64_t>::max() - digit) / 10) {
            overflow = true;
            return false;
        }
        v = v * 10 + digit;
    }
    value = v;
    return true;
}

// An argument as an error quotes it: the start of it, however long it is.
std::string Quoted(std::string_view s) {
    // Appended, not `"'" + ...`: GCC 12 at -O3 warns falsely (-Wrestrict) on prepending to a temporary.
    std::string quoted = "'";
    quoted += platform::Excerpt(s);
    quoted += '\'';
    return quoted;
}

// The full 64-bit range is accepted. Zero is a seed like the others, distinct from no seed because
// the field is optional.
bool ParseSeed(std::string_view text, Options& out, std::string& why) {
    uint64_t v = 0;
    bool overflow = false;
    if (!ParseUnsigned(text, v, overflow)) {
        why = overflow ? Quoted(text) + " does not fit in 64 bits" : Quoted(text) + " is not a whole number";
        return false;
    }
    out.seed = v;
    return true;
}

bool ParseFrames(std::string_view text, Options& out, std::string& why) {
    uint64_t v = 0;
    bool overflow = false;
    // The minus sign is taken off here so that "-5" and "-0" are reported as not positive. "-abc"
    // is still not a whole number.
    const bool negative = !text.empty() && text[0] == '-';
    if (!ParseUnsigned(negative ? text.substr(1) : text, v, overflow)) {
        why = overflow ? Quoted(text) + " is too large" : Quoted(text) + " is not a whole number";
        return false;
    }
    if (negative || v == 0) {
        why = Quoted(text) + " is not positive";
        return false;
    }
    // The field is signed: 9223372036854775808 fits the unsigned parse but would not fit here.
    if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        why = Quoted(text) + " is too large";
        return false;
    }
    out.frames = static_cast<int64_t>(v);
    return true;
}

bool ParseFrameRate(std::string_view text, Options& out, std::string& why) {
    uint64_t v = 0;
    bool overflow = false;
    // Overflow is let past this test on purpose: a number too big for 64 bits is still a number,
    // so it gets the range message below.
    if (!ParseUnsigned(text, v, overflow) && !overflow) {
        why = Quoted(text) + " is not a whole number";
        return false;
    }
    if (overflow || v < 1 || v > kMaxFrameRate) {
        why = platform::Excerpt(text) + " is outside 1.." + std::to_string(kMaxFrameRate);
        return false;
    }
    out.frameRate = static_cast<int>(v);
    return true;
}

// The word in which starts the message, so a width of 32 gives "width 32 is outside 64..8192".
bool ParseDimension(std::string_view text, const char* which, int& value, std::string& why) {
    uint64_t v = 0;
    bool overflow = false;
    if (!ParseUnsigned(text, v, overflow) && !overflow) {
        why = std::string(which) + " " + Quoted(text) + " is not a whole number";
        return false;
    }
    if (overflow || v < kMinSize || v > kMaxSize) {
        why = std::string(which) + " " + platform::Excerpt(text) + " is outside " + std::to_string(kMinSize) +
              ".." + std::to_string(kMaxSize);
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

bool ParseSize(std::string_view text, Options& out, std::string& why) {
    // Splits at the first lowercase x. In "640x480x2" the height becomes "480x2", which the digit
    // check refuses.
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) {
        why = Quoted(text) + " is not WIDTHxHEIGHT";
        return false;
    }
    // Held in locals until both have passed, so a bad height does not leave a new width in out.
    int width = 0, height = 0;
    if (!ParseDimension(text.substr(0, x), "width", width, why)) return false;
    if (!ParseDimension(text.substr(x + 1), "height", height, why)) return false;
    out.width = width;
    out.height = height;
    return true;
}

bool IsLeapYear(int y) {
    // 2024 and 2000 are leap years, 1900 is not.
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must already be within 1..12, as it indexes the table.
int DaysInMonth(int y, int m) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// Days from 1970-01-01 to the given proleptic Gregorian date (negative before it).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March here, which puts the leap day at the very end of a year.
    // January and February therefore belong to the year before.
    y -= m <= 2 ? 1 : 0;
    // Blocks of 400 years, after which the calendar repeats. Subtracting 399 makes the division
    // round down for negative years, so the year within the block stays in 0..399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of the March-based year, from 0. The month index runs from 0 for March to 11 for
    // February, and (153 * index + 2) / 5 gives the days before that month: 0 for March, 31 for
    // April, 61 for May.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A block has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
    // 1970-01-01 the block is 4, the year within it 369 and the day 306, which makes 584388 +
    // 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

std::string TwoDigits(int v) {
    std::string digits = v < 10 ? "0" : "";
    digits += std::to_string(v);
    return digits;
}

// Checks the shape first, then the range of one field after another, and converts last. Later
// steps rely on earlier ones, so out.clock is set only once everything has passed.
bool ParseClock(std::string_view text, Options& out, std::string& why) {
    // Fixed layout: digits everywhere except these separator positions.
    static constexpr std::string_view kLayout = "dddd-dd-ddTdd:dd:dd?dd:dd";
    // The length must match before the loop, which indexes the text by positions in the layout.
    // The loop stops at the first mismatch.
    bool shapeOk = text.size() == kLayout.size();
    for (std::size_t i = 0; shapeOk && i < kLayout.size(); ++i) {
        const char want = kLayout[i];
        if (want == 'd')
            shapeOk = IsDigit(text[i]);
        else if (want == '?')
            shapeOk = text[i] == '+' || text[i] == '-';
        else
            shapeOk = text[i] == want;
    }
    if (!shapeOk) {
        why = Quoted(text) + " is not " + kClockFormat;
        return false;
    }
    // Relies on the shape check: the characters it reads are known to be digits, and four of them
    // at most cannot overflow an int.
    auto field = [&](std::size_t pos, std::size_t len) {
        int v = 0;
        for (std::size_t i = pos; i < pos + len; ++i) v = v * 10 + (text[i] - '0');
        return v;
    };
    const int year = field(0, 4), month = field(5, 2), day = field(8, 2);
    const int hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
    const bool east = text[19] == '+';
    const int offHours = field(20, 2), offMinutes = field(23, 2);

    // The daily reward keeps its times in years 0001 to 9999; a clock outside them has no next reward.
    if (year < 1) {
        why = "year 0000 is not 0001..9999";
        return false;
    }
    if (month < 1 || month > 12) {
        why = "month " + TwoDigits(month) + " is not 01..12";
        return false;
    }
    // Must follow the month check, because the month indexes a table. For 2025-02-29 the result is
    // 28, and the message reads "day 29 is not in 2025-02 (01..28)".
    const int monthDays = DaysInMonth(year, month);
    if (day < 1 || day > monthDays) {
        why = "day " + TwoDigits(day) + " is not in " + std::string(text.substr(0, 7)) + " (01.." +
              std::to_string(monthDays) + ")";
        return false;
    }
    if (hour > 23) {
        why = "hour " + TwoDigits(hour) + " is not 00..23";
        return false;
    }
    if (minute > 59) {
        why = "minute " + TwoDigits(minute) + " is not 00..59";
        return false;
    }
    // A leap second, written as 60, is refused too.
    if (second > 59) {
        why = "second " + TwoDigits(second) + " is not 00..59";
        return false;
    }
    const std::string offsetText(text.substr(19));
    // Checked before the sum, where +01:75 would otherwise pass as 135 minutes.
    if (offMinutes > 59) {
        why = "offset " + offsetText + " has minutes " + TwoDigits(offMinutes) + ", not 00..59";
        return false;
    }
    const int offset = offHours * 60 + offMinutes;
    if (offset > kMaxOffsetMinutes) {
        why = "offset " + offsetText + " is beyond \u00b114:00";
        return false;
    }
    // The offset is stored beside the local time, not subtracted from it.
    // 2025-01-01T00:00:00+02:00 is day 20089, so it gives 1735689600 seconds and an offset of 120
    // minutes. The 64-bit day count keeps the multiplication from overflowing an int.
    const int64_t days = DaysFromCivil(year, month, day);
    out.clock = ClockSetting{days * 86400 + hour * 3600 + minute * 60 + second, east ? offset : -offset};
    return true;
}

constexpr int kMaxCheckAttempts = 1'000'000;

bool ParseCheckLevels(std::string_view text, Options& out, std::string& why) {
    // An empty value is how a left-out number arrives here. The help quotes the same default of
    // 200.
    if (text.empty()) {
        out.checkLevels = 200;
        return true;
    }
    uint64_t v = 0;
    bool overflow = false;
    if (!ParseUnsigned(text, v, overflow) && !overflow) {
        why = Quoted(text) + " is not a whole number";
        return false;
    }
    // The upper limit also keeps the later cast within an int.
    if (overflow || v < 1 || v > static_cast<uint64_t>(kMaxCheckAttempts)) {
        why = platform::Excerpt(text) + " is outside 1.." + std::to_string(kMaxCheckAttempts);
        return false;
    }
    out.checkLevels = static_cast<int>(v);
    return true;
}

// Empty text is refused because an empty string in Options means the option was not given. Nothing
// else about the text is checked here, not even whether a file exists.
bool TakeText(std::string_view text, std::string& field, std::string& why) {
    if (text.empty()) {
        why = "empty value";
        return false;
    }
    field = std::string(text);
    return true;
}

// One row of the option table. apply is a plain function pointer, so its lambdas cannot capture
// anything. A flag's lambda returns its own assignment, which stores true and reports success in
// one go.
struct OptionInfo {
    const char* name;
    const char* valueName;  // null for a flag; in brackets when it may be left out
    const char* help;
    // Applies the value (flags get an empty one); false with `why` set when it is bad.
    bool (*apply)(std::string_view value, Options& out, std::string& why);
};

// In the order --help lists them.
const OptionInfo kOptions[] = {
    {"--headless", nullptr, "no window or audio device; frames are stepped at a fixed 1/60 s",
     [](std::string_view, Options& o, std::string&) { return o.headless = true; }},
    {"--frame-rate", "HZ",
     "headless frames of 1/HZ s instead of 1/60 s, HZ 1..1000 (a slow or a fast device)",
     [](std::string_view v, Options& o, std::string& why) { return ParseFrameRate(v, o, why); }},
    {"--seed", "N", "seed the random source (unsigned 64-bit) instead of entropy",
     [](std::string_view v, Options& o, std::string& why) { return ParseSeed(v, o, why); }},
    {"--data-dir", "DIR", "keep prefs and files in DIR (default $XDG_DATA_HOME/tumbleron)",
     [](std::string_view v, Options& o, std::string& why) { return TakeText(v, o.dataDir, why); }},
    {"--frames", "N", "stop after N frames (N > 0)",
     [](std::string_view v, Options& o, std::string& why) { return ParseFrames(v, o, why); }},
    {"--script", "FILE",
     "play the input scripted in FILE: lines 'FRAME ACTION ARGS' with down, move, up, swipe, tap, click, "
     "key back, capture, hitch SECONDS (that frame lasts SECONDS), quit",
     [](std::string_view v, Options& o, std::string& why) { return TakeText(v, o.scriptPath, why); }},
    {"--autoplay", nullptr, "the built-in player plays",
     [](std::string_view, Options& o, std::string&) { return o.autoplay = true; }},
    {"--explore", nullptr,
     "with --autoplay: the player also presses about the interface between levels and misses now and then",
     [](std::string_view, Options& o, std::string&) { return o.explore = true; }},
    {"--trace", "FILE", "write the trace as JSON Lines to FILE (- for stdout)",
     [](std::string_view v, Options& o, std::string& why) { return TakeText(v, o.tracePath, why); }},
    {"--screen", "NAME", "start on screen NAME (Splash, Gameplay, Character) instead of the splash screen",
     [](std::string_view v, Options& o, std::string& why) { return TakeText(v, o.screen, why); }},
    {"--size", "WxH", "window or headless screen size, each 64..8192 (default 540x960)",
     [](std::string_view v, Options& o, std::string& why) { return ParseSize(v, o, why); }},
    {"--fullscreen", nullptr, "open the window full screen (F11 switches)",
     [](std::string_view, Options& o, std::string&) { return o.fullscreen = true; }},
    {"--clock", kClockFormat,
     "device clock start and UTC offset (headless: 2025-01-01T00:00:00+00:00 unless given)",
     [](std::string_view v, Options& o, std::string& why) { return ParseClock(v, o, why); }},
    {"--offline", nullptr, "the device reports no network: no advertisement loads",
     [](std::string_view, Options& o, std::string&) { return o.offline = true; }},
    {"--fixed-step", nullptr, "window frames move game time on by exactly 1/60 s (repeatable demos, tests)",
     [](std::string_view, Options& o, std::string&) { return o.fixedStep = true; }},
    {"--record", "FILE", "write what the run needs to be played again to FILE (a bug report)",
     [](std::string_view v, Options& o, std::string& why) { return TakeText(v, o.recordPath, why); }},
    {"--replay", "FILE", "play a recorded run again, headless, frame for frame (with --trace, --data-dir)",
     [](std::string_view v, Options& o, std::string& why) { return TakeText(v, o.replayPath, why); }},
    {"--check-levels", "[N]",
     "check the level table: N generated attempts a row (default 200, seeds 1..N), each searched for a line "
     "the ball can take with exact timing and as a person plays; one line a row, exit 1 if any has none",
     [](std::string_view v, Options& o, std::string& why) { return ParseCheckLevels(v, o, why); }},
    {"--help", nullptr, "print this help and exit",
     [](std::string_view, Options& o, std::string&) { return o.help = true; }},
};

// Names must match whole, dashes included, so an abbreviation such as "--head" finds nothing and
// gives null.
const OptionInfo* FindOption(std::string_view name) {
    for (const OptionInfo& option : kOptions)
        if (name == option.name) return &option;
    return nullptr;
}

}  // namespace

bool ParseCommandLine(int argc, const char* const* argv, Options& out, std::string& error) {
    // Holds views of the names in kOptions, which outlive it. A repeat is refused whichever way
    // its value is written.
    std::set<std::string_view> seen;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Also refuses a bare "--" and short forms such as "-h".
        if (arg.size() < 3 || arg.substr(0, 2) != "--") {
            error = "unexpected argument " + Quoted(arg) + " (options start with --; see --help)";
            return false;
        }
        // Only the first equals sign splits, so "--trace=a=b" has the value "a=b". With none, eq
        // is npos and the substr below takes the whole argument.
        const std::size_t eq = arg.find('=');
        const std::string_view name = arg.substr(0, eq);
        const OptionInfo* option = FindOption(name);
        if (option == nullptr) {
            error = "unknown option " + Quoted(name) + " (see --help)";
            return false;
        }
        const std::string label(name);
        if (!seen.insert(option->name).second) {
            error = label + ": given more than once";
            return false;
        }
        std::string_view value;
        if (option->valueName == nullptr) {
            // Even "--headless=" is refused, as the sign alone counts as giving a value.
            if (eq != std::string_view::npos) {
                error = label + ": takes no value";
                return false;
            }
        } else if (eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            // Passed on, this empty value would look like a left-out one and silently select the
            // default. Options that require a value need no test here, as their apply functions
            // refuse empty text.
            if (value.empty() && option->valueName[0] == '[') {
                error = label + ": empty value";
                return false;
            }
        } else if (option->valueName[0] == '[') {
            // A value that may be left out: the next argument, unless it is an option.
            if (i + 1 < argc && std::string_view(argv[i + 1]).substr(0, 2) != "--") value = argv[++i];
        } else {
            // A following option means the value was left out, not that the option is the value.
            const bool haveNext = i + 1 < argc && std::string_view(argv[i + 1]).substr(0, 2) != "--";
            // Only two dashes mark an option: "--trace -" keeps its value, and "--frames -5" gets
            // as far as ParseFrames and its own message. A value that really starts with two
            // dashes has to be given with the equals sign.
            if (!haveNext) {
                error = label + ": missing value " + option->valueName;
                return false;
            }
            // Moves i past the value, so the loop does not take it for the next option.
            value = argv[++i];
        }
        std::string why;
        if (!option->apply(value, out, why)) {
            error = label + ": " + why;
            return false;
        }
    }
    // A window's frames follow the wall clock (or 1/60 s with --fixed-step): only a headless run can be
    // told how long they are.
    if (out.frameRate && !out.headless) {
        error = "--frame-rate: only with --headless";
        return false;
    }
    return true;
}

// Builds each line from the table, with the help text starting at a shared column.
std::string UsageText() {
    std::string text =
        "usage: tumbleron [options]\n"
        "Tumbleron, a one-finger arcade runner. The game window opens on the splash screen;\n"
        "with --headless it plays with no window, at a fixed 1/60 s a frame (or --frame-rate).\n";
    for (const OptionInfo& option : kOptions) {
        std::string head = std::string("  ") + option.name;
        if (option.valueName != nullptr) head += std::string(" ") + option.valueName;
        std::size_t columns = 0;  // UTF-8: count lead bytes only ('±' is two bytes, one column)
        for (char c : head)
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++columns;
        // Pads to 37 columns, or adds a single space when the left part is already that wide, so
        // the two never run together. "  --help" takes 8 columns and gets 29 spaces; the --clock
        // line takes 35 and gets 2, where a count of bytes would give it only 1 and shift its help
        // text.
        head += columns < 37 ? std::string(37 - columns, ' ') : std::string(" ");
        text += head + option.help + "\n";
    }
    return text;
}
