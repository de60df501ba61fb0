#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <coroutine>
#include <exception>
#include <memory>
#include <utility>

#include "core/errors/app_exception.h"

// A multi-step job written as a C++20 coroutine on the main thread: it runs at once up to its
// first wait, and every `co_await awaitFuture(f)` resumes it from the event loop once the
// future is finished, so a pass of many waits reads like the sequence it is.
//
//   Task<int> countPending(AppDatabase& db, QString id) {
//       const auto rows = co_await awaitFuture(db.pendingSyncRowsForBusiness(id));
//       co_return int(rows.size());
//   }
//   QFuture<int> f = countPending(db, id).future();   // or co_await it from another task
//
// An exception thrown in the body fails the task's future; awaiting a failed future throws
// its exception at the co_await, and awaiting a cancelled one (void or not) throws a
// StateError there, so a parent never carries on past a child that was ended. The coroutine frame
// frees itself when the body ends; one whose awaited future never finishes stays suspended (callers
// hold what it uses).
//
// A step that works for a screen waits with its context: `co_await awaitFuture(f, this)`.
// When the context is destroyed before the future finishes, the frame ends there quietly (its
// locals are destroyed, the code after the co_await never runs) and the task's future is
// cancelled, so no step ever resumes into a closed screen.
//
// GCC 12 destroys brace-initialised temporaries of a co_await expression twice: build such
// values (change sets, aggregates, lambdas) in a named local before the co_await; the check
// tools/checks/coawait_temporaries.py refuses the others.

namespace task_detail {

template <class T>
struct FutureAwaiter {
    QFuture<T> future;

    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        // The watcher reports a future that is finished already through the event loop as
        // well, so the coroutine never resumes inside the caller of the step it waits for.
        auto* watcher = new QFutureWatcher<T>();
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, handle] {
            watcher->deleteLater();
            handle.resume();
        });
        watcher->setFuture(future);
    }
    T await_resume() {
        future.waitForFinished();  // rethrows the error the future failed with
        // A cancelled step (a child task whose context went) ends its awaiter too, with or
        // without a value to miss: carrying on would run the rest as if it had succeeded.
        if constexpr (std::is_void_v<T>) {
            if (future.isCanceled()) {
                throw StateError(QStringLiteral("The awaited operation was cancelled"));
            }
        } else {
            if (future.resultCount() == 0) {
                throw StateError(QStringLiteral("The awaited operation was cancelled"));
            }
            return future.result();
        }
    }
};

// Waits like FutureAwaiter, on a watcher owned by `context`; a context destroyed first ends
// the coroutine without resuming it.
template <class T>
struct ContextFutureAwaiter : FutureAwaiter<T> {
    QPointer<QObject> context;

    void await_suspend(std::coroutine_handle<> handle) {
        if (!context) {
            handle.destroy();  // this awaiter lived in the frame: touch nothing after this
            return;
        }
        auto* watcher = new QFutureWatcher<T>(context.data());
        auto resumed = std::make_shared<bool>(false);
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                         [watcher, handle, resumed] {
                             *resumed = true;
                             watcher->deleteLater();
                             handle.resume();
                         });
        QObject::connect(watcher, &QObject::destroyed, [handle, resumed] {
            if (!*resumed) handle.destroy();
        });
        watcher->setFuture(this->future);
    }
};

template <class T>
struct PromiseBase {
    QPromise<T> promise;

    PromiseBase() { promise.start(); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void unhandled_exception() {
        promise.setException(std::current_exception());
        promise.finish();
    }
};

}  // namespace task_detail

template <class T>
task_detail::FutureAwaiter<T> awaitFuture(QFuture<T> future) {
    return {std::move(future)};
}

template <class T>
task_detail::ContextFutureAwaiter<T> awaitFuture(QFuture<T> future, QObject* context) {
    task_detail::ContextFutureAwaiter<T> awaiter;
    awaiter.future = std::move(future);
    awaiter.context = context;
    return awaiter;
}

template <class T = void>
class Task {
public:
    struct promise_type : task_detail::PromiseBase<T> {
        Task get_return_object() { return Task(this->promise.future()); }
        void return_value(T value) {
            this->promise.addResult(std::move(value));
            this->promise.finish();
        }
    };

    QFuture<T> future() const { return future_; }
    task_detail::FutureAwaiter<T> operator co_await() const { return {future_}; }

private:
    explicit Task(QFuture<T> future) : future_(std::move(future)) {}
    QFuture<T> future_;
};

template <>
class Task<void> {
public:
    struct promise_type : task_detail::PromiseBase<void> {
        Task get_return_object() { return Task(this->promise.future()); }
        void return_void() { this->promise.finish(); }
    };

    QFuture<void> future() const { return future_; }
    task_detail::FutureAwaiter<void> operator co_await() const { return {future_}; }

private:
    explicit Task(QFuture<void> future) : future_(std::move(future)) {}
    QFuture<void> future_;
};
