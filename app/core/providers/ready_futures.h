#pragma once

#include <QFuture>
#include <QFutureInterface>
#include <exception>

// Futures that are finished when made: for synchronous work behind an asynchronous interface.

template <class T>
QFuture<T> readyFuture(T value) {
    QFutureInterface<T> promise;
    promise.reportStarted();
    promise.reportResult(std::move(value));
    promise.reportFinished();
    return promise.future();
}

inline QFuture<void> readyFuture() {
    QFutureInterface<void> promise;
    promise.reportStarted();
    promise.reportFinished();
    return promise.future();
}

template <class T>
QFuture<T> failedFuture(std::exception_ptr error) {
    QFutureInterface<T> promise;
    promise.reportStarted();
    promise.reportException(error);
    promise.reportFinished();
    return promise.future();
}

// Runs work now; its result or its exception becomes the finished future.
template <class F>
auto runNow(F&& work) -> QFuture<decltype(work())> {
    using T = decltype(work());
    try {
        if constexpr (std::is_void_v<T>) {
            work();
            return readyFuture();
        } else {
            return readyFuture<T>(work());
        }
    } catch (...) {
        return failedFuture<T>(std::current_exception());
    }
}
