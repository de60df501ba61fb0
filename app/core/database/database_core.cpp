#include "core/database/database_core.h"

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <mutex>

#include "core/errors/app_exception.h"

namespace {
// SQLite's folder for temporary files, set once before the first connection opens.
void setTemporaryDirectoryOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        const QByteArray path = QDir::toNativeSeparators(QDir::tempPath()).toUtf8();
        sqlite3_temp_directory = sqlite3_mprintf("%s", path.constData());
    });
}

std::exception_ptr closedError() {
    return std::make_exception_ptr(
        StateError(QStringLiteral("The database was closed and cannot be used again")));
}
}  // namespace

DatabaseCore::DatabaseCore(QString filePath, DatabaseMigration migration, int schemaVersion,
                           Committed onCommitted, std::shared_ptr<Clock> clock)
    : filePath_(std::move(filePath)),
      migration_(std::move(migration)),
      schemaVersion_(schemaVersion),
      onCommitted_(std::move(onCommitted)),
      clock_(std::move(clock)) {}

DatabaseCore::~DatabaseCore() { worker_.stop(); }

void DatabaseCore::post(Work work, Failure failure) {
    if (closed_) {
        failure(closedError());
        return;
    }
    worker_.post([this, work = std::move(work), failure = std::move(failure)] {
        DbSession* session = nullptr;
        try {
            session = &open();
        } catch (...) {
            failure(std::current_exception());
            return;
        }
        work(*session);
        // A job that ended inside a transaction announces only what committed.
        std::vector<TableUpdate> updates = session->takeCommittedUpdates();
        if (!updates.empty() && onCommitted_) onCommitted_(std::move(updates));
    });
}

void DatabaseCore::close() {
    if (closed_.exchange(true)) return;
    worker_.post([this] {
        session_.reset();
        connection_.reset();
        connectionClosed_ = true;
    });
}

DbSession& DatabaseCore::open() {
    if (connectionClosed_) std::rethrow_exception(closedError());
    if (schemaFailure_) std::rethrow_exception(schemaFailure_);
    if (session_) return *session_;

    setTemporaryDirectoryOnce();
    QDir().mkpath(QFileInfo(filePath_).absolutePath());
    // A failure to open the file is not remembered: the next job tries again.
    auto connection = SqliteConnection::open(filePath_);
    auto session = std::make_unique<DbSession>(*connection, *clock_);
    try {
        const int stored = connection->userVersion();
        if (stored == 0) {
            if (migration_.onCreate) migration_.onCreate(*session);
        } else if (stored != schemaVersion_) {
            if (migration_.onUpgrade) migration_.onUpgrade(*session, stored, schemaVersion_);
        }
        if (stored != schemaVersion_) connection->setUserVersion(schemaVersion_);
        // A file of a newer version is left as it is.
        if (stored <= schemaVersion_ && migration_.onOpen) migration_.onOpen(*session);
        // Creation and upgrades are raw work: nothing to announce.
        session->discardUpdates();
        // Statements planned before or during the upgrade are planned again on first use.
        connection->clearStatementCache();
    } catch (...) {
        schemaFailure_ = std::current_exception();
        connection_ = std::move(connection);
        throw;
    }
    connection_ = std::move(connection);
    session_ = std::move(session);
    return *session_;
}
