#pragma once
// Timed sequences: C++20 coroutines resumed by the frame loop.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "platform/core/coroutine.h"

namespace platform {

class GameObject;

enum class WaitKind : uint8_t { None, NextFrame, EndOfFrame, GameSeconds, RealSeconds };

// Frames are recycled through size-class free lists so steady play allocates nothing.
void* AllocateSequenceFrame(std::size_t size);
void FreeSequenceFrame(void* p, std::size_t size);
// Fills the free lists at a screen load: every size class to the most it ever had in use plus a margin,
// and small classes never used yet to a few, so that the frames of play find theirs made.
void StockSequenceFrames();

class Sequence {
  public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double due = 0;         // game or real time at which a timed wait ends
        int64_t waitFrame = 0;  // frame in which the wait began: never resumed in that same frame

        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
        static void* operator new(std::size_t size) { return AllocateSequenceFrame(size); }
        static void operator delete(void* p, std::size_t size) { FreeSequenceFrame(p, size); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = o.handle_;
            o.handle_ = {};
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { Reset(); }

    // The scheduler takes the frame over.
    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

  private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Identifies a started sequence; 0 is none.
struct SequenceHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

namespace detail {
void BeginWait(Sequence::promise_type& p, WaitKind kind, double seconds);
}

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const { detail::BeginWait(h.promise(), WaitKind::NextFrame, 0); }
    void await_resume() const noexcept {}
};
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const { detail::BeginWait(h.promise(), WaitKind::EndOfFrame, 0); }
    void await_resume() const noexcept {}
};
// Game time: frozen while the time scale is 0. A wait of 0 still lasts to the next frame.
struct Seconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const {
        detail::BeginWait(h.promise(), WaitKind::GameSeconds, seconds);
    }
    void await_resume() const noexcept {}
};
struct RealSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const {
        detail::BeginWait(h.promise(), WaitKind::RealSeconds, seconds);
    }
    void await_resume() const noexcept {}
};

}  // namespace platform
