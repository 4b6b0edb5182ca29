/*
 * Runs coroutines from the frame loop. StartSequence runs one at once up to its first wait, the
 * awaiters note through BeginWait what it waits for, and ResumeSequences polls those notes and
 * resumes what is ready. A finished or stopped sequence leaves its entry behind with a null handle
 * until CompactSequences erases it, so indexes in use stay valid.
 */
#include "platform/core/runtime.h"

#include <algorithm>

namespace platform {

void detail::BeginWait(Sequence::promise_type& p, WaitKind kind, double seconds) {
    Runtime& rt = Runtime::Get();
    p.wait = kind;
    p.waitFrame = rt.frameCount;
    if (kind == WaitKind::GameSeconds) p.due = rt.time + seconds;
    if (kind == WaitKind::RealSeconds) p.due = rt.unscaledTime + seconds;
}

std::size_t Runtime::liveSequenceCount() const {
    std::size_t n = 0;
    for (auto& s : sequences_) n += s.handle && !s.cancelled ? 1 : 0;
    return n;
}

SequenceHandle Runtime::StartSequence(Component& host, Sequence s) {
    Sequence::Handle h = s.Release();
    if (!h) return {};
    GameObject& o = host.gameObject();
    if (o.destroyed_ || !o.activeInHierarchy()) {
        // Like starting a routine on an inactive object: nothing runs.
        h.destroy();
        return {};
    }
    uint64_t id = nextSequenceId_++;
    sequences_.push_back(SeqEntry{id, h, &o, &host, false, false});
    Resume(sequences_.size() - 1);
    return {id};
}

void Runtime::Resume(std::size_t index) {
    // A sequence may start another while it runs, so Resume nests; the outer index is put back
    // afterwards.
    std::size_t previous = runningSequence_;
    runningSequence_ = index;
    sequences_[index].running = true;
    Sequence::Handle h = sequences_[index].handle;
    h.promise().wait = WaitKind::None;
    h.resume();
    SeqEntry& e = sequences_[index];  // the vector may have grown meanwhile
    e.running = false;
    runningSequence_ = previous;
    // final_suspend keeps a finished frame alive, so it is freed here. A cancelled one is freed
    // only now because a running coroutine must not be destroyed.
    if (e.cancelled || h.done()) {
        h.destroy();
        e.handle = {};
        sequencesDirty_ = true;
    }
}

void Runtime::StopSequence(SequenceHandle handle) {
    if (!handle) return;
    for (auto& e : sequences_) {
        if (e.id != handle.id || !e.handle) continue;
        if (e.running) {
            e.cancelled = true;  // destroyed once it has suspended
        } else {
            e.handle.destroy();
            e.handle = {};
            sequencesDirty_ = true;
        }
        return;
    }
}

void Runtime::StopSequencesOf(const GameObject* o, const Component* only) {
    for (auto& e : sequences_) {
        if (!e.handle || e.host != o || (only && e.hostComponent != only)) continue;
        if (e.running) {
            e.cancelled = true;
        } else {
            e.handle.destroy();
            e.handle = {};
            sequencesDirty_ = true;
        }
    }
}

void Runtime::ResumeSequences(bool endOfFrame) {
    // Sequences started during this pass land past n: they have already run to their first wait
    // and are left for a later pass.
    const std::size_t n = sequences_.size();
    for (std::size_t i = 0; i < n; ++i) {
        SeqEntry& e = sequences_[i];
        if (!e.handle || e.running || e.cancelled) continue;
        const auto& p = e.handle.promise();
        bool ready = false;
        if (endOfFrame) {
            ready = p.wait == WaitKind::EndOfFrame;
        } else if (p.waitFrame < frameCount) {
            // A wait begun in frame 100 is first tested in frame 101, so even one of 0 seconds
            // takes a frame.
            switch (p.wait) {
                case WaitKind::NextFrame:
                    ready = true;
                    break;
                case WaitKind::GameSeconds:
                    ready = time >= p.due;
                    break;
                case WaitKind::RealSeconds:
                    ready = unscaledTime >= p.due;
                    break;
                default:
                    break;
            }
        }
        if (ready) Resume(i);
    }
    CompactSequences();
}

void Runtime::CompactSequences() {
    // While a sequence runs, Resume still holds an index into the vector, so erasing has to wait.
    if (!sequencesDirty_ || runningSequence_ != SIZE_MAX) return;
    std::erase_if(sequences_, [](const SeqEntry& e) { return !e.handle; });
    sequencesDirty_ = false;
}

}  // namespace platform
