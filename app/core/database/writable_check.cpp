#include "core/database/writable_check.h"

#include "core/database/app_database.h"

QFuture<void> ensureDatabaseWritable(AppDatabase& db) {
    return db.run([](DbSession& session) {
        session.transaction([&] {
            const int64_t version = session.selectInt(QStringLiteral("PRAGMA user_version"));
            session.execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
        });
    });
}
