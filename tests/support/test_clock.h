#pragma once

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <functional>
#include <utility>

#include "core/utils/clock.h"

// A clock that moves only when told to: by set(), advance(), or a pause asked for through
// after(), which moves time by the pause and runs the callback at once. Every pause is
// recorded. With `deferred` set, pauses wait until runPending(), so a test can look at work
// in flight. The wall time may be read from the database worker while the test sets it.
class TestClock : public Clock {
public:
    explicit TestClock(QDateTime start = QDateTime(QDate(2025, 1, 1), QTime(9, 0)))
        : start_(std::move(start)) {}

    QDateTime now() const override {
        QMutexLocker lock(&mutex_);
        return start_.addMSecs(elapsed_);
    }
    qint64 elapsedMs() const override {
        QMutexLocker lock(&mutex_);
        return elapsed_;
    }
    void after(int ms, std::function<void()> fn) override {
        pauses.append(ms);
        if (deferred) {
            pending_.append({ms, std::move(fn)});
            return;
        }
        advance(ms);
        fn();
    }

    // The wall time from now on; the steady count is left as it is.
    void set(const QDateTime& wall) {
        QMutexLocker lock(&mutex_);
        start_ = wall.addMSecs(-elapsed_);
    }
    void advance(qint64 ms) {
        QMutexLocker lock(&mutex_);
        elapsed_ += ms;
    }
    void runPending() {
        deferred = false;
        while (!pending_.isEmpty()) {
            auto [ms, fn] = pending_.takeFirst();
            advance(ms);
            fn();
        }
    }

    QList<int> pauses;
    bool deferred = false;

private:
    mutable QMutex mutex_;
    QDateTime start_;
    qint64 elapsed_ = 0;
    QList<std::pair<int, std::function<void()>>> pending_;
};
