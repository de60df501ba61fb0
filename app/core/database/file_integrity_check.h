#pragma once

#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "core/database/sqlite/damage_guard.h"

struct sqlite3;

// What a check of a whole database file found. `damaged` only when the file itself is at fault
// (SQLite's quick check reported a fault, SQLite said the file is damaged or not a database);
// a check that could not run (the file could not be opened, it was stopped) is neither passed
// nor damaged.
struct FileCheckResult {
    bool passed = false;
    bool damaged = false;
    QString finding;
    int sqliteCode = 0;
};

// Opens the file read-only on a connection of its own and runs SQLite's quick check over every
// page; with a version, the file must also carry it. Synchronous.
FileCheckResult checkDatabaseFile(const QString& path,
                                  std::optional<int> expectedVersion = std::nullopt);

// The quick check of a whole file run beside the app's own connection, so that opening a large
// shop's file costs the first screen nothing: the check's connection holds a read lock from
// start() until it has finished, so the app's connection can read meanwhile but commits no
// write (SQLite needs every reader gone to commit). A write that reaches its commit in that
// time waits in the busy handler installed on the app's connection, then goes on when the file
// passed, or fails when it was found damaged (the guard is marked, and it then refuses writes).
// A check that cannot start or cannot finish (no lock, the file unreadable) lets writes go on
// as without it. Stopped (interrupted and joined) when destroyed.
class BackgroundFileCheck {
public:
    BackgroundFileCheck(QString path, std::shared_ptr<DamageGuard> guard);
    ~BackgroundFileCheck();
    BackgroundFileCheck(const BackgroundFileCheck&) = delete;
    BackgroundFileCheck& operator=(const BackgroundFileCheck&) = delete;

    // Starts the check; returns once its read lock is held (or it gave up). Then hands
    // `connection` the busy handler that makes its commits wait for the check.
    void start(sqlite3* connection);
    // Blocks until the check has ended; answers whether the file passed.
    bool waitUntilDone();
    // How long the check ran, once it has ended.
    std::chrono::milliseconds duration() const;
    // Runs on the check's thread right after it has let go of its read lock and before it
    // says it has ended; a test holds the check there to write into the gap. Empty: none.
    static void setAfterLockReleasedHookForTesting(std::function<void()> hook);

private:
    static int onBusy(void* self, int count);
    void run();
    void finish(const FileCheckResult& result);

    const QString path_;
    const std::shared_ptr<DamageGuard> guard_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool started_ = false;  // the lock is held or the check gave up
    bool holdsLock_ = false;
    bool done_ = false;
    bool passed_ = false;
    std::chrono::milliseconds duration_{0};
    sqlite3* db_ = nullptr;  // the check's own connection, while it runs
    std::thread thread_;
};
