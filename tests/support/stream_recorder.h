#pragma once

#include <exception>
#include <vector>

#include "core/state/stream.h"
#include "support/future_waits.h"

// Collects what a stream delivers on the main thread.
template <class T>
struct Recorder {
    std::vector<T> values;
    std::vector<std::exception_ptr> errors;
    StreamSubscription subscription;

    void follow(const Stream<T>& stream) {
        subscription = stream.listen([this](const T& v) { values.push_back(v); },
                                     [this](std::exception_ptr e) { errors.push_back(e); });
    }
    const T& last() const { return values.back(); }
    [[nodiscard]] bool waitForCount(size_t n) {
        return pumpUntil([&] { return values.size() >= n; });
    }
    // Earlier announcements may still re-run the query, so wait for the content.
    template <class P>
    [[nodiscard]] bool waitForLatest(P matches) {
        return pumpUntil([&] { return !values.empty() && matches(values.back()); });
    }
};
