#pragma once

#include <QObject>
#include <QStringList>
#include <atomic>
#include <functional>
#include <map>
#include <memory>

#include "core/database/table_update.h"

// The main-thread side of the watched queries: who watches which tables, and the
// object through which the worker hands results and announcements to the main thread.
class WatchHub {
public:
    WatchHub();
    ~WatchHub();

    // Runs fn on the main thread (from any thread); dropped once the hub is gone.
    void deliver(std::function<void()> fn);
    int addWatcher(QStringList tables, std::function<void()> rerun);
    void removeWatcher(int id);
    // Hears every announcement, widened, whatever the tables (the cloud sync's trigger).
    int addUpdateListener(std::function<void(const TableUpdates&)> listener);
    void removeUpdateListener(int id);
    // Widens the updates and re-runs every watcher of a table they name. Main thread.
    void announce(const std::vector<TableUpdate>& updates);
    size_t watcherCount() const { return watchers_.size(); }

private:
    struct Watcher {
        QStringList tables;
        std::function<void()> rerun;
    };
    std::unique_ptr<QObject> context_;
    // Cleared when the hub goes; what was handed over but not yet run is then dropped.
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
    std::map<int, Watcher> watchers_;
    std::map<int, std::function<void(const TableUpdates&)>> updateListeners_;
    int nextId_ = 1;
};
