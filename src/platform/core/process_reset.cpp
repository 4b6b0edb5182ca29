/*
 * Collects the registered reset functions and runs those of one scope, sorted by order and then by
 * name.
 */
#include "platform/core/process_reset.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace platform {
namespace {
struct Entry {
    ResetScope scope;
    int order;
    std::string name;
    void (*reset)();
};
std::vector<Entry>& Entries() {
    // Local to the function, so the list exists by the time the first static object in another
    // file registers.
    static std::vector<Entry> entries;
    return entries;
}
void Run(ResetScope scope) {
    std::vector<Entry> due;
    for (const Entry& e : Entries())
        if (e.scope == scope) due.push_back(e);
    std::sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.order, a.name) < std::tie(b.order, b.name);
    });
    // Runs from the sorted copy, so the registry keeps its own order. The pointer is called
    // without a check, so a registration needs a real function.
    for (const Entry& e : due) e.reset();
}
}  // namespace

ProcessReset::ProcessReset(ResetScope scope, std::string_view name, void (*reset)(), int order) {
    Entries().push_back({scope, order, std::string(name), reset});
}

void ProcessReset::Platform() {
    Run(ResetScope::Platform);
}
void ProcessReset::Game() {
    Run(ResetScope::Game);
}

}  // namespace platform
