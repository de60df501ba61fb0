#pragma once

#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/database/database_migration.h"
#include "core/database/database_worker.h"
#include "core/database/db_session.h"
#include "core/database/sqlite/damage_guard.h"
#include "core/database/table_update.h"

class BackgroundFileCheck;
struct NewFileSchema;

// The worker side of AppDatabase: the file, the lazily opened connection, the remembered
// failure of a creation or upgrade, and the job queue. Every job holds a shared reference
// to it, so it outlives the AppDatabase that made it until the last job has run and been
// let go (see the shutdown rule in database_worker.h). Always made through make_shared.
class DatabaseCore : public std::enable_shared_from_this<DatabaseCore> {
public:
    using Work = std::function<void(DbSession&)>;
    using Failure = std::function<void(std::exception_ptr)>;
    using Committed = std::function<void(std::vector<TableUpdate>)>;
    // Whether a job counts among those waiting (jobsWaiting). A watched query's re-run does
    // not: it reads whatever is committed when it runs, so it loses nothing behind a long
    // job, and a long job that made way for the re-runs its own commits cause would commit
    // every few rows.
    enum class Waits { counted, uncounted };
    // Which of the worker's lanes the job queues in (see database_worker.h).
    using Lane = DatabaseWorker::Lane;
    // Whether opening an existing file starts the background check of every page
    // (file_integrity_check.h). Without it a damaged page is found only when a statement
    // reads it.
    enum class FileChecks { background, none };

    DatabaseCore(QString filePath, DatabaseMigration migration, int schemaVersion,
                 Committed onCommitted, std::shared_ptr<Clock> clock = Clock::system(),
                 FileChecks checks = FileChecks::background);
    ~DatabaseCore();

    // Runs work on the worker after opening the file if needed; failure gets the error
    // when the file cannot be opened, the schema failed, the database is closed or its
    // worker has stopped (failure then runs at once, on the calling thread).
    // Updates the work committed are handed to onCommitted once it returns.
    void post(Work work, Failure failure, Waits waits = Waits::counted, Lane lane = Lane::normal);
    // Whether a counted job is queued and not yet started. Any thread, cheap: a long job
    // polls it between its rows to commit and make way.
    bool jobsWaiting() const { return waiting_.load(std::memory_order_relaxed) > 0; }
    // Refuses every later job; jobs already queued still run, then the connection closes.
    void close();
    // Closes the file once the jobs queued before have run (a damaged database refuses them)
    // and moves it, with its journal, aside as "<file>.damaged-<UTC time stamp>" (a damaged
    // file), ".another-program-..." (another program's) or ".set-aside-..." (one that only
    // failed to start), so that a new database can start on the file's name; every later job
    // fails as after close().
    // `done` gets the new name, on the worker; `failure` the error when the move failed.
    void setFileAside(std::function<void(QString)> done, Failure failure);
    // Found damaged (see DamageGuard): every later job is refused with DatabaseDamagedError.
    DamageGuard& damageGuard() const { return *guard_; }
    // A job's failure as its caller should see it: once the file is damaged, a failure SQLite
    // reported is the damage (a write that waited for the check fails "busy" then).
    std::exception_ptr explain(std::exception_ptr error) const;
    // Blocks until the background check of the last open has ended; true when it passed or
    // none ran. Not on the worker.
    bool waitForFileCheck();
    // Blocks until every queued job has run and the worker has stopped.
    void waitUntilIdle() { worker_.stop(); }
    // Blocks until every queued job has run; the worker keeps going (see database_worker.h).
    void waitForQueuedJobs() { worker_.waitForQueuedJobs(); }
    bool isClosed() const { return closed_; }

    // The copy kept of a file older than any the upgrade keeps (below
    // kOldestKnownLayoutVersion), which this open reset; none otherwise. Any thread.
    std::optional<QString> resetFileCopy() const;
    // The upgrade of this open failed and was rolled back whole: the file is as it was, at
    // `fromVersion`, and `copyPath` is the copy kept before (empty for a file in memory).
    struct FailedUpgrade {
        int fromVersion;
        QString copyPath;
    };
    std::optional<FailedUpgrade> failedUpgrade() const;
    const QString& filePath() const { return filePath_; }

private:
    DbSession& open();
    // What a new file holds, made once in memory by the migration (worker thread).
    const NewFileSchema& newFileSchema();

    const QString filePath_;
    const DatabaseMigration migration_;
    const int schemaVersion_;
    const Committed onCommitted_;
    const std::shared_ptr<Clock> clock_;
    const FileChecks checks_;
    const std::shared_ptr<DamageGuard> guard_;
    std::atomic<bool> closed_ = false;
    std::atomic<int> waiting_ = 0;
    // Worker-thread state.
    bool connectionClosed_ = false;
    std::exception_ptr schemaFailure_;
    std::unique_ptr<NewFileSchema> newFileSchema_;
    // What the open did to the file, read on the main thread.
    mutable std::mutex outcomeMutex_;
    std::optional<QString> resetFileCopy_;
    std::optional<FailedUpgrade> failedUpgrade_;
    // Let go after the connection that waits on it. The mutex guards the pointer for
    // waitForFileCheck on other threads.
    std::mutex checkMutex_;
    std::shared_ptr<BackgroundFileCheck> check_;
    std::unique_ptr<SqliteConnection> connection_;
    std::unique_ptr<DbSession> session_;
    DatabaseWorker worker_;
};
