#pragma once
#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

namespace platform {

// A multicast event. Handlers run in subscription order on the calling thread. Subscribing or
// unsubscribing while the event is being raised is safe: removed handlers are skipped, added ones wait
// for the next raise.
template <typename... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;

    // `key` identifies the subscription for Unsubscribe (usually the subscriber's `this`).
    void Subscribe(const void* key, Handler handler) { handlers_.push_back({key, std::move(handler), true}); }

    void Unsubscribe(const void* key) {
        for (auto& h : handlers_) {
            if (h.live && h.key == key) {
                h.live = false;
                dirty_ = true;
                break;
            }
        }
        if (raising_ == 0) Compact();
    }

    void Raise(Args... args) {
        ++raising_;
        const std::size_t n = handlers_.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (handlers_[i].live) handlers_[i].fn(args...);
        }
        if (--raising_ == 0) Compact();
    }

    std::size_t SubscriberCount() const {
        std::size_t n = 0;
        for (auto& h : handlers_) n += h.live ? 1 : 0;
        return n;
    }

  private:
    struct Entry {
        const void* key;
        Handler fn;
        bool live;
    };
    void Compact() {
        if (!dirty_) return;
        std::erase_if(handlers_, [](const Entry& e) { return !e.live; });
        dirty_ = false;
    }
    // A deque: subscribing during a raise must not move the handler that is running.
    std::deque<Entry> handlers_;
    int raising_ = 0;
    bool dirty_ = false;
};

// A class-wide event that starts with one handler doing nothing, so raising never meets an empty list.
template <typename... Args>
class ClassEvent : public Event<Args...> {
  public:
    ClassEvent() {
        this->Subscribe(nullptr, [](Args...) {});
    }
};

}  // namespace platform
