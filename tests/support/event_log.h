#pragma once
// Every value an event raises while the log lives, in order.
#include <algorithm>
#include <vector>

#include "platform/core/event.h"

template <typename T>
struct EventLog {
    explicit EventLog(platform::Event<T>& event)
        : heard(event.Subscribe([this](T v) { raised.push_back(v); })) {}
    int Count(T v) const { return static_cast<int>(std::count(raised.begin(), raised.end(), v)); }

    std::vector<T> raised;
    platform::Subscription heard;
};
