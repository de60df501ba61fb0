#pragma once

#include <QCoreApplication>
#include <QFuture>
#include <QString>
#include <QTest>
#include <exception>
#include <functional>
#include <stdexcept>
#include <type_traits>

#include "core/errors/app_exception.h"

// How a test waits. Every bounded wait says whether it got there: a wait that runs out fails
// its test instead of letting it carry on quietly. The bounds only stop a broken test; no
// test asserts on elapsed time.

// Handles events (deferred deletions included) until the condition holds; false when it
// still does not after the bound.
[[nodiscard]] inline bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 10000) {
    return QTest::qWaitFor(condition, timeoutMs);
}

// Handles events until the future is finished (futures that screens and the main thread
// finish); false when it is still running after the bound.
template <class T>
[[nodiscard]] bool finishes(const QFuture<T>& future, int timeoutMs = 10000) {
    return pumpUntil([&future] { return future.isFinished(); }, timeoutMs);
}

// Handles events until the future is finished, then what that queued in turn (continuations,
// watched query results), and returns its value; its exception, if any, is rethrown here.
// One still running after the bound ends the test with an error.
template <class T>
T await(QFuture<T> future) {
    if (!finishes(future)) {
        throw std::runtime_error("a future the test waited for did not finish");
    }
    QCoreApplication::processEvents();
    if constexpr (std::is_void_v<T>) {
        future.waitForFinished();
    } else {
        return future.result();
    }
}

// The display text of the error the future ends with, or "" when it succeeds. Events are
// handled while it runs; one that never ends within the bound says so.
template <class T>
QString failureOf(QFuture<T> future) {
    if (!finishes(future)) return QStringLiteral("<still running>");
    try {
        future.waitForFinished();
    } catch (const std::exception& e) {
        return errorDisplayText(e);
    } catch (...) {
        return QStringLiteral("<unknown error>");
    }
    return {};
}
