// make bench-start: how soon the game's window shows its first frame, and how much memory it holds, next
// to a bare SDL + OpenGL ES window that only clears and presents (bare_window.cpp), in one run, on the
// same driver. Each is a fresh process: from exec to the line "first frame on screen" on its stderr for
// the start, the peak resident memory of a run of frames for the memory. Runs alternate and the medians
// are compared, so the machine's other load weighs on both alike.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Sample {
    double ms = 0;
    double rssMb = 0;
    bool ok = false;
};

// Runs `args` with its output thrown away; the wall time from exec to its first frame (the line on
// stderr) and the peak memory of the whole run.
Sample Run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Sample s;
    int err[2];
    if (::pipe(err) != 0) return s;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(err[1]);
    if (spawned != 0) {
        ::close(err[0]);
        return s;
    }
    std::string text;
    char buffer[4096];
    bool seen = false;
    for (;;) {
        const ssize_t got = ::read(err[0], buffer, sizeof buffer);
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        if (!seen && text.find("first frame on screen") != std::string::npos) {
            seen = true;
            s.ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
    }
    ::close(err[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return s;
    s.rssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    s.ok = seen && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return s;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path here = fs::absolute(argv[0]).parent_path();
    // Another build's binaries can be measured too: bench-start GAME BARE.
    const std::string game = argc > 1 ? argv[1] : (here / "tumbleron").string();
    const std::string bare = argc > 2 ? argv[2] : (here / "tumbleron_bare_window").string();
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The game opens its sound as on a device that has one (SDL's silent output stands in where there is
    // no sound card), so what its sound holds is measured too.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const fs::path data = fs::temp_directory_path() / ("tumbleron-bench-start-" + std::to_string(::getpid()));
    constexpr int kRuns = 7;
    constexpr int kMemoryFrames = 600;
    std::vector<double> gameStart, bareStart, gameRss, bareRss;
    for (int i = 0; i < kRuns; ++i) {
        // A first launch each time: no preferences yet, as a fresh install starts.
        fs::remove_all(data);
        const Sample g = Run({game, "--frames", "1", "--data-dir", data.string()});
        const Sample b = Run({bare, "1"});
        if (!g.ok || !b.ok) {
            std::fprintf(stderr, "bench-start: a run failed (%s)\n", g.ok ? bare.c_str() : game.c_str());
            return 1;
        }
        gameStart.push_back(g.ms);
        bareStart.push_back(b.ms);
    }
    for (int i = 0; i < 3; ++i) {
        fs::remove_all(data);
        const Sample g = Run({game, "--frames", std::to_string(kMemoryFrames), "--autoplay", "--fixed-step",
                              "--data-dir", data.string()});
        const Sample b = Run({bare, std::to_string(kMemoryFrames)});
        if (!g.ok || !b.ok) {
            std::fprintf(stderr, "bench-start: a run failed (%s)\n", g.ok ? bare.c_str() : game.c_str());
            return 1;
        }
        gameRss.push_back(g.rssMb);
        bareRss.push_back(b.rssMb);
    }
    fs::remove_all(data);
    const double gs = Median(gameStart), bs = Median(bareStart), gr = Median(gameRss), br = Median(bareRss);
    std::printf(
        "start: game %.1f ms, bare window %.1f ms (exec to the first frame on screen): %+.1f ms, ratio "
        "%.2f\n",
        gs, bs, gs - bs, bs > 0 ? gs / bs : 0.0);
    std::printf(
        "memory: game %.1f MB, bare window %.1f MB (peak resident, %d frames): %+.1f MB, ratio %.2f\n", gr,
        br, kMemoryFrames, gr - br, br > 0 ? gr / br : 0.0);
    return 0;
}
