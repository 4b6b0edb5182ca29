#include "platform/device/url.h"

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

#include "platform/core/frame_services.h"
#include "platform/device/debug.h"
#include "platform/device/trace.h"

extern char** environ;

namespace platform {
namespace {
std::function<void(const std::string&)>& Opener() {
    static std::function<void(const std::string&)> opener;
    return opener;
}

// Openers started and not yet reaped. The frame thread never waits for one: xdg-open in its generic
// mode waits for the browser it starts, which can take as long as the player keeps it open.
struct Started {
    pid_t pid;
    std::string address;
};
std::vector<Started>& Pending() {
    static std::vector<Started> pending;
    return pending;
}

// Ticked in each frame once an opener has been started: reaps those that ended and logs a failure.
void Reap() {
    auto& pending = Pending();
    for (std::size_t i = 0; i < pending.size();) {
        int status = 0;
        const pid_t done = ::waitpid(pending[i].pid, &status, WNOHANG);
        if (done == 0 || (done < 0 && errno == EINTR)) {
            ++i;
            continue;
        }
        if (done > 0 && WIFEXITED(status) && WEXITSTATUS(status) != 0) {
            Debug::Log("open url: xdg-open failed for " + pending[i].address + " (exit status " +
                       std::to_string(WEXITSTATUS(status)) + ")");
        } else if (done > 0 && WIFSIGNALED(status)) {
            Debug::Log("open url: xdg-open for " + pending[i].address + " ended by signal " +
                       std::to_string(WTERMSIG(status)));
        }
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

bool Reserved(unsigned char c) {
    switch (c) {
        case 0x21:
        case 0x22:
        case 0x23:
        case 0x24:
        case 0x25:
        case 0x26:
        case 0x27:
        case 0x2B:
        case 0x2C:
        case 0x2F:
        case 0x3A:
        case 0x3B:
        case 0x3C:
        case 0x3D:
        case 0x3E:
        case 0x3F:
        case 0x40:
        case 0x5B:
        case 0x5C:
        case 0x5D:
        case 0x5E:
        case 0x60:
        case 0x7B:
        case 0x7C:
        case 0x7D:
            return true;
        default:
            return false;
    }
}
}  // namespace

void Url::Open(const std::string& address) {
    Trace::Event("url", {{"address", address}});
    Debug::Log("open url " + address);
    if (Opener()) Opener()(address);
}

void Url::SetOpener(std::function<void(const std::string&)> opener) {
    Opener() = std::move(opener);
}

bool Url::SpawnDesktopOpener(const std::string& address) {
    // The address is one argument of the opener: nothing in it is ever read by a shell.
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(address.c_str()), nullptr};
    // The game ignores SIGPIPE (see main), and an ignored signal stays ignored across exec: the
    // opener and the browser it starts get the default back.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, program.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        Debug::Log("open url: could not start xdg-open");
        return false;
    }
    // Reaped from a later frame, so no zombie is left and a failure still reaches the log.
    Pending().push_back({pid, address});
    FrameServices::Add(&Pending(), Reap);
    return true;
}

std::size_t Url::RunningOpeners() {
    return Pending().size();
}

std::string Url::Escape(const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c == 0x20) {
            out.push_back('+');
        } else if (c < 0x20 || c > 0x7E || Reserved(c)) {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

}  // namespace platform
