#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <functional>

// Calls `next` with the finished future (result or error inside) on the main thread, but
// only while `context` lives: a closed screen never hears of a late result.
template <class T>
void whenFinished(QFuture<T> future, QObject* context, std::function<void(QFuture<T>)> next) {
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcher<T>::finished, watcher, [watcher, next] {
        watcher->deleteLater();
        next(watcher->future());
    });
    watcher->setFuture(future);
}
