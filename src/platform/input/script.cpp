/*
 * Turns a text script into a list of input events sorted by frame, and plays that list into Input
 * one frame at a time. ParseScript cuts the text into lines and words and gives each line that has
 * words to a LineParser, which checks it and appends one or more events; the first bad line throws
 * ScriptError with file name and line number. ScriptPlayer walks the sorted list with a single
 * cursor: FrameSeconds looks ahead from it for a hitch without moving it, so it has to be asked
 * before Feed passes that frame's events.
 */
#include "platform/input/script.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include "platform/core/text.h"
#include "platform/device/debug.h"
#include "platform/device/trace.h"
#include "platform/input/input.h"

namespace platform {
namespace {

// A swipe's drag lasts this many frames after the press; a short flick like this is what the
// swipe detector sees from a real finger.
constexpr int64_t kSwipeFrames = 4;
// Frames up to here leave room for the frames a swipe or tap adds after its own.
constexpr int64_t kMaxFrame = std::numeric_limits<int64_t>::max() - kSwipeFrames;

// A hitch longer than this is no stall but a stop; the runtime counts at most 0.1 s of any frame anyway.
constexpr double kMaxHitchSeconds = 60.0;

// Newline is missing because ParseScript has already split on it. The carriage return counts as
// space, so a file with CRLF line ends reads the same as one with LF.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The words are views into the caller's text, not copies, so they hold only as long as that text
// does.
std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSpace(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !IsSpace(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// A word of the script as an error quotes it: a whole 10 MB word would make a 10 MB message.
std::string Quoted(std::string_view s) {
    // Appended, not `"'" + ...`: GCC 12 at -O3 warns falsely (-Wrestrict) on prepending to a temporary.
    std::string quoted = "'";
    quoted += Excerpt(s);
    quoted += '\'';
    return quoted;
}

// Plain decimals only ("12", "-3.5", ".5"): strtod alone would also take "inf", "0x1p4" and "1e3".
bool ParseDecimal(std::string_view s, double& value) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    }
    // Rejects a lone sign or dot, which have no digits, and trailing characters as in "12px"; "5."
    // passes, with one digit and nothing left over.
    if (digits == 0 || i != s.size()) return false;
    value = std::strtod(std::string(s).c_str(), nullptr);  // the C locale: nothing here sets another
    return true;
}

// Parses one line of a script. ParseScript makes a new one for each line, and all of them append
// to the same event list.
class LineParser {
  public:
    LineParser(const std::string& fileName, int lineNumber, int width, int height,
               std::vector<ScriptEvent>& out)
        : fileName_(fileName), line_(lineNumber), width_(width), height_(height), out_(out) {}

    // Needs at least one word, which ParseScript ensures by skipping blank and comment-only lines.
    // The frame is checked before the action, so a line wrong in both reports its frame.
    void Parse(const std::vector<std::string_view>& words) {
        words_ = &words;
        // Frame 0 is before the first frame: its actions start in the first frame's input and keep their
        // shape (a tap still spans two frames, a swipe its five).
        frame_ = std::max<int64_t>(ParseFrame(words[0]), 1);
        if (words.size() < 2) Fail("missing action after frame " + Excerpt(words[0]));
        action_ = words[1];
        if (action_ == "down" || action_ == "move" || action_ == "up" || action_ == "tap") {
            Arguments({"X", "Y"}, 2);
            double x = 0, y = 0;
            Position(2, x, y);
            if (action_ == "tap") {
                Emit(frame_, ScriptKind::Down, x, y);
                Emit(frame_ + 1, ScriptKind::Up, x, y);
            } else {
                const ScriptKind kind = action_ == "down"   ? ScriptKind::Down
                                        : action_ == "move" ? ScriptKind::Move
                                                            : ScriptKind::Up;
                Emit(frame_, kind, x, y);
            }
        } else if (action_ == "swipe") {
            Arguments({"DIRECTION", "PIXELS"}, 1);
            Swipe();
        } else if (action_ == "click") {
            Arguments({"ELEMENT"}, 1);
            // The element is a single word: a name with a space in it fails as an unexpected
            // argument, and a # would start a comment.
            Emit(frame_, ScriptKind::Click, 0, 0, Word(2));
        } else if (action_ == "key") {
            Arguments({"KEY"}, 1);
            if (Word(2) != "back") Fail("key: unknown key " + Quoted(Word(2)) + " (only back)");
            Emit(frame_, ScriptKind::KeyBack, 0, 0);
        } else if (action_ == "capture") {
            Arguments({"FILE"}, 1);
            Emit(frame_, ScriptKind::Capture, 0, 0, Word(2));
        } else if (action_ == "hitch") {
            Arguments({"SECONDS"}, 1);
            const double seconds = Number(2, "seconds");
            // Zero is refused here, and the runner can therefore use 0 to mean a frame without a
            // hitch. A number too big for a double becomes infinity and fails the upper limit.
            if (!(seconds > 0) || seconds > kMaxHitchSeconds)
                Fail("hitch: seconds " + Quoted(Word(2)) + " is not above 0 and at most 60");
            Emit(frame_, ScriptKind::Hitch, 0, 0);
            // Emit has no parameter for the duration, so it is set on the event just appended.
            out_.back().seconds = seconds;
        } else if (action_ == "quit") {
            Arguments({}, 0);
            Emit(frame_, ScriptKind::Quit, 0, 0);
        } else {
            Fail("unknown action " + Quoted(action_));
        }
    }

  private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw ScriptError(fileName_ + ":" + std::to_string(line_) + ": " + what);
    }

    // Index 0 is the frame, 1 the action, and arguments start at 2. There is no bounds check:
    // Arguments() has to pass first.
    std::string_view Word(std::size_t i) const { return (*words_)[i]; }
    // Unsigned, so it relies on Parse having refused lines of fewer than two words; otherwise it
    // would wrap round to a huge count.
    std::size_t ArgumentCount() const { return words_->size() - 2; }

    int64_t ParseFrame(std::string_view word) const {
        bool digitsOnly = !word.empty();
        for (char c : word) digitsOnly = digitsOnly && IsDigit(c);
        if (!digitsOnly) Fail("frame " + Quoted(word) + " is not a non-negative whole number");
        int64_t frame = 0;
        for (char c : word) {
            const int digit = c - '0';
            // Tests before multiplying, so the sum itself cannot overflow. With a limit of 127, 12
            // followed by 7 passes as 12 > (127 - 7) / 10 is false, while 12 followed by 8 fails
            // as 12 > 11.
            if (frame > (kMaxFrame - digit) / 10) Fail("frame " + Quoted(word) + " is too large");
            frame = frame * 10 + digit;
        }
        return frame;
    }

    // `names` are the arguments' names as the error shows them; the first `required` are required.
    void Arguments(const std::vector<const char*>& names, std::size_t required) const {
        const std::size_t count = ArgumentCount();
        // The count of arguments given is also the index of the first one missing: "5 tap 100" has
        // one, so the error names Y.
        if (count < required) Fail(std::string(action_) + ": missing " + names[count]);
        if (count > names.size()) {
            std::string what = std::string(action_) + ": unexpected " + Quoted(Word(2 + names.size()));
            if (!names.empty()) {
                what += " after";
                for (const char* name : names) what += std::string(" ") + name;
            }
            Fail(what);
        }
    }

    double Number(std::size_t index, const char* what) const {
        double value = 0;
        if (!ParseDecimal(Word(index), value))
            Fail(std::string(action_) + ": " + what + " " + Quoted(Word(index)) + " is not a number");
        return value;
    }

    // Both edges are included: on a screen 800 wide, x may be 0 or 800.
    bool OnScreen(double x, double y) const { return x >= 0 && x <= width_ && y >= 0 && y <= height_; }

    std::string ScreenSize() const { return std::to_string(width_) + "x" + std::to_string(height_); }

    void Position(std::size_t index, double& x, double& y) const {
        x = Number(index, "x");
        y = Number(index + 1, "y");
        if (!OnScreen(x, y))
            Fail(std::string(action_) + ": position " + Excerpt(Word(index)) + " " +
                 Excerpt(Word(index + 1)) + " is off the " + ScreenSize() + " screen");
    }

    // Drags from the centre of the screen in a straight line. The press, the moves and the release
    // span kSwipeFrames + 1 frames.
    void Swipe() {
        const std::string_view direction = Word(2);
        double dx = 0, dy = 0;
        if (direction == "left")
            dx = -1;
        else if (direction == "right")
            dx = 1;
        else if (direction == "up")
            dy = 1;  // y grows upward
        else if (direction == "down")
            dy = -1;
        else
            Fail("swipe: unknown direction " + Quoted(direction) + " (left, right, up or down)");

        // By default a quarter of the screen along the swipe's axis: 200 pixels for left or right
        // on a screen 800 wide.
        double length = (dx != 0 ? width_ : height_) / 4.0;
        if (ArgumentCount() == 2) {
            length = Number(3, "length");
            if (!(length > 0)) Fail("swipe: length " + Quoted(Word(3)) + " is not positive");
        }
        const double cx = width_ / 2.0, cy = height_ / 2.0;
        const double ex = cx + dx * length, ey = cy + dy * length;
        if (!OnScreen(ex, ey))
            Fail("swipe: " + (ArgumentCount() == 2 ? Excerpt(Word(3)) : "the default") + " pixels " +
                 std::string(direction) + " from the centre ends off the " + ScreenSize() + " screen");

        Emit(frame_, ScriptKind::Down, cx, cy);
        // The moves are evenly spaced. A default swipe left at 800 wide presses at x 400, moves to
        // 350, 300 and 250 in the next three frames, and ends at 200 in the fourth.
        for (int64_t step = 1; step < kSwipeFrames; ++step) {
            const double t = static_cast<double>(step) / kSwipeFrames;
            Emit(frame_ + step, ScriptKind::Move, cx + (ex - cx) * t, cy + (ey - cy) * t);
        }
        // Land exactly on the end point, then lift there in the same frame.
        Emit(frame_ + kSwipeFrames, ScriptKind::Move, ex, ey);
        // Must be emitted after the move above: both have the same frame, and the stable sort in
        // ParseScript keeps them in this order.
        Emit(frame_ + kSwipeFrames, ScriptKind::Up, ex, ey);
    }

    void Emit(int64_t frame, ScriptKind kind, double x, double y, std::string_view text = {}) {
        // The text is copied into the event, since the view points into the script's text and the
        // events outlive the parse.
        ScriptEvent event{frame, kind, static_cast<float>(x), static_cast<float>(y), std::string(text),
                          line_};
        out_.push_back(std::move(event));
    }

    // References, not copies: the file name and the event list belong to ParseScript's caller and
    // ParseScript itself, and outlive this short-lived parser.
    const std::string& fileName_;
    const int line_;
    const int width_, height_;
    std::vector<ScriptEvent>& out_;
    const std::vector<std::string_view>* words_ = nullptr;
    int64_t frame_ = 0;
    std::string_view action_;
};

}  // namespace

std::vector<ScriptEvent> ParseScript(const std::string& text, const std::string& fileName, int screenWidth,
                                     int screenHeight) {
    std::vector<ScriptEvent> events;
    const std::string_view all = text;
    int lineNumber = 0;
    std::size_t start = 0;
    // With <= the text after the last newline is read as a line too. If that is empty, as in a
    // file ending in a newline, the pass finds no words and adds nothing.
    while (start <= all.size()) {
        std::size_t end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        ++lineNumber;
        std::string_view line = all.substr(start, end - start);
        // Without a # the find gives npos, and substr then keeps the whole line.
        line = line.substr(0, line.find('#'));
        const std::vector<std::string_view> words = SplitWords(line);
        if (!words.empty()) LineParser(fileName, lineNumber, screenWidth, screenHeight, events).Parse(words);
        start = end + 1;
    }
    // Swipes and taps add events to later frames; a stable sort keeps one frame's events in script order.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return events;
}

std::vector<ScriptEvent> LoadScript(const std::string& path, int screenWidth, int screenHeight) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) throw ScriptError(path + ": cannot read the script: " + std::strerror(errno));
    std::string text;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    // Saved before fclose, which may change errno, so the message gives the reason the read
    // failed.
    const int readErrno = errno;
    std::fclose(file);
    if (failed) throw ScriptError(path + ": cannot read the script: " + std::strerror(readErrno));
    return ParseScript(text, path, screenWidth, screenHeight);
}

// Gives the length of a coming frame: the seconds of its hitch, or `usual` if it has none. Of
// several hitches on one frame the last in the script wins. The early stop relies on the list
// being sorted by frame.
double ScriptPlayer::FrameSeconds(int64_t frame, double usual) const {
    double seconds = usual;
    for (std::size_t i = next_; i < script_.size() && script_[i].frame <= frame; ++i)
        if (script_[i].kind == ScriptKind::Hitch && script_[i].frame == frame) seconds = script_[i].seconds;
    return seconds;
}

// Feeds the events due up to and including `frame`, each once. Events of a frame that was skipped
// over are not lost but come with the next call, in order.
void ScriptPlayer::Feed(int64_t frame) {
    while (next_ < script_.size() && script_[next_].frame <= frame) {
        const ScriptEvent& e = script_[next_++];
        switch (e.kind) {
            case ScriptKind::Down:
                Input::QueuePointerDown(e.x, e.y);
                break;
            case ScriptKind::Move:
                Input::QueuePointerMove(e.x, e.y);
                break;
            case ScriptKind::Up:
            case ScriptKind::Tap:
                Input::QueuePointerUp(e.x, e.y);
                break;
            case ScriptKind::KeyBack:
                Input::QueueBackKey();
                break;
            case ScriptKind::Quit:
                // Only sets a flag: the rest of this frame's events are still fed, and RunHeadless
                // looks at the flag before it starts another frame.
                quit_ = true;
                break;
            case ScriptKind::Hitch:
                break;  // the backend took it before the frame began
            case ScriptKind::Capture:
                if (capture) {
                    capture(e.text);
                } else {
                    Trace::Event("capture", {{"file", e.text}, {"written", false}});
                    Debug::Log("capture " + e.text + ": headless runs draw nothing, no file written");
                }
                break;
            case ScriptKind::Click:
                PressAndTrace(click, e.text);
                break;
        }
    }
}

// An empty answer from `click` means the element was pressed; other text is the reason it was not.
// Script and replay both press through here, so their trace entries have the same form. Without a
// callback the press is traced as failed.
void PressAndTrace(const std::function<std::string(const std::string&)>& click, const std::string& element) {
    std::string why = click ? click(element) : "no interface";
    if (why.empty())
        Trace::Event("click", {{"element", element}, {"pressed", true}});
    else
        Trace::Event("click", {{"element", element}, {"pressed", false}, {"reason", why}});
}

}  // namespace platform
