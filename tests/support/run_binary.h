#pragma once
// Runs the tumbleron binary from a test and reads its trace. The run's streams go to files, so a
// chatty run can never stall on a full pipe.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "support/files.h"

extern char** environ;

namespace testrun {

struct Result {
    int exitCode = -1;
    std::string err;
    std::vector<nlohmann::json> events;  // the trace, one event a line (--trace to stdout)
    std::string out;                     // stdout as it is, when it is not a trace
};

// `program` (looked up on PATH) with `args`; `env` entries ("NAME=value") are set in the test's own
// environment, in place of a variable of the same name.
inline Result RunProgram(std::string program, const std::vector<std::string>& args,
                         const std::filesystem::path& dir, const std::vector<std::string>& env = {},
                         bool trace = true) {
    Result result;
    const std::string outPath = (dir / "stdout.txt").string(), errPath = (dir / "stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> copies = args;
    std::vector<char*> argv{program.data()};
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envCopies = env;
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const auto& set : envCopies) replaced = replaced || set.rfind(name, 0) == 0;
        if (!replaced) envp.push_back(*e);
    }
    for (auto& e : envCopies) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "posix_spawn " << program << " failed";
        return result;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.err = testfiles::ReadText(errPath);
    if (!trace) {
        result.out = testfiles::ReadText(outPath);
        return result;
    }
    std::istringstream lines(testfiles::ReadText(outPath));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        try {
            result.events.push_back(nlohmann::json::parse(line));
        } catch (const std::exception&) {
            ADD_FAILURE() << "not a JSON line: " << line;
        }
    }
    return result;
}

// The game's binary.
inline Result Run(const std::vector<std::string>& args, const std::filesystem::path& dir,
                  const std::vector<std::string>& env = {}) {
    return RunProgram(TUMBLERON_BINARY, args, dir, env);
}

inline std::vector<nlohmann::json> OfType(const std::vector<nlohmann::json>& events,
                                          const std::string& type) {
    std::vector<nlohmann::json> out;
    for (const auto& e : events)
        if (e.value("type", "") == type) out.push_back(e);
    return out;
}

// A test's own folder under the build's test area, emptied first and left behind only on failure.
class Folder {
  public:
    Folder() {
        path_ = std::filesystem::path(TUMBLERON_TEST_TMP) / "runs" / testfiles::TestName();
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~Folder() {
        if (!::testing::Test::HasFailure()) std::filesystem::remove_all(path_);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

// A copy of the shipped assets in `dir`, to be changed by a test and used through TUMBLERON_ASSETS.
inline std::filesystem::path CopyAssets(const std::filesystem::path& dir) {
    const auto to = dir / "assets";
    std::filesystem::create_directories(to);
    std::filesystem::copy(TUMBLERON_ASSET_DIR, to, std::filesystem::copy_options::recursive);
    return to;
}

}  // namespace testrun
