#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

// Runs `work` on a thread of `pool` and answers its future: the result, or the exception it
// threw as it was thrown (QtConcurrent::run hands any exception that is not a QException on
// wrapped, so a caller could no longer tell a refused file from a failed read). `work` owns
// what it captures until it has run, so a large input is let go on the worker as soon as it
// is done with.
template <class F>
auto runAside(QThreadPool& pool, F work) -> QFuture<std::invoke_result_t<F&>> {
    using R = std::invoke_result_t<F&>;
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    pool.start([promise, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<R>) {
                work();
            } else {
                promise->addResult(work());
            }
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}
