/*
 * Keeps two lists of keyed callbacks, one for each of the frame's two service steps, and runs each
 * list in order of registration. Replacing a callback keeps its place in that order.
 */
#include "platform/core/frame_services.h"

#include <vector>

namespace platform {
namespace {
struct Entry {
    const void* key;
    std::function<void()> tick;
};
std::vector<Entry>& Entries() {
    // Built on first use, so a registration made during static initialisation finds the list
    // ready.
    static std::vector<Entry> entries;
    return entries;
}
std::vector<Entry>& EndEntries() {
    static std::vector<Entry> entries;
    return entries;
}
void AddTo(std::vector<Entry>& list, const void* key, std::function<void()> tick) {
    for (auto& e : list) {
        if (e.key == key) {
            e.tick = std::move(tick);
            return;
        }
    }
    list.push_back({key, std::move(tick)});
}
void TickList(std::vector<Entry>& list) {
    // By index and on a copy of each tick: a tick may register another service.
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto tick = list[i].tick;
        // An empty function is skipped. Entries are not removed, so adding an empty tick under a
        // key is how a service goes quiet.
        if (tick) tick();
    }
}
}  // namespace

void FrameServices::Add(const void* key, std::function<void()> tick) {
    AddTo(Entries(), key, std::move(tick));
}
void FrameServices::TickAll() {
    TickList(Entries());
}
void FrameServices::AddEndOfFrame(const void* key, std::function<void()> tick) {
    AddTo(EndEntries(), key, std::move(tick));
}
void FrameServices::TickEndOfFrame() {
    TickList(EndEntries());
}

}  // namespace platform
