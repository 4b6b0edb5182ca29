#pragma once
// Opens a web address in the system's browser.
#include <functional>
#include <string>

namespace platform {

class OpenURL {
  public:
    // Only http and https addresses without spaces or control characters are opened; anything else is
    // refused and logged. Returns whether the address was handed on.
    static bool Open(const std::string& url);
    // Replaces what opening does (headless runs and tests record it instead); empty restores the
    // browser.
    static void SetHandler(std::function<void(const std::string&)> handler);
};

}  // namespace platform
