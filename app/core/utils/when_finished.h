#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

// Runs `callback(future)` on `context`'s thread once the future is finished (result or
// error inside), through a watcher owned by the context: a destroyed context, such as a
// closed screen, never hears of a late result. Continuations attached with
// QFuture::then(context, ...) on this Qt version can crash when the future is finished on
// the same thread, so views wait through watchers instead.
template <class T, class F>
void whenFinished(QFuture<T> future, QObject* context, F callback) {
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, callback = std::move(callback)]() mutable {
                         QFuture<T> done = watcher->future();
                         watcher->deleteLater();
                         callback(done);
                     });
    watcher->setFuture(future);
}
