#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

namespace detail {
// What a subscription holds of its event; the event clears it when it goes first.
struct EventLink {
    void* event = nullptr;
    void (*drop)(void* event, uint64_t id) = nullptr;
};
}  // namespace detail

// A subscription that ends when this token is destroyed or reset: a component keeps one per event it
// listens to while enabled, and its OnDisable lets them go. Move-only; it may outlive its event.
class [[nodiscard]] Subscription {
  public:
    Subscription() = default;
    Subscription(std::shared_ptr<detail::EventLink> link, uint64_t id) : link_(std::move(link)), id_(id) {}
    Subscription(Subscription&& other) noexcept : link_(std::move(other.link_)), id_(other.id_) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            link_ = std::move(other.link_);
            id_ = other.id_;
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    // Ends it now: its handler is not called again, not even later in a raise under way.
    void Reset() {
        if (link_ && link_->event) link_->drop(link_->event, id_);
        link_.reset();
    }
    bool active() const { return link_ && link_->event; }

  private:
    std::shared_ptr<detail::EventLink> link_;
    uint64_t id_ = 0;
};

// A multicast event. Handlers run in subscription order on the calling thread. Subscribing or
// unsubscribing while the event is being raised is safe: removed handlers are skipped, added ones wait
// for the next raise.
template <typename... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() {
        if (link_) link_->event = nullptr;
    }

    // For as long as the returned token lives.
    Subscription Subscribe(Handler handler) {
        if (!link_) {
            link_ = std::make_shared<detail::EventLink>();
            link_->event = this;
            link_->drop = [](void* event, uint64_t id) { static_cast<Event*>(event)->Drop(id); };
        }
        const uint64_t id = nextId_++;
        handlers_.push_back({nullptr, id, std::move(handler), true});
        return Subscription(link_, id);
    }
    // Keyed, for handlers that live as long as the event (or until Unsubscribe with the same key, usually
    // the subscriber's `this`, which ends every one of them).
    void Subscribe(const void* key, Handler handler) {
        handlers_.push_back({key, 0, std::move(handler), true});
    }
    void Unsubscribe(const void* key) {
        for (auto& h : handlers_) {
            if (h.live && h.id == 0 && h.key == key) {
                h.live = false;
                dirty_ = true;
            }
        }
        if (raising_ == 0) Compact();
    }

    // Ends every subscription, tokens' included (a fresh process state for tests).
    void Clear() {
        for (auto& h : handlers_) h.live = false;
        dirty_ = !handlers_.empty();
        if (link_) link_->event = nullptr;
        link_.reset();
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
        uint64_t id;  // a token's; 0 for a keyed one
        Handler fn;
        bool live;
    };
    void Drop(uint64_t id) {
        for (auto& h : handlers_) {
            if (h.live && h.id == id) {
                h.live = false;
                dirty_ = true;
                break;
            }
        }
        if (raising_ == 0) Compact();
    }
    void Compact() {
        if (!dirty_) return;
        std::erase_if(handlers_, [](const Entry& e) { return !e.live; });
        dirty_ = false;
    }
    // A deque: subscribing during a raise must not move the handler that is running.
    std::deque<Entry> handlers_;
    std::shared_ptr<detail::EventLink> link_;
    uint64_t nextId_ = 1;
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
