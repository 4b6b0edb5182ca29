// The tumbleron binary from the outside: command line, exit codes, the JSON Lines trace and the
// data directory it leaves behind.
#include <gtest/gtest.h>
#include "support/files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts the game binary as a child process and judges it by its exit code, its two output
// streams, its trace and the files it leaves. RunBinary collects the streams, ParseTrace turns
// trace text into JSON events, and small filters pick out the events a test compares. The
// BinaryTest fixture gives every test a folder of its own, and its Run puts the usual headless
// options in front of the test's. Nothing clears the data directory between two runs inside one
// test, so the second run sees what the first one stored.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// What the gameplay screen lays before play: the empty tiles plus the first ones ahead. The track never
// needs more at once, since the recycler frees a tile before it asks for the next.
constexpr int kTilesAtStart = 9;
// The coin bursts made with the level, so the first coins collected create nothing in play.
constexpr int kCoinBurstsAtStart = 4;

// The exit code stays -1 when the child could not be started or died of a signal, a value no
// normal exit can give.
struct RunResult {
    int exitCode = -1;
    std::string out, err;
};

// Runs the binary with `args` (no shell in between), stdin from /dev/null, and collects both streams.
// When `stopReading` says yes to what stdout has given so far, the reading end is closed, as a reader
// such as `head` does.
RunResult RunBinary(const std::vector<std::string>& args,
                    const std::function<bool(const std::string&)>& stopReading = nullptr) {
    RunResult result;
    // Index 0 is the reading end and index 1 the writing end of each pipe.
    int outPipe[2], errPipe[2];
    if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return result;
    }
    // These actions take place in the child, in the order they are added, before the program
    // starts. The closes must therefore come after the dup2 calls that copy the pipe ends to
    // descriptors 1 and 2.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    // The child must not keep the reading end of its own stdout pipe. If it did, closing the
    // parent's end would leave a reader behind, and the child's writes would not fail with EPIPE
    // as the test with the stopping reader expects.
    for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
        posix_spawn_file_actions_addclose(&actions, fd);

    std::vector<char*> argv;
    // argv needs writable char pointers, so the program name and the arguments are copied into
    // strings that live until the spawn. The copies must not be resized once their pointers are
    // taken.
    std::string program = TUMBLERON_BINARY;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (auto& a : copies) argv.push_back(a.data());
    // The argument list must end with a null pointer, which is how the child finds its end.
    argv.push_back(nullptr);

    pid_t pid = -1;
    // Passing environ hands this process's environment to the child, which is how ClockTest's TZ
    // reaches it. The path is used as given, without a search through PATH.
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    // Right after this the parent closes its writing ends. While it held them, the reads below
    // would never meet end of file, even with the child gone.
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (spawned != 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        // posix_spawn returns the error number instead of setting errno, so the message is made
        // from its result.
        ADD_FAILURE() << "posix_spawn " << program << ": " << std::strerror(spawned);
        return result;
    }

    // Drain both pipes together so a full one can never stall the child. The deadline only keeps a hung
    // binary from hanging the whole suite, with a message; it is far beyond what a run needs, even under
    // the sanitizers, and just inside the test runner's own limit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(280);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    // Counts the pipes still being read; the loop ends when both have closed.
    int open = 2;
    bool killed = false;
    while (open > 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            killed = true;
            break;
        }
        // The one second timeout brings the loop back to the deadline check even when the child
        // prints nothing. A timeout returns 0 with no revents set, so both pipes are skipped in
        // that round.
        if (::poll(fds, 2, 1000) < 0) {
            // A signal that interrupts the wait is no error, so it simply polls again. Any other
            // failure gives up reading and goes on to the cleanup.
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // poll ignores negative descriptors, so setting fd to -1 takes a pipe out of the set.
            // Any non-zero revents leads to a read, a hang-up included, because data may still be
            // waiting in the pipe.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[65536];
            // One read a round is enough: whatever is left makes the next poll return at once.
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(got));
                // The callback gets all of stdout so far, not just the new piece, and the text can
                // stop in the middle of a line. After it says yes, stderr is still read to its
                // end, so the child's complaint about the closed pipe is collected.
                if (i == 0 && stopReading && stopReading(result.out)) {
                    ::close(fds[i].fd);
                    fds[i].fd = -1;
                    --open;
                }
            } else if (got == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                // Reached at end of file or on a real read error. An interrupted read leaves the
                // pipe open for the next round.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    // Closes what a break left open, after the deadline or a failed poll. Pipes closed in the loop
    // hold -1 and are passed over.
    for (auto& f : fds)
        if (f.fd >= 0) ::close(f.fd);
    int status = 0;
    // Collects the child's status, trying again when a signal interrupts the wait. Without this
    // the child would stay behind as a zombie and its exit code would be unknown.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (killed) ADD_FAILURE() << "the binary did not finish in time and was killed";
    // Only a normal exit fills in the code. A child killed at the deadline also takes the signal
    // branch, so the test then reports both the timeout and signal 9.
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        ADD_FAILURE() << "the binary died of signal " << WTERMSIG(status) << "\nstderr:\n" << result.err;
    return result;
}

// One JSON object a line, each with an integer "frame" and a string "type".
std::vector<json> ParseTrace(const std::string& text) {
    // Lines that are not JSON objects are reported and left out, so the result can be shorter than
    // the text.
    std::vector<json> events;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // The last argument turns exceptions off: bad text gives a discarded value, which becomes
        // a test failure with its line number.
        json event = json::parse(line, nullptr, false);
        if (event.is_discarded() || !event.is_object()) {
            ADD_FAILURE() << "trace line " << number << " is not a JSON object: " << line;
            continue;
        }
        // A wrong or absent field fails the test, but the event is still kept and the remaining
        // lines are still checked.
        EXPECT_TRUE(event.contains("frame") && event["frame"].is_number_integer()) << line;
        EXPECT_TRUE(event.contains("type") && event["type"].is_string()) << line;
        events.push_back(std::move(event));
    }
    // getline returns a last line without its newline just like a whole one, so a cut trace needs
    // this check of its own. An empty trace is accepted here.
    EXPECT_TRUE(text.empty() || text.back() == '\n') << "the trace's last line is cut short";
    return events;
}

// Returns copies in trace order. A missing type counts as an empty one and so matches no real
// type.
std::vector<json> OfType(const std::vector<json>& events, const std::string& type) {
    std::vector<json> found;
    for (const auto& e : events)
        if (e.value("type", "") == type) found.push_back(e);
    return found;
}

// The sequence of game states a run went through, for comparing with a whole expected list.
std::vector<std::string> StateNames(const std::vector<json>& events) {
    std::vector<std::string> names;
    for (const auto& e : OfType(events, "state")) names.push_back(e.value("name", ""));
    return names;
}

// The run's closing event; every finished run has exactly one, as its last line.
json SummaryOf(const std::vector<json>& events) {
    const auto summaries = OfType(events, "summary");
    EXPECT_EQ(summaries.size(), 1u);
    // Besides giving callers an object, the early return keeps the next line from calling back()
    // on an empty vector.
    if (summaries.empty()) return json::object();
    EXPECT_EQ(events.back().value("type", ""), "summary") << "the summary is not the last line";
    return summaries.back();
}

using testfiles::Names;
using testfiles::ReadText;
using testfiles::WriteText;

// Each test works in its own folder: a data directory `data_` (not created) and room for scripts and traces.
class BinaryTest : public ::testing::Test {
  protected:
    // The test name with the process id keeps tests running at the same time apart. Removing the
    // folder first clears leftovers of an earlier process that had the same id.
    void SetUp() override {
        root_ = fs::path(TUMBLERON_TEST_TMP) / "blackbox" /
                (testfiles::TestName() + "-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        data_ = root_ / "data";
    }
    void TearDown() override {
        // A failed test keeps its folder, so its data, scripts and traces can be looked at
        // afterwards.
        if (!HasFailure()) fs::remove_all(root_);
    }

    fs::path File(const std::string& name) const { return root_ / name; }
    // Has to run before the binary starts. It creates the data directory, which SetUp leaves out
    // so that a first run starts with none.
    void WritePrefs(const std::string& text) {
        fs::create_directories(data_);
        WriteText(data_ / "prefs.json", text);
    }
    // Reads the file on disk, not the trace. Text that is not valid JSON throws, which fails the
    // test.
    json StoredPrefs() const { return json::parse(ReadText(data_ / "prefs.json")); }

    // A headless run on this test's data directory with the trace on stdout.
    RunResult Run(std::vector<std::string> args) const {
        // The trace takes stdout here, so a test that wants it in a file, or needs another data
        // directory, calls RunBinary with its own full list.
        std::vector<std::string> all = {"--headless", "--data-dir", data_.string(), "--trace", "-"};
        // These runs are about play: they start where it happens, past the splash screen.
        if (std::find(args.begin(), args.end(), "--screen") == args.end())
            all.insert(all.end(), {"--screen", "Gameplay"});
        // The test's arguments come last. A test that names its own screen gets just that one,
        // since the default is added only when --screen is absent.
        all.insert(all.end(), args.begin(), args.end());
        return RunBinary(all);
    }

    // data_ is only a path until WritePrefs, a test or the binary creates the folder.
    fs::path root_, data_;
};

// ------------------------------------------------------------------- first run

TEST_F(BinaryTest, FirstRunOnAnEmptyDataDirStartsLevelOneAndStoresIt) {
    const RunResult run = Run({"--frames", "5"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto events = ParseTrace(run.out);

    const auto screens = OfType(events, "screen");
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(screens.front()["name"], "Gameplay");
    EXPECT_EQ(screens.size(), 1u) << "nothing reloads the screen in five frames";
    EXPECT_EQ(StateNames(events), std::vector<std::string>{"Prepare"});

    const auto prefs = OfType(events, "prefs");
    // Storing level 1 is the only preference change of a first run; a second event would mean
    // something else was written.
    ASSERT_EQ(prefs.size(), 1u) << run.out;
    EXPECT_EQ(prefs[0]["key"], "MaxPassedLevel");
    EXPECT_EQ(prefs[0]["value"], 1);
    const auto levels = OfType(events, "level");
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0]["number"], 1);

    // Frames are stamped in order, from the screen load (before the first frame) to the last frame.
    int64_t last = 0;
    for (const auto& e : events) {
        // Several events may share a frame, so the numbers may stay equal but must not fall.
        EXPECT_GE(e["frame"].get<int64_t>(), last) << e.dump();
        last = e["frame"].get<int64_t>();
    }

    const json summary = SummaryOf(events);
    // The closing event carries the number of the last frame, so frame and frames agree.
    EXPECT_EQ(summary["frame"], 5);
    EXPECT_EQ(summary["frames"], 5);
    EXPECT_EQ(summary["screen"], "Gameplay");
    EXPECT_EQ(summary["state"], "Prepare");
    EXPECT_EQ(summary["level"], 1);
    EXPECT_EQ(summary["prefs"], json({{"MaxPassedLevel", 1}}));
    EXPECT_EQ(summary["ball"], json({{"x", 0.0}, {"y", 0.0}, {"z", 0.0}})) << "the ball waits for play";
    EXPECT_EQ(summary["activePlatforms"], kTilesAtStart);
    // The tiles have begun to fill themselves, one object a frame each; the coin bursts wait, made with
    // the level, and nothing was collected to grow their pool.
    EXPECT_EQ(summary["pools"]["platform"], kTilesAtStart);
    EXPECT_EQ(summary["pools"]["coinExplode"], kCoinBurstsAtStart);
    const int placed = summary["pools"]["obstacle"].get<int>() + summary["pools"]["coin"].get<int>() +
                       summary["pools"]["magnet"].get<int>();
    // The bound is 6 * 4 = 24 for the three pools together. It is an upper limit only, as a tile
    // need not receive something in every frame.
    EXPECT_LE(placed, 6 * 4) << "six regular tiles, at most one object a frame each";
    EXPECT_EQ(summary["coins"], 0);

    // Nothing but prefs.json may remain, so a leftover temporary file would fail this too.
    EXPECT_EQ(Names(data_), std::vector<std::string>{"prefs.json"});
    EXPECT_EQ(StoredPrefs(), json({{"MaxPassedLevel", 1}}));
}

// ------------------------------------------------------------- stored progress

struct StoredLevelCase {
    const char* name;
    // Written as MaxPassedLevel and expected back unchanged as the level played.
    int stored;
};

// Joins the folder handling of BinaryTest with a parameter, so each stored level runs in a data
// directory of its own.
class StoredLevelTest : public BinaryTest, public ::testing::WithParamInterface<StoredLevelCase> {};

TEST_P(StoredLevelTest, StartsAtTheStoredLevelAndKeepsEverythingElseStored) {
    const int level = GetParam().stored;
    // A key of a type the store does not read must survive the run untouched.
    const json stored = {{"MaxPassedLevel", level}, {"KESTROV_COINS", 42}, {"FromANewerVersion", {1, 2}}};
    WritePrefs(stored.dump());
    const RunResult run = Run({"--frames", "5"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto events = ParseTrace(run.out);

    const auto levels = OfType(events, "level");
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0]["number"], level);
    EXPECT_TRUE(OfType(events, "prefs").empty()) << "nothing changes a stored level before play";
    const json summary = SummaryOf(events);
    EXPECT_EQ(summary["level"], level);
    EXPECT_EQ(summary["coins"], 42);
    // The summary shows only the two integer keys. The array under the third key does not appear
    // here, though the next check demands that it is still in the file.
    EXPECT_EQ(summary["prefs"], json({{"KESTROV_COINS", 42}, {"MaxPassedLevel", level}}));
    // Compares parsed values, so spacing and key order in the file do not matter.
    EXPECT_EQ(StoredPrefs(), stored);
}

// The generator takes each test's name from the case. GoogleTest accepts only letters, digits and
// underscores there, which new case names must respect.
INSTANTIATE_TEST_SUITE_P(Binary, StoredLevelTest,
                         ::testing::Values(StoredLevelCase{"Checkpoint5", 5}, StoredLevelCase{"Level37", 37}),
                         [](const auto& info) { return std::string(info.param.name); });

struct OutOfRangeLevelCase {
    const char* name;
    long long stored;
    // The level the trace must report, as opposed to the stored value, which must stay as it was.
    int played;
    const char* logged;
};

class OutOfRangeLevelTest : public BinaryTest, public ::testing::WithParamInterface<OutOfRangeLevelCase> {};

TEST_P(OutOfRangeLevelTest, PlaysARealLevelSaysSoAndKeepsTheStoredValue) {
    const json stored = {{"MaxPassedLevel", GetParam().stored}};
    WritePrefs(stored.dump());
    // One fixed draw: the level tables are random, and the built-in player does not survive every one.
    const RunResult run = Run({"--autoplay", "--seed", "1", "--frames", "200"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto events = ParseTrace(run.out);

    const auto levels = OfType(events, "level");
    // One level event shows that 200 frames end within the first attempt, before any reload of the
    // screen.
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0]["number"], GetParam().played);
    EXPECT_GT(levels[0]["platformCount"].get<int>(), 0);
    bool told = false;
    // The whole log text must match, so a change of wording in the game has to be made in the
    // cases below as well.
    for (const auto& e : OfType(events, "log")) told = told || e.value("text", "") == GetParam().logged;
    EXPECT_TRUE(told) << run.out;
    const json summary = SummaryOf(events);
    EXPECT_EQ(summary["state"], "Playing");
    EXPECT_GT(summary["ball"]["z"].get<double>(), 10.0) << "the ball rolls";
    // The level stays as stored (the coins the ball took on the way are stored too).
    json kept = StoredPrefs();
    // Erasing a key that is not there does nothing, so this also works if the ball took no coin.
    kept.erase("KESTROV_COINS");
    // The correction applies to play alone: with -7 stored the game plays level 1, yet the file
    // must still say -7.
    EXPECT_EQ(kept, stored);
}

// The cases sit below the lowest level and at the largest 32-bit int. There the level played is
// 2147483646, so adding one to it still fits.
INSTANTIATE_TEST_SUITE_P(
    Binary, OutOfRangeLevelTest,
    ::testing::Values(OutOfRangeLevelCase{"Zero", 0, 1, "MaxPassedLevel 0 is below 1; playing level 1"},
                      OutOfRangeLevelCase{"Negative", -7, 1, "MaxPassedLevel -7 is below 1; playing level 1"},
                      OutOfRangeLevelCase{
                          "Highest", 2147483647, 2147483646,
                          "MaxPassedLevel 2147483647 is above the highest level; playing level 2147483646"}),
    [](const auto& info) { return std::string(info.param.name); });

struct DamagedPrefsCase {
    const char* name;
    // Puts the damaged thing in place of prefs.json; returns what prefs.json.damaged-1 must hold
    // afterwards, or "" when it is no regular file.
    std::function<std::string(const fs::path& file)> damage;
};

class DamagedPrefsTest : public BinaryTest, public ::testing::WithParamInterface<DamagedPrefsCase> {};

TEST_P(DamagedPrefsTest, AreKeptAsideAndPlayGoesOnFromDefaults) {
    fs::create_directories(data_);
    // The damage is done straight in the data directory, which must exist by then. The returned
    // text is what the kept copy is compared with.
    const std::string kept = GetParam().damage(data_ / "prefs.json");
    const RunResult run = Run({"--frames", "5"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto events = ParseTrace(run.out);

    bool told = false;
    for (const auto& e : OfType(events, "log")) {
        const std::string text = e.value("text", "");
        // One single message has to name the kept copy, so the player can find it.
        told = told || (text.find("prefs.json") != std::string::npos &&
                        text.find("prefs.json.damaged-1") != std::string::npos);
    }
    EXPECT_TRUE(told) << "the log names the file and where it was kept:\n" << run.out.substr(0, 2000);
    const auto levels = OfType(events, "level");
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0]["number"], 1);
    // Nothing is rescued from the damaged file: the truncated text held a 5, yet play starts at
    // level 1.
    EXPECT_EQ(SummaryOf(events)["prefs"], json({{"MaxPassedLevel", 1}}));

    EXPECT_EQ(Names(data_), (std::vector<std::string>{"prefs.json", "prefs.json.damaged-1"}));
    // The FIFO case returns an empty string and is skipped here, because opening a FIFO to read
    // blocks until somebody writes to it.
    if (!kept.empty()) {
        // Comparing inside EXPECT_TRUE keeps a failure from printing both texts, which run to two
        // megabytes in the largest case.
        EXPECT_TRUE(ReadText(data_ / "prefs.json.damaged-1") == kept);
    }
    EXPECT_EQ(StoredPrefs(), json({{"MaxPassedLevel", 1}}));
}

INSTANTIATE_TEST_SUITE_P(
    Binary, DamagedPrefsTest,
    ::testing::Values(DamagedPrefsCase{"Truncated",
                                       [](const fs::path& file) {
                                           // The closing brace is missing, so the file is not
                                           // valid JSON although the level can still be read by
                                           // eye.
                                           const std::string text = "{\"MaxPassedLevel\": 5";
                                           WriteText(file, text);
                                           return text;
                                       }},
                      // Once a stack overflow on every start.
                      DamagedPrefsCase{"Nested100000Deep",
                                       [](const fs::path& file) {
                                           // The brackets balance, so the text is well formed and
                                           // only its depth is a problem. The coins in front must
                                           // not be carried over either, as the stored result is
                                           // level 1 alone.
                                           const std::string text =
                                               "{\"KESTROV_COINS\":100,\"x\":" + std::string(100000, '[') +
                                               std::string(100000, ']') + "}";
                                           WriteText(file, text);
                                           return text;
                                       }},
                      // Once a start that hung for ever.
                      DamagedPrefsCase{"Fifo",
                                       [](const fs::path& file) {
                                           // The binary has to set this aside without waiting for
                                           // a writer, as none ever comes.
                                           EXPECT_EQ(::mkfifo(file.c_str(), 0600), 0);
                                           return std::string();
                                       }},
                      // Valid, but far more than any preference file: once read whole, on the frame thread.
                      DamagedPrefsCase{"TwoMegabytes",
                                       [](const fs::path& file) {
                                           // 2 << 20 is 2097152 filler characters, so size alone
                                           // is what gets this file refused.
                                           const std::string text = "{\"MaxPassedLevel\": 5, \"pad\": \"" +
                                                                    std::string(2 << 20, 'x') + "\"}";
                                           WriteText(file, text);
                                           return text;
                                       }}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------- bad input

struct BadInputCase {
    const char* name;
    std::vector<std::string> args;  // "{dir}" is replaced by the test's folder
    std::string script;             // written to {dir}/script.txt when not empty
    // Each of these must appear somewhere in stderr. "{dir}" is replaced here as well, so a
    // message can be checked for the full path.
    std::vector<std::string> mentions;
};

class BadInputTest : public BinaryTest, public ::testing::WithParamInterface<BadInputCase> {};

TEST_P(BadInputTest, IsReportedWithExitCodeTwoBeforeAnyFrameAndLosesNothing) {
    const BadInputCase& c = GetParam();
    // Compared as text afterwards, spaces included, so even rewriting the same values in another
    // layout would be noticed.
    const std::string saved = "{\"MaxPassedLevel\": 10, \"KESTROV_COINS\": 7}";
    WritePrefs(saved);
    auto expand = [&](std::string s) {
        // Replaces every marker in the string; 5 is the length of "{dir}".
        for (size_t at; (at = s.find("{dir}")) != std::string::npos;) s.replace(at, 5, root_.string());
        return s;
    };
    if (!c.script.empty()) WriteText(File("script.txt"), c.script);
    std::vector<std::string> args;
    for (const auto& a : c.args) args.push_back(expand(a));

    // Run adds its usual options first. The UnknownScreen case brings its own --screen, so no
    // valid default stands beside the bad one.
    const RunResult run = Run(args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "") << "no frame ran, so there is no trace";
    for (const auto& m : c.mentions)
        EXPECT_NE(run.err.find(expand(m)), std::string::npos) << m << "\n" << run.err;
    EXPECT_EQ(ReadText(data_ / "prefs.json"), saved);
    EXPECT_EQ(Names(data_), std::vector<std::string>{"prefs.json"});
}

// Comment lines count in the reported position: the bad word "jump" stands on the third line,
// after a comment and a good line. In the position case x is 250 on a screen 200 wide, and the
// message has to give the chosen size.
INSTANTIATE_TEST_SUITE_P(
    Binary, BadInputTest,
    ::testing::Values(
        BadInputCase{"UnknownOption", {"--frames", "5", "--bogus"}, "", {"--bogus"}},
        BadInputCase{"BadOptionValue", {"--frames", "five"}, "", {"--frames", "five"}},
        BadInputCase{"BadScriptLine",
                     {"--frames", "5", "--script", "{dir}/script.txt"},
                     "# fine so far\n0 down 10 10\n3 jump 1 2\n",
                     {"{dir}/script.txt:3", "jump"}},
        BadInputCase{"ScriptPositionOffTheChosenSize",
                     {"--frames", "5", "--size", "200x300", "--script", "{dir}/script.txt"},
                     "1 tap 250 100\n",
                     {"{dir}/script.txt:1", "200x300"}},
        BadInputCase{
            "MissingScript", {"--frames", "5", "--script", "{dir}/none.txt"}, "", {"{dir}/none.txt"}},
        BadInputCase{"UnknownScreen", {"--frames", "5", "--screen", "Nowhere"}, "", {"--screen", "Nowhere"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BinaryTest, UnwritableTraceIsReportedBeforeAnyFrame) {
    const std::string saved = "{\"MaxPassedLevel\": 10}";
    WritePrefs(saved);
    // The parent folder does not exist, so opening the trace file fails at once.
    const std::string trace = (root_ / "no-such-folder" / "trace.jsonl").string();
    // Calls RunBinary itself because Run would add a second --trace.
    const RunResult run = RunBinary({"--headless", "--screen", "Gameplay", "--data-dir", data_.string(),
                                     "--frames", "5", "--trace", trace});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(trace), std::string::npos) << run.err;
    EXPECT_EQ(ReadText(data_ / "prefs.json"), saved);
    EXPECT_EQ(Names(data_), std::vector<std::string>{"prefs.json"});
}

TEST_F(BinaryTest, TraceThatCannotBeWrittenFailsTheRun) {
    // A full disk must not pass for a good run.
    const RunResult run = RunBinary({"--headless", "--screen", "Gameplay", "--data-dir", data_.string(),
                                     "--frames", "5", "--trace", "/dev/full"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find("/dev/full"), std::string::npos) << run.err;
}

TEST_F(BinaryTest, TraceReaderThatStopsEndsTheRunWithTheProgressSaved) {
    // `--trace - | head`: the reader goes away once it has what it wants (here, the first stored
    // checkpoint). The run must end, as for any trace that can't be written, and keep that checkpoint.
    int checkpoint = 0;
    // There is no --frames, so it is the closed pipe that has to end this run; otherwise the
    // deadline in RunBinary would kill it.
    const RunResult run = RunBinary({"--headless", "--screen", "Gameplay", "--autoplay", "--seed", "7",
                                     "--data-dir", data_.string(), "--trace", "-"},
                                    [&](const std::string& out) {
                                        std::istringstream in(out);
                                        for (std::string line; std::getline(in, line);) {
                                            // The last line may have arrived only in part. It then
                                            // parses to a discarded value, fails is_object() and
                                            // is looked at again once more output has come.
                                            const json e = json::parse(line, nullptr, false);
                                            // The type test comes first so that "value" is read
                                            // only from a MaxPassedLevel event. Values above 1
                                            // leave out the 1 that a first run stores at its
                                            // start.
                                            if (e.is_object() && e.value("type", "") == "prefs" &&
                                                e.value("key", "") == "MaxPassedLevel" &&
                                                e["value"].is_number_integer() && e["value"] > 1) {
                                                checkpoint = e["value"];
                                                return true;
                                            }
                                        }
                                        return false;
                                    });
    ASSERT_GT(checkpoint, 1) << "the reader never saw a checkpoint stored\n" << run.err;
    // Code 1 marks a run that began and then failed, where the bad input tests expect 2. Getting a
    // code at all shows that SIGPIPE did not kill the binary.
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(
        run.err.find("--trace: could not write all of the trace to - (" + std::string(std::strerror(EPIPE))),
        std::string::npos)
        << run.err;
    // The binary may have run on a little before it met the closed pipe, never back.
    EXPECT_GE(StoredPrefs()["MaxPassedLevel"], checkpoint);
    // Stopping early must not leave a half-written temporary file next to the preferences.
    EXPECT_EQ(Names(data_), std::vector<std::string>{"prefs.json"});
}

TEST_F(BinaryTest, ScriptTextThatIsNotUtf8IsTracedWithReplacementsAndTheRunGoesOn) {
    // 0xff and 0xfe can never occur in UTF-8, and 0xc3 announces a second byte that the dot is
    // not. That makes two bad bytes in the first name and one in the second.
    WriteText(File("script.txt"), "2 click \xff\xfe\n3 capture shot\xc3.png\n10 quit\n");
    const RunResult run = Run({"--script", File("script.txt").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto events = ParseTrace(run.out);
    const auto clicks = OfType(events, "click");
    ASSERT_EQ(clicks.size(), 1u);
    // EF BF BD is U+FFFD, the replacement character, once for each bad byte. JSON text has to be
    // valid Unicode, so the raw bytes could not go into the trace.
    EXPECT_EQ(clicks[0]["element"], "\xEF\xBF\xBD\xEF\xBF\xBD");
    const auto captures = OfType(events, "capture");
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_EQ(captures[0]["file"], "shot\xEF\xBF\xBD.png");
    EXPECT_EQ(SummaryOf(events)["frames"], 10);
}

TEST_F(BinaryTest, RunThatCannotSaveItsChangesFailsAndSaysSo) {
    // A data directory that can never be created: under a plain file. Root can't write there either.
    WriteText(File("a-file"), "not a folder");
    const fs::path dir = File("a-file") / "data";
    // The trace goes to a file in the test's own folder, which is writable, so saving the
    // preferences is the one thing that fails.
    const RunResult run = RunBinary({"--headless", "--screen", "Gameplay", "--data-dir", dir.string(),
                                     "--frames", "5", "--trace", File("trace.jsonl")});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find((dir / "prefs.json").string() + ": closing with unsaved changes; they are lost"),
              std::string::npos)
        << run.err;
    // A path that cannot be reached must not be mistaken for a damaged file, which the game would
    // try to set aside.
    EXPECT_EQ(run.err.find("damaged"), std::string::npos) << "there is no file to call damaged\n" << run.err;
    EXPECT_NE(run.err.find("could not save (create a temporary file in " + dir.string()), std::string::npos)
        << run.err;
    // The run itself went on from memory to its end.
    const json summary = SummaryOf(ParseTrace(ReadText(File("trace.jsonl"))));
    EXPECT_EQ(summary["frames"], 5);
    EXPECT_EQ(summary["prefs"], json({{"MaxPassedLevel", 1}}));
}

TEST_F(BinaryTest, HelpPrintsTheOptionsAndRunsNothing) {
    const RunResult run = RunBinary({"--help", "--data-dir", data_.string()});
    EXPECT_EQ(run.exitCode, 0);
    // rfind with position 0 can match only at the very start, so this checks for a prefix.
    EXPECT_EQ(run.out.rfind("usage: tumbleron", 0), 0u) << run.out;
    for (const char* option : {"--headless", "--seed", "--data-dir", "--frames", "--script", "--autoplay",
                               "--trace", "--screen", "--size", "--clock", "--check-levels"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    EXPECT_FALSE(fs::exists(data_)) << "--help touches no data";
    EXPECT_NE(run.out.find("opens on the splash screen"), std::string::npos) << "where the app starts";
    EXPECT_NE(run.out.find("2025-01-01T00:00:00+00:00"), std::string::npos) << "the headless clock's start";
}

// -------------------------------------------------------------------- clock

struct ClockCase {
    const char* name;
    std::vector<std::string> args;
    // Compared as exact text, offset included, so the right moment written in another zone would
    // fail.
    const char* clockAtEnd;
};

class ClockTest : public BinaryTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ClockTest, HeadlessClockStartsWhereToldAndMovesWithTheFrames) {
    // Whatever the machine's zone, a headless run sees only its own clock.
    const char* zone = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string savedZone = zone ? zone : "";
    // A zone one hour east of UTC in winter. If it leaked into the run, the default start would
    // not read +00:00.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    const RunResult run = Run(GetParam().args);
    // Put back before the assertion, which may leave the test early. A variable that was unset is
    // unset again, not left empty.
    if (zone)
        setenv("TZ", savedZone.c_str(), 1);
    else
        unsetenv("TZ");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(SummaryOf(ParseTrace(run.out))["clock"], GetParam().clockAtEnd);
}

// Sixty frames make one second, and parts of a second are dropped: 5 frames show no change. 150
// frames are 2.5 seconds, which takes 23:59:58 on 29 February 2024, a leap day, to 00:00:00 on 1
// March.
INSTANTIATE_TEST_SUITE_P(
    Binary, ClockTest,
    ::testing::Values(ClockCase{"FixedDateInUtcByDefault", {"--frames", "5"}, "2025-01-01T00:00:00+00:00"},
                      ClockCase{"OneSecondOfFrames", {"--frames", "60"}, "2025-01-01T00:00:01+00:00"},
                      ClockCase{"GivenStartAndOffset",
                                {"--frames", "150", "--clock", "2024-02-29T23:59:58+05:30"},
                                "2024-03-01T00:00:00+05:30"},
                      ClockCase{"WestOfUtc",
                                {"--frames", "1", "--clock", "2024-01-01T00:00:00-03:30"},
                                "2024-01-01T00:00:00-03:30"}),
    [](const auto& info) { return std::string(info.param.name); });

// --------------------------------------------------------------------- scripts

struct ScriptStopCase {
    const char* name;
    std::string script;
    // Added after the script option; only the cases with a frame limit use it.
    std::vector<std::string> extraArgs;
    int expectedFrames;
};

class ScriptStopTest : public BinaryTest, public ::testing::WithParamInterface<ScriptStopCase> {};

TEST_P(ScriptStopTest, RunEndsAtTheFirstOfQuitAndFrames) {
    const ScriptStopCase& c = GetParam();
    WriteText(File("script.txt"), c.script);
    std::vector<std::string> args = {"--script", File("script.txt").string()};
    args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());
    const RunResult run = Run(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto events = ParseTrace(run.out);
    const json summary = SummaryOf(events);
    EXPECT_EQ(summary["frames"], c.expectedFrames);
    EXPECT_EQ(summary["frame"], c.expectedFrames);
    // No event may be stamped later than the frame that ended the run.
    for (const auto& e : events) EXPECT_LE(e["frame"].get<int>(), c.expectedFrames) << e.dump();
}

// The smallest frame number wins, not the first line: of 12 and 7 the run takes 7. A quit at 0
// still lets one frame run, so the count is then 1.
INSTANTIATE_TEST_SUITE_P(
    Binary, ScriptStopTest,
    ::testing::Values(ScriptStopCase{"QuitAtFrame10", "10 quit\n", {}, 10},
                      ScriptStopCase{"QuitInTheFirstFrame", "0 quit\n", {}, 1},
                      ScriptStopCase{"FirstQuitWins", "# two quits\n12 quit\n7 quit\n", {}, 7},
                      ScriptStopCase{"FramesBeforeQuit", "10 quit\n", {"--frames", "4"}, 4},
                      ScriptStopCase{"QuitBeforeFrames", "10 quit\n", {"--frames", "40"}, 10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BinaryTest, ScriptedInputBeforePlayLeavesTheBallWaitingInPrepare) {
    // Only the play button starts play: drags, taps elsewhere and clicks on a button that is not there
    // all leave the game in Prepare.
    WriteText(File("script.txt"),
              "2 swipe right\n"
              "8 swipe up 300\n"
              "14 tap 20 20\n"
              "16 click NoSuchButton   # not on this screen: the trace says it was not pressed\n"
              "18 capture shot.png\n"
              "20 key back\n"
              "30 quit\n");
    const RunResult run = Run({"--script", File("script.txt").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto events = ParseTrace(run.out);

    // The back key at frame 20 does not end the run, as no click on yesQuit follows; it lasts
    // until the quit at 30.
    EXPECT_EQ(StateNames(events), std::vector<std::string>{"Prepare"});
    const auto clicks = OfType(events, "click");
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0]["frame"], 16);
    EXPECT_EQ(clicks[0]["element"], "NoSuchButton");
    // A click on an unknown button is recorded but is no script error, so the exit code stays 0.
    EXPECT_EQ(clicks[0]["pressed"], false);
    const auto captures = OfType(events, "capture");
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_EQ(captures[0]["frame"], 18);
    EXPECT_EQ(captures[0]["written"], false) << "a headless run draws nothing";

    const json summary = SummaryOf(events);
    EXPECT_EQ(summary["frames"], 30);
    EXPECT_EQ(summary["state"], "Prepare");
    EXPECT_EQ(summary["player"], "Prepare");
    EXPECT_EQ(summary["ball"], json({{"x", 0.0}, {"y", 0.0}, {"z", 0.0}}));
}

TEST_F(BinaryTest, ExitScreenQuitsInItsFirstFrame) {
    const RunResult run = Run({"--screen", "Exit", "--frames", "100"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto events = ParseTrace(run.out);
    const auto screens = OfType(events, "screen");
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0]["name"], "Exit");
    const json summary = SummaryOf(events);
    // One frame out of the 100 allowed: the screen itself ends the run, not the limit.
    EXPECT_EQ(summary["frames"], 1);
    EXPECT_EQ(summary["screen"], "Exit");
}

// -------------------------------------------------------------------- autoplay

TEST_F(BinaryTest, SameSeedGivesTheSameTraceAnotherSeedAnotherOne) {
    // Everything but the seed and the folder is fixed, so these are the only two things that can
    // make traces differ.
    auto trace = [&](const std::string& seed, const std::string& dir) {
        // Separate data directories: where the data lives must not leak into the run.
        return RunBinary({"--headless", "--screen", "Gameplay", "--autoplay", "--seed", seed, "--frames",
                          "3000", "--data-dir", (root_ / dir).string(), "--trace", "-"});
    };
    const RunResult first = trace("42", "a"), second = trace("42", "b"), other = trace("43", "c");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;
    ASSERT_EQ(other.exitCode, 0) << other.err;
    // Long enough to pass a level and reload the screen, so the repeat covers more than one attempt.
    const auto events = ParseTrace(first.out);
    EXPECT_GE(OfType(events, "screen").size(), 2u);
    // Compares the traces byte for byte. A path, a process id or the real time in any event would
    // break this.
    EXPECT_EQ(first.out, second.out);
    EXPECT_NE(first.out, other.out);
}

TEST_F(BinaryTest, AutoplayPassesLevelAfterLevelAndStoresTheCheckpoint) {
    // A trace of 20000 frames goes to a file and is read back once the run is over.
    const fs::path tracePath = File("trace.jsonl");
    const RunResult run =
        RunBinary({"--headless", "--screen", "Gameplay", "--autoplay", "--seed", "7", "--frames", "20000",
                   "--data-dir", data_.string(), "--trace", tracePath.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto events = ParseTrace(ReadText(tracePath));

    // Walk the attempts: each starts with a screen load and a level, and ends in PassLevel.
    int passes = 0, screenLoads = 0, lastLevel = 0, levelOfAttempt = 0, coins = 0;
    std::vector<int> checkpoints;
    for (const auto& e : events) {
        const std::string type = e["type"];
        if (type == "screen") {
            EXPECT_EQ(e["name"], "Gameplay");
            ++screenLoads;
        } else if (type == "level") {
            const int number = e["number"];
            // Zero means no level has been seen yet, so the first one has nothing to be compared
            // with.
            if (lastLevel != 0) {
                EXPECT_EQ(number, lastLevel + 1) << "levels rise one at a time";
            }
            // A screen event must come before its level event. The first level finds 1 load and 0
            // passes; after one pass the second finds 2 and 1.
            EXPECT_EQ(screenLoads, passes + 1) << "each level comes with a fresh screen";
            lastLevel = levelOfAttempt = number;
        } else if (type == "state") {
            const std::string name = e["name"];
            EXPECT_NE(name, "Revive") << "at frame " << e["frame"];
            EXPECT_NE(name, "GameOver") << "at frame " << e["frame"];
            if (name == "PassLevel") ++passes;
        } else if (type == "player") {
            EXPECT_NE(e["name"], "Die") << "at frame " << e["frame"];
        } else if (type == "coins") {
            // Every coin the ball takes is one more in the wallet.
            EXPECT_EQ(e["value"], coins + 1) << "at frame " << e["frame"];
            coins = e["value"];
        } else if (type == "prefs" && e["key"] == "MaxPassedLevel" && e["value"] != 1) {
            // A checkpoint is the level just passed, stored as it is passed.
            EXPECT_EQ(e["value"], levelOfAttempt);
            // Play starts at level 1 and each level is passed once, so the pass count equals the
            // level's number. When level 5 is stored, its PassLevel event must already have raised
            // passes to 5, which fixes the order of the two events. The 1 stored on a first run is
            // kept out by the branch condition.
            EXPECT_EQ(passes, levelOfAttempt) << "stored at the PassLevel of level " << levelOfAttempt;
            checkpoints.push_back(e["value"]);
        }
    }
    EXPECT_GE(passes, 5);
    ASSERT_FALSE(checkpoints.empty()) << "no checkpoint was stored";
    EXPECT_GT(checkpoints.front(), 1);
    EXPECT_TRUE(std::is_sorted(checkpoints.begin(), checkpoints.end()));

    const json summary = SummaryOf(events);
    EXPECT_EQ(summary["frames"], 20000);
    // A run that stops between a passed level and the reload already counts the next level.
    EXPECT_EQ(summary["level"], summary["state"] == "PassLevel" ? lastLevel + 1 : lastLevel);
    EXPECT_NE(summary["state"], "Revive");
    EXPECT_NE(summary["state"], "GameOver");
    EXPECT_EQ(summary["prefs"]["MaxPassedLevel"], checkpoints.back());
    // Tiles are reused, never piled up: the pool holds no more than the track needs at once.
    const int pool = summary["pools"]["platform"];
    EXPECT_LE(pool, kTilesAtStart);
    // The pool counts tiles in use and free ones alike, so it cannot be smaller than the number in
    // use.
    EXPECT_GE(pool, summary["activePlatforms"].get<int>());
    // So are obstacles, coins and magnets: no more than the cells of the tiles in play.
    for (const char* name : {"obstacle", "coin", "magnet"})
        EXPECT_LE(summary["pools"][name], kTilesAtStart * 3) << name;
    EXPECT_GE(coins, 100) << "the player takes the coins on its way";
    // The wallet in the summary, the stored preference and the coin events counted above must all
    // give the same total.
    EXPECT_EQ(summary["coins"], coins);
    EXPECT_EQ(summary["prefs"]["KESTROV_COINS"], coins);
    EXPECT_EQ(StoredPrefs(), summary["prefs"]);
}

}  // namespace

// ------------------------------------------------------------------- interface and sound

namespace {
// Reduces one element's events to a readable list. A text change gives its text; any other event
// gives "shown" or "hidden".
std::vector<std::string> UiLine(const std::vector<json>& events, const std::string& element) {
    std::vector<std::string> seen;
    for (const auto& e : OfType(events, "ui")) {
        if (e["element"] != element) continue;
        seen.push_back(e.contains("text") ? e["text"].get<std::string>() : (e["shown"] ? "shown" : "hidden"));
    }
    return seen;
}
}  // namespace

TEST_F(BinaryTest, AScriptPlaysThroughTheInterfaceAndTheTraceFollowsIt) {
    WriteText(File("script.txt"),
              "10 click playBtn\n"
              "100 click pauseBtn\n"
              "110 click unPauseBtn\n"
              "112 click pauseBtn     # under the countdown's cover\n"
              "120 click restartBtn   # not shown during play\n");
    const RunResult run = Run({"--seed", "3", "--frames", "400", "--script", File("script.txt").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto events = ParseTrace(run.out);
    // There is one Pause only, because the second click on pauseBtn falls under the countdown's
    // cover. Play resumes when the countdown is over, not on the click.
    EXPECT_EQ(StateNames(events), (std::vector<std::string>{"Prepare", "Playing", "Pause", "Playing"}));
    std::vector<std::string> clicks;
    // The reason is read only for clicks that did not press anything; the pressed ones are listed
    // by name alone.
    for (const auto& e : OfType(events, "click"))
        clicks.push_back(e["element"].get<std::string>() +
                         (e["pressed"] ? "" : " " + e["reason"].get<std::string>()));
    EXPECT_EQ(clicks, (std::vector<std::string>{"playBtn", "pauseBtn", "unPauseBtn", "pauseBtn covered",
                                                "restartBtn hidden"}));
    EXPECT_EQ(UiLine(events, "levelTxt"), (std::vector<std::string>{"shown", "Level: 1"}));
    EXPECT_EQ(UiLine(events, "unPauseCountDownTxt"),
              (std::vector<std::string>{"shown", "3", "2", "1", "0", "hidden"}));
    // Music half a second after play, stopped by the pause, back half a second after the countdown.
    std::vector<std::string> music;
    for (const auto& e : OfType(events, "music"))
        music.push_back(std::to_string(e["frame"].get<int>()) + " " + e["action"].get<std::string>());
    // A click acts one frame later, so play starts at 11 and music 30 frames on, at 41. The click
    // at 110 acts at 111; four counts of 60 frames lead to 351, and 30 more to 381.
    EXPECT_EQ(music, (std::vector<std::string>{"41 play", "102 stop", "381 play"}));
    const auto sounds = OfType(events, "sound");
    // Three of the five clicks pressed a button; the covered and the hidden one make no sound.
    ASSERT_EQ(sounds.size(), 3u) << "one click sound per pressed button";
    EXPECT_EQ(sounds[0]["name"], "button");
    // The one banner at the bottom came in while playing.
    EXPECT_EQ(SummaryOf(events)["ui"],
              json({"coinsTxt", "gameplayUI", "levelTxt", "orvaneBanner", "pauseBtn"}));
}

TEST_F(BinaryTest, TheSoundSwitchesAreStoredAndComeBackOnTheNextRun) {
    WriteText(File("first.txt"),
              "5 click settingBtn\n"
              "30 click soundOnBtn\n"
              "40 click musicOnBtn\n"
              "50 click backBtn\n"
              "80 click playBtn\n");
    const RunResult first = Run({"--frames", "140", "--script", File("first.txt").string()});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const auto events = ParseTrace(first.out);
    // The click on playBtn at 80 would bring music at about frame 111, well inside the 140 frames.
    // Its absence is therefore due to the switch and not to a run that was too short.
    EXPECT_TRUE(OfType(events, "music").size() == 1 && OfType(events, "music")[0]["action"] == "mute")
        << "muted, and no music with music off";
    // The two keys work in opposite directions: 1 here means the sound is off, while 0 below means
    // the music is off.
    EXPECT_EQ(StoredPrefs()["MutePreference"], 1);
    EXPECT_EQ(StoredPrefs()["MusicPreference"], 0);

    WriteText(File("second.txt"), "5 click settingBtn\n40 quit\n");
    // Uses the same data directory as the first run, so the switches can only come from the stored
    // preferences.
    const RunResult second = Run({"--frames", "100", "--script", File("second.txt").string()});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const json ui = SummaryOf(ParseTrace(second.out))["ui"];
    // The button on display shows the current setting, so with sound stored as off soundOffBtn
    // must be there and soundOnBtn must not.
    EXPECT_NE(std::find(ui.begin(), ui.end(), "soundOffBtn"), ui.end()) << ui;
    EXPECT_NE(std::find(ui.begin(), ui.end(), "musicOffBtn"), ui.end()) << ui;
    EXPECT_EQ(std::find(ui.begin(), ui.end(), "soundOnBtn"), ui.end()) << ui;
}
