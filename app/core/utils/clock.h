#pragma once

#include <QDateTime>
#include <QtGlobal>
#include <functional>
#include <memory>

// Time as the app sees it: the wall clock written into rows, a steady count for timeouts,
// and pauses. Code takes a Clock instead of asking the machine, so tests can move time by
// hand; tests/support holds the test clock.
class Clock {
public:
    virtual ~Clock() = default;
    // Local wall time; every "now" written to storage comes from here.
    virtual QDateTime now() const = 0;
    // Milliseconds on a steady count that never goes back; only differences mean anything.
    virtual qint64 elapsedMs() const = 0;
    // Runs `fn` on the main thread after `ms` milliseconds.
    virtual void after(int ms, std::function<void()> fn) = 0;

    // The machine's clock; lives for the whole process.
    static const std::shared_ptr<Clock>& system();
};
