#pragma once
// Web addresses: opening one in the browser, and escaping values for a query string.
#include <cstddef>
#include <functional>
#include <string>

namespace platform {

class Url {
  public:
    // Hands the address to the opener. Every open is traced as `url` (address) and logged.
    static void Open(const std::string& address);
    // The backend's opener; without one (headless) the address is only traced.
    static void SetOpener(std::function<void(const std::string&)> opener);
    // Starts the desktop's opener (xdg-open) on the address, without a shell, and returns at once: false
    // when it could not start. It is reaped from a later frame, and a failure is logged then.
    static bool SpawnDesktopOpener(const std::string& address);
    // Openers started and not reaped yet.
    static std::size_t RunningOpeners();

    // Form-style escaping over UTF-8 bytes: space becomes "+", control bytes, bytes above 0x7E and the
    // reserved punctuation become "%xx" with lowercase hex digits.
    static std::string Escape(const std::string& text);
};

}  // namespace platform
