#pragma once

#include <QDateTime>
#include <memory>

#include "core/database/app_database.h"
#include "core/errors/app_exception.h"
#include "core/sync/sync_service_options.h"

// Raised at the next request or step of a pass that was under way when its engine stopped:
// the pass ends there and writes nothing more (a wipe may be erasing the data meanwhile).
class SyncStoppedError : public PlainException {
public:
    SyncStoppedError() : PlainException(QStringLiteral("Sync service stopped")) {}
};

// What the parts of one engine share: its database and its options.
struct SyncContext {
    std::shared_ptr<AppDatabase> db;
    SyncServiceOptions options;
    // Set by the engine's stop, cleared by its start and by the start of a new pass.
    bool halted = false;

    void log(const QString& line) const {
        if (options.log) options.log(line);
    }
    QDateTime now() const { return options.clock->now(); }
    void throwIfHalted() const {
        if (halted) throw SyncStoppedError();
    }
    qint64 elapsedMs() const { return options.clock->elapsedMs(); }
};
