/*
 * Checks the input-script parser by comparing its results as text. `Events()` runs `ParseScript`
 * and turns each event into one line through `Show` and `KindName`, while `ErrorOf()` runs the
 * same parse and returns the message of the `ScriptError` it throws. Many tests are tables of a
 * script line and its expected text built on these two helpers, so a change to the format in
 * `Show` changes what the success tables must contain. The fixture near the end writes real files,
 * because `LoadScript` takes a path instead of text.
 */
#include "platform/input/script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using platform::ParseScript;
using platform::ScriptError;
using platform::ScriptEvent;
using platform::ScriptKind;

// The expected strings depend on these numbers: the centre is 270 480, the default swipes are 135
// and 240 pixels long, and messages say "540x960". Changing the size means rewriting those tables.
constexpr int kWidth = 540, kHeight = 960;

// These words exist only for the tests and need not match the script's own: the line "key back"
// shows as "key-back". With no default case, a compiler can warn when a kind is added but not
// named here; a value outside the enum shows as "?".
const char* KindName(ScriptKind kind) {
    switch (kind) {
        case ScriptKind::Down:
            return "down";
        case ScriptKind::Move:
            return "move";
        case ScriptKind::Up:
            return "up";
        case ScriptKind::Tap:
            return "tap";
        case ScriptKind::Click:
            return "click";
        case ScriptKind::KeyBack:
            return "key-back";
        case ScriptKind::Capture:
            return "capture";
        case ScriptKind::Quit:
            return "quit";
        case ScriptKind::Hitch:
            return "hitch";
    }
    return "?";
}

// One event as a line of text, so a mismatch shows the whole event at once.
std::string Show(const ScriptEvent& e) {
    // The frame must stay first and be followed by a space, since the frame-zero test cuts the
    // string there to shift the number.
    std::string s = std::to_string(e.frame) + " " + KindName(e.kind);
    if (e.kind == ScriptKind::Down || e.kind == ScriptKind::Move || e.kind == ScriptKind::Up) {
        char xy[64];
        // %g drops trailing zeros and keeps six significant digits, so 10.0 shows as 10 and 236.25
        // stays whole. Differences beyond the sixth digit don't show.
        std::snprintf(xy, sizeof xy, " %g %g", e.x, e.y);
        s += xy;
    }
    // Printed for whatever kind carries text, so text left on a press or a quit would show up as a
    // mismatch. The brackets make stray spaces in it visible.
    if (!e.text.empty()) s += " [" + e.text + "]";
    if (e.kind == ScriptKind::Hitch) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, " %gs", e.seconds);
        s += seconds;
    }
    // The script line comes last. Events expanded from one line share its number, which lets the
    // sorting test tell where each came from.
    return s + " @" + std::to_string(e.line);
}

std::vector<std::string> ShowAll(const std::vector<ScriptEvent>& events) {
    std::vector<std::string> shown;
    for (const ScriptEvent& e : events) shown.push_back(Show(e));
    return shown;
}

// A ScriptError is not caught here, so a script that unexpectedly fails to parse fails the calling
// test instead of giving an empty list.
std::vector<std::string> Events(const std::string& text, int width = kWidth, int height = kHeight) {
    return ShowAll(ParseScript(text, "script.txt", width, height));
}

// The message a bad script raises, or "" if it parses.
std::string ErrorOf(const std::string& text, int width = kWidth, int height = kHeight) {
    try {
        // The events are dropped, as only the message matters. Exceptions of other types pass
        // through and fail the test.
        ParseScript(text, "script.txt", width, height);
    } catch (const ScriptError& e) {
        return e.what();
    }
    return "";
}

// Each case is a one-line script, hence "@1" throughout. A tap gives two events, the release one
// frame after the press.
TEST(Script, GoodLines) {
    const struct {
        const char* line;
        std::vector<std::string> events;
    } cases[] = {
        {"0 down 10 20", {"1 down 10 20 @1"}},  // frame 0 is before the first frame's input
        {"5 move 0 0", {"5 move 0 0 @1"}},
        {"5 up 540 960", {"5 up 540 960 @1"}},  // the far edges are on the screen
        {"7 down 10.5 .25", {"7 down 10.5 0.25 @1"}},
        {"7 down +3 3.", {"7 down 3 3 @1"}},
        {"007 quit", {"7 quit @1"}},
        {"3 tap 100 200", {"3 down 100 200 @1", "4 up 100 200 @1"}},
        {"8 click playButton", {"8 click [playButton] @1"}},
        {"2 key back", {"2 key-back @1"}},
        {"9 capture ../shots/over.png", {"9 capture [../shots/over.png] @1"}},
        {"12 quit", {"12 quit @1"}},
        {"30 hitch 0.1", {"30 hitch 0.1s @1"}},
        {"30 hitch 60", {"30 hitch 60s @1"}},
        {"0 hitch .25", {"1 hitch 0.25s @1"}},
        {"  4\tdown   1 2\t ", {"4 down 1 2 @1"}},
        {"4 down 1 2\r", {"4 down 1 2 @1"}},  // CRLF scripts
        {"4 down 1 2 # press", {"4 down 1 2 @1"}},
        {"4 down 1 2#press", {"4 down 1 2 @1"}},
        {"4 click a#b", {"4 click [a] @1"}},
    };
    // All cases share this one source location, so the script line is printed to tell which one
    // failed. EXPECT lets the remaining cases run.
    for (const auto& c : cases) EXPECT_EQ(Events(c.line), c.events) << c.line;
}

TEST(Script, BadLinesNameTheLineAndTheFault) {
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"10 jmp", "unknown action 'jmp'"},
        {"10 DOWN 1 2", "unknown action 'DOWN'"},
        {"10", "missing action after frame 10"},
        {"abc down 1 2", "frame 'abc' is not a non-negative whole number"},
        {"-1 down 1 2", "frame '-1' is not a non-negative whole number"},
        {"+1 down 1 2", "frame '+1' is not a non-negative whole number"},
        {"1.5 down 1 2", "frame '1.5' is not a non-negative whole number"},
        {"down 1 2", "frame 'down' is not a non-negative whole number"},
        {"99999999999999999999 quit", "frame '99999999999999999999' is too large"},
        {"9223372036854775807 quit", "frame '9223372036854775807' is too large"},  // no room for a swipe
        {"5 down", "down: missing X"},
        {"5 move 1", "move: missing Y"},
        {"5 up 1 2 3", "up: unexpected '3' after X Y"},
        {"5 tap 1 2 x", "tap: unexpected 'x' after X Y"},
        {"5 down a 2", "down: x 'a' is not a number"},
        {"5 down 1 2x", "down: y '2x' is not a number"},
        {"5 down inf 2", "down: x 'inf' is not a number"},
        {"5 down 1e2 2", "down: x '1e2' is not a number"},
        {"5 down 0x10 2", "down: x '0x10' is not a number"},
        {"5 down . 2", "down: x '.' is not a number"},
        {"5 down 541 2", "down: position 541 2 is off the 540x960 screen"},
        {"5 move 1 960.5", "move: position 1 960.5 is off the 540x960 screen"},
        {"5 tap -1 2", "tap: position -1 2 is off the 540x960 screen"},
        {"5 up 1 -0.1", "up: position 1 -0.1 is off the 540x960 screen"},
        {"5 swipe", "swipe: missing DIRECTION"},
        {"5 swipe sideways", "swipe: unknown direction 'sideways' (left, right, up or down)"},
        {"5 swipe Left", "swipe: unknown direction 'Left' (left, right, up or down)"},
        {"5 swipe left abc", "swipe: length 'abc' is not a number"},
        {"5 swipe left 0", "swipe: length '0' is not positive"},
        {"5 swipe up -10", "swipe: length '-10' is not positive"},
        {"5 swipe left 271", "swipe: 271 pixels left from the centre ends off the 540x960 screen"},
        {"5 swipe down 480.5", "swipe: 480.5 pixels down from the centre ends off the 540x960 screen"},
        {"5 swipe left 10 20", "swipe: unexpected '20' after DIRECTION PIXELS"},
        {"5 click", "click: missing ELEMENT"},
        {"5 click playButton now", "click: unexpected 'now' after ELEMENT"},
        {"5 key", "key: missing KEY"},
        {"5 key home", "key: unknown key 'home' (only back)"},
        {"5 key back twice", "key: unexpected 'twice' after KEY"},
        {"5 capture", "capture: missing FILE"},
        {"5 capture # over.png", "capture: missing FILE"},
        {"5 capture a.png b.png", "capture: unexpected 'b.png' after FILE"},
        {"5 quit now", "quit: unexpected 'now'"},
        {"5 hitch", "hitch: missing SECONDS"},
        {"5 hitch 0", "hitch: seconds '0' is not above 0 and at most 60"},
        {"5 hitch -0.1", "hitch: seconds '-0.1' is not above 0 and at most 60"},
        {"5 hitch 60.01", "hitch: seconds '60.01' is not above 0 and at most 60"},
        {"5 hitch 1e-3", "hitch: seconds '1e-3' is not a number"},
        {"5 hitch 0.1 0.2", "hitch: unexpected '0.2' after SECONDS"},
    };
    // The valid line after the bad one must neither hide the error nor shift its number.
    for (const auto& c : cases) {
        // Two lines ahead of the bad one: a comment and a blank line still count.
        EXPECT_EQ(ErrorOf(std::string("# warm-up\n\n") + c.line + "\n0 quit\n"),
                  std::string("script.txt:3: ") + c.error)
            << c.line;
    }
}

TEST(Script, ErrorsQuoteOnlyTheStartOfAHugeWord) {
    const std::string word(10 * 1024 * 1024, 'w');
    // A long word is quoted as its first 40 bytes followed by its full length, here 10 * 1024 *
    // 1024 = 10485760.
    const std::string shown = std::string(40, 'w') + "... (10485760 bytes)";
    // The leading zeros show that the message quotes the script's own characters and not a
    // converted number: the 40 shown are ten zeros and thirty ones.
    const std::string digits = "0000000000" + std::string(10 * 1024 * 1024 - 10, '1');
    const std::string shownDigits = "0000000000" + std::string(30, '1') + "... (10485760 bytes)";
    const struct {
        std::string line;
        std::string error;
    } cases[] = {
        {"1 " + word, "unknown action '" + shown + "'"},
        {word + " quit", "frame '" + shown + "' is not a non-negative whole number"},
        {digits, "frame '" + shownDigits + "' is too large"},
        {"1 click a " + word, "click: unexpected '" + shown + "' after ELEMENT"},
        {"1 down " + digits + " 2", "down: position " + shownDigits + " 2 is off the 540x960 screen"},
        {"1 swipe left " + digits,
         "swipe: " + shownDigits + " pixels left from the centre ends off the 540x960 screen"},
    };
    // The label is the start of the expected error and not the script line, which would put ten
    // megabytes into the log.
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.line), "script.txt:1: " + c.error) << c.error.substr(0, 60);
}

TEST(Script, ErrorUsesTheFileNameAsGivenAndStopsAtTheFirstBadLine) {
    try {
        ParseScript("0 quit\n1 jmp\n2 hop\n", "runs/my run.txt", kWidth, kHeight);
        FAIL() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_STREQ(e.what(), "runs/my run.txt:2: unknown action 'jmp'");
    }
}

// Each position would get the opposite result on the other screen: 1080 1920 is off 540x960, and
// 600 100 fits on 1080x1920.
TEST(Script, PositionBoundsFollowTheScreenSize) {
    EXPECT_EQ(Events("3 down 1080 1920", 1080, 1920), std::vector<std::string>{"3 down 1080 1920 @1"});
    EXPECT_EQ(ErrorOf("0 down 600 100", 540, 960),
              "script.txt:1: down: position 600 100 is off the 540x960 screen");
}

// A swipe is a press at the centre, four moves of a quarter of the length each, and a release on
// the same frame as the last move. For "10 swipe left" the step is 135 / 4 = 33.75, so x goes 270,
// 236.25, 202.5, 168.75, 135 over frames 10 to 14.
TEST(Script, SwipeExpandsIntoADragFromTheCentre) {
    const struct {
        const char* line;
        std::vector<std::string> events;
    } cases[] = {
        // Default: a quarter of the width (135 px) sideways.
        {"10 swipe left",
         {"10 down 270 480 @1", "11 move 236.25 480 @1", "12 move 202.5 480 @1", "13 move 168.75 480 @1",
          "14 move 135 480 @1", "14 up 135 480 @1"}},
        {"0 swipe right",
         {"1 down 270 480 @1", "2 move 303.75 480 @1", "3 move 337.5 480 @1", "4 move 371.25 480 @1",
          "5 move 405 480 @1", "5 up 405 480 @1"}},
        // Default: a quarter of the height (240 px) vertically; up is +y.
        {"0 swipe up",
         {"1 down 270 480 @1", "2 move 270 540 @1", "3 move 270 600 @1", "4 move 270 660 @1",
          "5 move 270 720 @1", "5 up 270 720 @1"}},
        {"0 swipe down 100",
         {"1 down 270 480 @1", "2 move 270 455 @1", "3 move 270 430 @1", "4 move 270 405 @1",
          "5 move 270 380 @1", "5 up 270 380 @1"}},
        // The whole half-width reaches the edge exactly.
        {"0 swipe left 270",
         {"1 down 270 480 @1", "2 move 202.5 480 @1", "3 move 135 480 @1", "4 move 67.5 480 @1",
          "5 move 0 480 @1", "5 up 0 480 @1"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Events(c.line), c.events) << c.line;
}

// Frame 0 moves the whole action to frame 1, not just its first event. A tap from 0 is therefore
// pressed on 1 and released on 2, never both on one frame.
TEST(Script, ActionsForFrameZeroKeepTheirShapeFromTheFirstFrame) {
    for (const char* action : {"tap 10 20", "swipe up", "swipe left 100", "down 1 1", "click b", "quit"}) {
        // Adds the action to any failure in this pass, including the size check, which prints no
        // script line itself.
        SCOPED_TRACE(action);
        // The same action from frame 0 and from frame 5: the same events, four frames apart.
        std::vector<std::string> fromZero = Events(std::string("0 ") + action);
        std::vector<std::string> fromFive = Events(std::string("5 ") + action);
        // The loop indexes both lists by the length of one, so unequal sizes must stop the test
        // first.
        ASSERT_EQ(fromZero.size(), fromFive.size());
        for (std::size_t i = 0; i < fromFive.size(); ++i) {
            const std::size_t space = fromFive[i].find(' ');
            const int frame = std::stoi(fromFive[i].substr(0, space));
            // Only the number is shifted; the rest must match exactly. "6 up 10 20 @1" from frame
            // 5 becomes "2 up 10 20 @1".
            EXPECT_EQ(fromZero[i], std::to_string(frame - 4) + fromFive[i].substr(space));
        }
    }
}

TEST(Script, SwipeOnAnotherScreenSizeUsesItsCentreAndQuarter) {
    const std::vector<ScriptEvent> events = ParseScript("0 swipe up", "s", 1080, 1920);
    // One press, four moves and one release. It must be an ASSERT, because front() and back() are
    // undefined on an empty vector.
    ASSERT_EQ(events.size(), 6u);
    EXPECT_FLOAT_EQ(events.front().x, 540);
    EXPECT_FLOAT_EQ(events.front().y, 960);
    // A quarter of 1920 is 480, and it is positive because up raises y.
    EXPECT_FLOAT_EQ(events.back().y - events.front().y, 480);
}

TEST(Script, CommentsAndBlankLinesAreSkippedButCounted) {
    const std::string text =
        "# a whole-line comment: 0 jmp here would be an error\n"
        "\n"
        "   \t\n"
        "    # indented comment\n"
        "5 key back # trailing comment with 'quoted' text\n"
        "#\n"
        "6 quit";  // no final newline
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(Events(text), (std::vector<std::string>{"5 key-back @5", "6 quit @7"}));
    // A script without any events is valid and gives an empty list, not an error.
    EXPECT_TRUE(Events("").empty());
    EXPECT_TRUE(Events("\n\n# nothing\n").empty());
}

TEST(Script, SortedByFrameKeepingScriptOrderWithinAFrame) {
    const std::string text =
        "20 quit\n"
        "10 swipe right\n"
        "12 click a\n"
        "12 key back\n"
        "5 tap 1 1\n"
        "6 capture first.png\n"
        "6 click b\n";
    EXPECT_EQ(Events(text), (std::vector<std::string>{
                                "5 down 1 1 @5",
                                "6 up 1 1 @5",  // the tap's release comes from an earlier line
                                "6 capture [first.png] @6",
                                "6 click [b] @7",
                                "10 down 270 480 @2",
                                "11 move 303.75 480 @2",
                                "12 move 337.5 480 @2",
                                "12 click [a] @3",
                                "12 key-back @4",
                                "13 move 371.25 480 @2",
                                "14 move 405 480 @2",
                                "14 up 405 480 @2",
                                "20 quit @1",
                            }));
}

// A scratch file removed at the end of the test.
class ScriptFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's
        // directory. Tests within one process reuse the name, which works because TearDown empties
        // it between them.
        dir_ =
            std::filesystem::temp_directory_path() / ("tumbleron-script-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    // Runs even when an assertion ends the test body early, and deletes the directory with
    // everything in it.
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Write(const std::string& name, const std::string& text) {
        const std::filesystem::path path = dir_ / name;
        // Binary mode writes the bytes as given, without newline translation. The temporary stream
        // closes at the end of this statement, so the text is on disk before the path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    std::filesystem::path dir_;
};

TEST_F(ScriptFile, LoadsAndReportsErrorsUnderItsPath) {
    const std::string good = Write("good.txt", "3 tap 10 10\n");
    EXPECT_EQ(ShowAll(platform::LoadScript(good, kWidth, kHeight)),
              (std::vector<std::string>{"3 down 10 10 @1", "4 up 10 10 @1"}));

    // The first line is valid, so the error must carry number 2, after the same path that was
    // passed in.
    const std::string bad = Write("bad.txt", "0 quit\n0 key menu\n");
    try {
        platform::LoadScript(bad, kWidth, kHeight);
        FAIL() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_EQ(std::string(e.what()), bad + ":2: key: unknown key 'menu' (only back)");
    }
}

TEST_F(ScriptFile, UnreadableFileIsAnErrorNamingThePath) {
    const std::string missing = (dir_ / "missing.txt").string();
    // A directory covers the case where the path exists but holds no script text.
    const std::string directory = dir_.string();
    for (const std::string& path : {missing, directory}) {
        try {
            platform::LoadScript(path, kWidth, kHeight);
            // Unlike FAIL, this does not leave the test, so the second path is still tried.
            ADD_FAILURE() << path << ": no error";
        } catch (const ScriptError& e) {
            // Searching backwards from position 0 can only match at the start, which makes this a
            // prefix test. The reason after the prefix is left unchecked and is printed on
            // failure.
            EXPECT_EQ(std::string(e.what()).rfind(path + ": cannot read the script: ", 0), 0u) << e.what();
        }
    }
}

}  // namespace
