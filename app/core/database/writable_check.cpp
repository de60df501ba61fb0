#include "core/database/writable_check.h"

#include "core/database/app_database.h"

QFuture<void> ensureDatabaseWritable(AppDatabase& db) {
    return db.run([](DbSession& session) {
        SqliteConnection& connection = session.connection();
        // The write lock and the journal's first page are all that is asked of the file: the
        // change is rolled back, so nothing is written into the file itself, and the lock does
        // not wait for the background check's reading (only a commit would).
        connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
        try {
            connection.setUserVersion(connection.userVersion());
        } catch (...) {
            try {
                connection.execute(QStringLiteral("ROLLBACK"));
            } catch (...) {
                // The error that stopped the check is the one to report.
            }
            throw;
        }
        connection.execute(QStringLiteral("ROLLBACK"));
    });
}
