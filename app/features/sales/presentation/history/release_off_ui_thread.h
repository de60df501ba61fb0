#pragma once

#include <QThreadPool>
#include <memory>
#include <utility>

// Hands `value` to a pool thread, which destroys it there. Freeing the month of a busy
// shop that a screen showed before (thousands of sales or cards and their texts) would hold
// the UI thread for milliseconds; shared texts are counted atomically, so any thread may
// let go of them.
template <class T>
void releaseOffUiThread(T value) {
    auto owned = std::make_shared<T>(std::move(value));
    QThreadPool::globalInstance()->start([owned = std::move(owned)]() mutable { owned.reset(); });
}
