#pragma once

#include <QFuture>
#include <QPromise>
#include <exception>
#include <functional>
#include <memory>

// Completion of a callback-driven step: null on success, else the error.
using DoneCallback = std::function<void(std::exception_ptr)>;

// Runs a callback-driven operation and exposes it as a future. The callback may be
// called at once or later, exactly once.
inline QFuture<void> futureFromDone(const std::function<void(DoneCallback)>& start) {
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    start([promise](std::exception_ptr error) {
        if (error) promise->setException(error);
        promise->finish();
    });
    return future;
}

template <class E, class... Args>
std::exception_ptr makeError(Args&&... args) {
    return std::make_exception_ptr(E(std::forward<Args>(args)...));
}
