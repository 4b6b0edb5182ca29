/*
 * Holds one process-wide text and an optional writer in a function-local static; SetText stores
 * the text first, then hands it to the writer if one is set.
 */
#include "platform/device/clipboard.h"

namespace platform {
namespace {
struct State {
    std::string text;
    std::function<void(const std::string&)> writer;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

void Clipboard::SetText(const std::string& text) {
    S().text = text;
    if (S().writer) S().writer(text);
}
const std::string& Clipboard::text() {
    return S().text;
}
void Clipboard::SetWriter(std::function<void(const std::string&)> writer) {
    S().writer = std::move(writer);
}

}  // namespace platform
