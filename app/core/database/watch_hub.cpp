#include "core/database/watch_hub.h"

#include <QMetaObject>
#include <QThread>

WatchHub::WatchHub() : context_(std::make_unique<QObject>()) {}

WatchHub::~WatchHub() {
    *alive_ = false;
    // The last owner of the database may let go of it on the worker thread; the context
    // belongs to the main thread and may only be deleted there.
    if (context_->thread() != QThread::currentThread()) context_.release()->deleteLater();
}

void WatchHub::deliver(std::function<void()> fn) {
    QMetaObject::invokeMethod(
        context_.get(),
        [alive = alive_, fn = std::move(fn)] {
            if (*alive) fn();
        },
        Qt::QueuedConnection);
}

int WatchHub::addWatcher(QStringList tables, std::function<void()> rerun) {
    const int id = nextId_++;
    watchers_.emplace(id, Watcher{std::move(tables), std::move(rerun)});
    return id;
}

void WatchHub::removeWatcher(int id) { watchers_.erase(id); }

int WatchHub::addUpdateListener(std::function<void(const TableUpdates&)> listener) {
    const int id = nextId_++;
    updateListeners_.emplace(id, std::move(listener));
    return id;
}

void WatchHub::removeUpdateListener(int id) { updateListeners_.erase(id); }

void WatchHub::announce(const std::vector<TableUpdate>& updates) {
    const TableUpdates widened = widenTableUpdates(updates);
    std::vector<std::function<void()>> reruns;
    for (const auto& [id, watcher] : watchers_) {
        if (touchesAnyTable(widened, watcher.tables)) reruns.push_back(watcher.rerun);
    }
    // Copied first: a listener may unsubscribe itself or another one while it runs.
    std::vector<std::function<void(const TableUpdates&)>> listeners;
    for (const auto& [id, listener] : updateListeners_) listeners.push_back(listener);
    for (auto& rerun : reruns) rerun();
    if (widened.empty()) return;
    for (auto& listener : listeners) listener(widened);
}
