// A run stopped from outside (Ctrl-C, a closed terminal, a service manager) ends as a quit does: the
// frame under way finishes, the progress is saved, the trace closes with its summary, and the exit code
// is 128 + the signal's number.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "support/files.h"
#include "support/run_binary.h"

// Starts the game binary three times, once for each of three signals, and uses the run's trace
// file twice: as the cue for when to send the signal, and as evidence once the process is gone.
// The exit status is checked first, then the trace's last line and log events, then the saved
// prefs against the summary. Each signal has its own data folder and trace, so the progress of one
// run cannot satisfy the checks of the next.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

TEST(SignalRun, StopsAfterTheFrameWithTheProgressSavedAndTheTraceClosed) {
    testrun::Folder dir;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const fs::path data = dir / ("data-" + std::to_string(signal));
        const fs::path trace = dir / ("trace-" + std::to_string(signal) + ".jsonl");
        std::vector<std::string> args = {TUMBLERON_BINARY, "--headless",  "--autoplay", "--seed",      "3",
                                         "--data-dir",     data.string(), "--trace",    trace.string()};
        std::vector<char*> argv;
        // argv holds pointers into the strings of args, so args must stay unchanged until the
        // process is started.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        // posix_spawn returns the error number instead of setting errno, which is why the message
        // below is built from the return value.
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(spawned, 0) << std::strerror(spawned);

        // Stopped in the middle of play: once a coin is taken (and so a change waits to be saved).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The wait also ends at the deadline, and the signal is then sent whether or not a coin
        // was seen.
        while (testfiles::ReadText(trace).find("\"type\":\"coins\"") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ::kill(pid, signal);
        int status = 0;
        for (;;) {
            // WNOHANG returns 0 while the child still runs, so the loop can enforce its own limit:
            // 30 seconds past the deadline above, not past the signal. A child that overstays is
            // killed and reaped, and the exit check below then fails too.
            const pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid) break;
            if (std::chrono::steady_clock::now() > deadline + std::chrono::seconds(30)) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                ADD_FAILURE() << "the run did not end after the signal";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself, with nothing kept";
        // For SIGTERM, number 15, this expects 143; for SIGINT, number 2, it expects 130.
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);

        const std::string text = testfiles::ReadText(trace);
        ASSERT_FALSE(text.empty());
        // getline would accept a last line without its newline, so this is checked separately.
        EXPECT_EQ(text.back(), '\n') << "the trace ends mid-line";
        std::vector<json> events;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) events.push_back(json::parse(line));
        ASSERT_FALSE(events.empty());
        const json& summary = events.back();
        ASSERT_EQ(summary.value("type", ""), "summary");
        const auto logs = testrun::OfType(events, "log");
        ASSERT_FALSE(logs.empty());
        // sigabbrev_np gives the name without its prefix, "TERM" for SIGTERM, so the text sought
        // is "stopped by SIGTERM".
        const std::string stopped = "stopped by SIG" + std::string(sigabbrev_np(signal));
        bool said = false;
        for (const auto& e : logs) said = said || e.value("text", "") == stopped;
        EXPECT_TRUE(said) << stopped;
        // What the summary reports is what is on disk.
        const json stored = json::parse(testfiles::ReadText(data / "prefs.json"));
        // Without a coin count above zero, the comparison below could pass on two sets of prefs
        // that hold no progress.
        EXPECT_GT(summary["prefs"].value("KESTROV_COINS", 0), 0);
        EXPECT_EQ(stored, summary["prefs"]);
    }
}

}  // namespace
