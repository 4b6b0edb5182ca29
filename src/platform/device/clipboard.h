#pragma once
// The system clipboard. Kept in memory; a backend with a real clipboard adds its writer.
#include <functional>
#include <string>

namespace platform {

class Clipboard {
  public:
    static void SetText(const std::string& text);
    static const std::string& text();
    static void SetWriter(std::function<void(const std::string&)> writer);
};

}  // namespace platform
