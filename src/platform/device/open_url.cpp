#include "platform/device/open_url.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <vector>

#include "platform/device/debug.h"
#include "platform/device/trace.h"

extern char** environ;

namespace platform {
namespace {
std::function<void(const std::string&)>& Handler() {
    static std::function<void(const std::string&)> handler;
    return handler;
}

bool Acceptable(const std::string& url) {
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

// The browser through xdg-open, started directly (no shell sees the address) and not waited for.
void SpawnBrowser(const std::string& url) {
    // Browsers started earlier that have finished are reaped here, without blocking the frame.
    static std::vector<pid_t> running;
    std::erase_if(running, [](pid_t p) { return waitpid(p, nullptr, WNOHANG) != 0; });
    pid_t pid = 0;
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        Debug::Log("open url: could not start xdg-open");
        return;
    }
    running.push_back(pid);
}
}  // namespace

bool OpenURL::Open(const std::string& url) {
    if (!Acceptable(url)) {
        Debug::Log("open url: refused " + url.substr(0, 80));
        return false;
    }
    Trace::Event("url", {{"url", url}});
    if (Handler())
        Handler()(url);
    else
        SpawnBrowser(url);
    return true;
}

void OpenURL::SetHandler(std::function<void(const std::string&)> handler) {
    Handler() = std::move(handler);
}

}  // namespace platform
