#include "core/database/database_core.h"

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <mutex>

#include "core/errors/app_exception.h"

namespace {
// A savepoint's journal stays in memory up to this size before SQLite moves it to a file.
// The default (64 KiB) is passed by a row that splits a few index pages, and from then on,
// for the rest of the transaction, each page a row touches is first written to that file:
// several writes per row of a bulk import, each row behind its own savepoint. The journal of
// a savepoint is never read after a crash, so keeping it in memory costs no safety.
constexpr int kSavepointJournalInMemory = 4 * 1024 * 1024;

// SQLite's folder for temporary files and the size above, set once before the first
// connection opens.
void setTemporaryDirectoryOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Before anything starts SQLite (sqlite3_mprintf does), which makes it refuse this;
        // refused all the same (SQLite started elsewhere first), the default stays, which
        // is slower, not less safe.
        sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, kSavepointJournalInMemory);
        const QByteArray path = QDir::toNativeSeparators(QDir::tempPath()).toUtf8();
        sqlite3_temp_directory = sqlite3_mprintf("%s", path.constData());
    });
}

std::exception_ptr closedError() {
    return std::make_exception_ptr(
        StateError(QStringLiteral("The database was closed and cannot be used again")));
}

std::exception_ptr stoppedError() {
    return std::make_exception_ptr(
        StateError(QStringLiteral("The database's worker has stopped; the job was not run")));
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

void DatabaseCore::post(Work work, Failure failure, Waits waits, Lane lane) {
    if (closed_) {
        failure(closedError());
        return;
    }
    auto refused = std::make_shared<Failure>(std::move(failure));
    const bool counted = waits == Waits::counted;
    if (counted) ++waiting_;
    const bool queued = worker_.post(
        [self = shared_from_this(), work = std::move(work), refused, counted] {
            if (counted) --self->waiting_;
            DbSession* session = nullptr;
            try {
                session = &self->open();
            } catch (...) {
                (*refused)(std::current_exception());
                return;
            }
            work(*session);
            // A job that ended inside a transaction announces only what committed.
            std::vector<TableUpdate> updates = session->takeCommittedUpdates();
            if (!updates.empty() && self->onCommitted_) self->onCommitted_(std::move(updates));
        },
        lane);
    if (!queued) {
        if (counted) --waiting_;
        (*refused)(stoppedError());
    }
}

void DatabaseCore::close() {
    if (closed_.exchange(true)) return;
    // Refused only once the worker has stopped, which joined it: nothing is open then
    // that a later job could use.
    (void)worker_.post([self = shared_from_this()] {
        self->session_.reset();
        self->connection_.reset();
        self->connectionClosed_ = true;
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
            // One transaction with the version: a start that dies half-way leaves an empty
            // file at version 0, which the next start creates again.
            session->transaction([&] {
                if (migration_.onCreate) migration_.onCreate(*session);
                connection->setUserVersion(schemaVersion_);
            });
        } else if (stored != schemaVersion_) {
            if (migration_.onUpgrade) migration_.onUpgrade(*session, stored, schemaVersion_);
        }
        if (stored != 0 && stored != schemaVersion_) connection->setUserVersion(schemaVersion_);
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
