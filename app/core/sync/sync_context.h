#pragma once

#include <QDateTime>
#include <memory>

#include "core/database/app_database.h"
#include "core/sync/sync_service_options.h"

// What the parts of one engine share: its database and its options.
struct SyncContext {
    std::shared_ptr<AppDatabase> db;
    SyncServiceOptions options;

    void log(const QString& line) const {
        if (options.log) options.log(line);
    }
    QDateTime now() const { return options.clock->now(); }
    qint64 elapsedMs() const { return options.clock->elapsedMs(); }
};
