#pragma once

#include <QThread>
#include <QThreadPool>
#include <memory>
#include <utility>

// Hands `value` to a pool thread, which destroys it there. Freeing the month of a busy
// shop that a screen showed before (thousands of sales or cards and their texts) would hold
// the UI thread for milliseconds; shared texts are counted atomically, so any thread may
// let go of them. The pool thread first gives up its processor once: woken onto the UI
// thread's own, it would otherwise run there while the UI thread waits, for as long as the
// freeing takes.
template <class T>
void releaseOffUiThread(T value) {
    auto owned = std::make_shared<T>(std::move(value));
    QThreadPool::globalInstance()->start([owned = std::move(owned)]() mutable {
        QThread::yieldCurrentThread();
        owned.reset();
    });
}
