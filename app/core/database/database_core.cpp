#include "core/database/database_core.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <mutex>

#include "core/database/file_copy_before_upgrade.h"
#include "core/database/file_integrity_check.h"
#include "core/database/shop_file_layout.h"
#include "core/database/stored_version_check.h"
#include "core/database/user_schema_objects.h"
#include "core/diagnostics/crash_logger.h"
#include "core/errors/app_exception.h"
#include "core/errors/database_file_errors.h"
#include "core/errors/sqlite_exception.h"

namespace {
// A savepoint's journal stays in memory up to this size before SQLite moves it to a file.
// The default (64 KiB) is passed by a row that splits a few index pages, and from then on,
// for the rest of the transaction, each page a row touches is first written to that file:
// several writes per row of a bulk import, each row behind its own savepoint. The journal of
// a savepoint is never read after a crash, so keeping it in memory costs no safety.
constexpr int kSavepointJournalInMemory = 4 * 1024 * 1024;

// SQLite's folder for temporary files, the size above and its memory statistics, set once
// before the first connection opens.
void setTemporaryDirectoryOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Before anything starts SQLite (sqlite3_mprintf does), which makes it refuse these;
        // refused all the same (SQLite started elsewhere first), the defaults stay, which
        // are slower, not less safe.
        sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, kSavepointJournalInMemory);
        // Nothing here reads SQLite's memory figures or sets a heap limit; kept, they take a
        // process-wide lock at every allocation, dozens per row written.
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        const QByteArray path = QDir::toNativeSeparators(QDir::tempPath()).toUtf8();
        sqlite3_temp_directory = sqlite3_mprintf("%s", path.constData());
    });
}

std::exception_ptr closedError() {
    return std::make_exception_ptr(
        StateError(QStringLiteral("The database was closed and cannot be used again")));
}

// A file of our own on disk, as opposed to a private in-memory database.
bool isFileOnDisk(const QString& path) {
    return !path.isEmpty() && path != QLatin1String(":memory:") &&
           !path.startsWith(QLatin1String("file::memory:"));
}

// The files SQLite keeps beside a database, which belong to it: a journal left by a crash is
// rolled back into the file of that name at its next open.
const char* const kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

std::exception_ptr stoppedError() {
    return std::make_exception_ptr(
        StateError(QStringLiteral("The database's worker has stopped; the job was not run")));
}
}  // namespace

DatabaseCore::DatabaseCore(QString filePath, DatabaseMigration migration, int schemaVersion,
                           Committed onCommitted, std::shared_ptr<Clock> clock, FileChecks checks)
    : filePath_(std::move(filePath)),
      migration_(std::move(migration)),
      schemaVersion_(schemaVersion),
      onCommitted_(std::move(onCommitted)),
      clock_(std::move(clock)),
      checks_(checks),
      guard_(std::make_shared<DamageGuard>(filePath_)) {}

DatabaseCore::~DatabaseCore() { worker_.stop(); }

void DatabaseCore::post(Work work, Failure failure, Waits waits, Lane lane) {
    if (closed_) {
        failure(closedError());
        return;
    }
    if (guard_->damaged()) {
        failure(guard_->error());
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
        std::lock_guard lock(self->checkMutex_);
        self->check_.reset();
        self->connectionClosed_ = true;
    });
}

void DatabaseCore::setFileAside(std::function<void(QString)> done, Failure failure) {
    closed_ = true;
    auto refused = std::make_shared<Failure>(std::move(failure));
    const bool queued = worker_.post([self = shared_from_this(), done = std::move(done), refused] {
        self->session_.reset();
        self->connection_.reset();
        {
            std::lock_guard lock(self->checkMutex_);
            self->check_.reset();
        }
        self->connectionClosed_ = true;
        const QString stamp =
            self->clock_->now().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
        // The name says what the file was found to be: a file that only failed to start is
        // not called damaged.
        const QString kind = self->guard_->anotherProgramsFile() ? QStringLiteral("another-program")
                             : self->guard_->damaged()           ? QStringLiteral("damaged")
                                                                 : QStringLiteral("set-aside");
        const QString base = self->filePath_ + u'.' + kind + u'-' + stamp;
        QString aside = base;
        for (int n = 2; QFileInfo::exists(aside); ++n) aside = base + QStringLiteral("-%1").arg(n);
        if (QFileInfo::exists(self->filePath_) && !QFile::rename(self->filePath_, aside)) {
            (*refused)(std::make_exception_ptr(
                PlainException(QStringLiteral("The database %1 could not be moved aside")
                                   .arg(QDir::toNativeSeparators(self->filePath_)))));
            return;
        }
        for (const char* suffix : kCompanionSuffixes) {
            const QString companion = self->filePath_ + QLatin1String(suffix);
            if (QFileInfo::exists(companion))
                QFile::rename(companion, aside + QLatin1String(suffix));
        }
        CrashLogger::breadcrumb(QStringLiteral("The database was kept aside as ") +
                                QDir::toNativeSeparators(aside));
        done(aside);
    });
    if (!queued) (*refused)(stoppedError());
}

std::exception_ptr DatabaseCore::explain(std::exception_ptr error) const {
    if (!guard_->damaged()) return error;
    try {
        std::rethrow_exception(error);
    } catch (const SqliteException&) {
        return guard_->error();
    } catch (...) {
        return error;
    }
}

bool DatabaseCore::waitForFileCheck() {
    std::shared_ptr<BackgroundFileCheck> check;
    {
        std::lock_guard lock(checkMutex_);
        check = check_;
    }
    return check ? check->waitUntilDone() : !guard_->damaged();
}

const NewFileSchema& DatabaseCore::newFileSchema() {
    if (!newFileSchema_)
        newFileSchema_ =
            std::make_unique<NewFileSchema>(NewFileSchema::createdBy(migration_, *clock_));
    return *newFileSchema_;
}

std::optional<QString> DatabaseCore::resetFileCopy() const {
    std::lock_guard lock(outcomeMutex_);
    return resetFileCopy_;
}

std::optional<DatabaseCore::FailedUpgrade> DatabaseCore::failedUpgrade() const {
    std::lock_guard lock(outcomeMutex_);
    return failedUpgrade_;
}

DbSession& DatabaseCore::open() {
    if (connectionClosed_) std::rethrow_exception(closedError());
    if (guard_->damaged()) guard_->raise();
    if (schemaFailure_) std::rethrow_exception(schemaFailure_);
    if (session_) return *session_;

    setTemporaryDirectoryOnce();
    QDir().mkpath(QFileInfo(filePath_).absolutePath());
    // A failure to open the file is not remembered: the next job tries again.
    auto connection = SqliteConnection::open(filePath_);
    connection->setDamageGuard(guard_);
    auto session = std::make_unique<DbSession>(*connection, *clock_);
    // Whether every page was read and found whole during this open (by the copy's check).
    bool checkedWhole = false;
    bool created = false;
    // Set while the upgrade runs: a failure then leaves the file as it was, beside its copy.
    bool upgrading = false;
    QString copy;
    int stored = 0;
    try {
        stored = connection->userVersion();
        // A new file, empty, has nothing to judge: the new file's schema is not made for it.
        const bool empty =
            stored == 0 &&
            connection->query(QStringLiteral("SELECT 1 FROM sqlite_master LIMIT 1")).empty();
        // Another program's file, or a version no real file carries (a damaged number): neither
        // reset, upgraded nor written, whatever it would make the upgrade do.
        if (const std::optional<StoredVersionFinding> found =
                empty ? std::nullopt
                      : implausibleStoredVersion(*connection, stored, schemaVersion_,
                                                 newFileSchema())) {
            if (found->anotherProgramsFile) {
                guard_->markAnotherProgramsFile(found->finding);
            } else {
                guard_->markDamaged(found->finding);
            }
            guard_->raise();
        }
        if (stored == 0) {
            // One transaction with the version: a start that dies half-way leaves an empty
            // file at version 0, which the next start creates again.
            session->transaction([&] {
                if (migration_.onCreate) migration_.onCreate(*session);
                connection->setUserVersion(schemaVersion_);
            });
            created = true;
        } else if (stored != schemaVersion_) {
            // The upgrade may drop or rewrite tables: a checked copy is kept first, and
            // without it the upgrade does not run.
            if (isFileOnDisk(filePath_)) {
                copy = keepCopyBeforeUpgrade(*connection, stored, clock_->now());
                CrashLogger::breadcrumb(QStringLiteral("Database of version %1 copied to %2 "
                                                       "before its upgrade")
                                            .arg(stored)
                                            .arg(QDir::toNativeSeparators(copy)));
                checkedWhole = true;
            }
            if (migration_.onUpgrade && stored < schemaVersion_) {
                upgrading = true;
                // The user's views and triggers would stop the rebuild of a table they name.
                session->transaction([&] {
                    const std::vector<UserSchemaObject> aside =
                        setAsideUserViewsAndTriggers(*session, newFileSchema());
                    migration_.onUpgrade(*session, stored, schemaVersion_);
                    putBackUserViewsAndTriggers(*session, aside);
                });
                upgrading = false;
                if (stored < kOldestKnownLayoutVersion && !copy.isEmpty()) {
                    CrashLogger::breadcrumb(
                        QStringLiteral("A database of version %1, older than any this app "
                                       "upgrades, was reset; it is kept as %2")
                            .arg(stored)
                            .arg(QDir::toNativeSeparators(copy)));
                    std::lock_guard lock(outcomeMutex_);
                    resetFileCopy_ = copy;
                }
            } else if (migration_.onUpgrade) {
                migration_.onUpgrade(*session, stored, schemaVersion_);
            }
        }
        if (stored != 0 && stored != schemaVersion_) connection->setUserVersion(schemaVersion_);
        // A file of a newer version is left as it is.
        if (stored <= schemaVersion_ && migration_.onOpen) migration_.onOpen(*session);
        // Creation and upgrades are raw work: nothing to announce.
        session->discardUpdates();
        // Statements planned before or during the upgrade are planned again on first use.
        connection->clearStatementCache();
    } catch (const DatabaseCopyFailedError&) {
        // Nothing was changed: the next job (the start's Retry) tries the copy again.
        throw;
    } catch (...) {
        schemaFailure_ = guard_->damaged() ? guard_->error() : std::current_exception();
        if (upgrading && !guard_->damaged()) {
            std::lock_guard lock(outcomeMutex_);
            failedUpgrade_ = FailedUpgrade{stored, copy};
        }
        connection_ = std::move(connection);
        std::rethrow_exception(schemaFailure_);
    }
    if (checks_ == FileChecks::background && !created && !checkedWhole && isFileOnDisk(filePath_)) {
        auto check = std::make_shared<BackgroundFileCheck>(filePath_, guard_);
        check->start(connection->handle());
        std::lock_guard lock(checkMutex_);
        check_ = std::move(check);
    }
    connection_ = std::move(connection);
    session_ = std::move(session);
    return *session_;
}
