/*
 * Runs SQLite's quick check on a read-only connection of its own, either directly for the caller
 * or on a thread beside the app's connection. In the background case the thread opens a read
 * transaction, reports that it has started, checks, marks the guard on damage, ends the
 * transaction and then announces the end. The flags shared between the threads are guarded by one
 * mutex, and one condition variable wakes the starter, the waiters and the busy handler.
 */
#include "core/database/file_integrity_check.h"

#include <sqlite3.h>

#include <QStringList>
#include <functional>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/diagnostics/crash_logger.h"

namespace {

// The check's rows, at most this many: the first fault is what a person needs.
constexpr int kFindingRows = 3;

QString errorOf(sqlite3* db, int rc) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
}

// With a handle, the extended code comes from the connection and `rc` is ignored. `passed` keeps
// its default of false, so a code that is no damage code gives a result that is neither passed nor
// damaged.
FileCheckResult failed(sqlite3* db, int rc, const QString& doing) {
    FileCheckResult result;
    result.sqliteCode = db ? sqlite3_extended_errcode(db) : rc;
    result.damaged = DamageGuard::isDamageCode(result.sqliteCode);
    result.finding = doing + QStringLiteral(": ") + errorOf(db, rc);
    return result;
}

// Runs the quick check (and the version test) on an open connection.
FileCheckResult quickCheck(sqlite3* db, std::optional<int> expectedVersion) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        return failed(db, rc, QStringLiteral("the check could not start"));
    }
    QStringList rows;
    // Steps on past the third row without storing more, so that `rc` ends as SQLITE_DONE or as the
    // error that stopped the check.
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        if (rows.size() < kFindingRows) {
            rows << QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        }
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) return failed(db, rc, QStringLiteral("the check stopped"));
    FileCheckResult result;
    // A sound file gives exactly one row, "ok"; no row at all or any other text counts as damage.
    if (rows != QStringList{QStringLiteral("ok")}) {
        result.damaged = true;
        result.sqliteCode = SQLITE_CORRUPT;
        result.finding = QStringLiteral("SQLite's check found: ") + rows.join(QStringLiteral("; "));
        return result;
    }
    if (expectedVersion) {
        sqlite3_stmt* version = nullptr;
        // Stays -1 when the version cannot be read, which then shows up as a mismatch.
        int stored = -1;
        if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &version, nullptr) == SQLITE_OK &&
            sqlite3_step(version) == SQLITE_ROW) {
            stored = sqlite3_column_int(version, 0);
        }
        sqlite3_finalize(version);
        // A file at version 6 where 7 is expected ends with "it carries version 6 instead of 7".
        // `damaged` stays false although the code is SQLITE_CORRUPT, so callers must test the flag
        // and not the code.
        if (stored != *expectedVersion) {
            result.sqliteCode = SQLITE_CORRUPT;
            result.finding = QStringLiteral("it carries version %1 instead of %2")
                                 .arg(stored)
                                 .arg(*expectedVersion);
            return result;
        }
    }
    result.passed = true;
    return result;
}

// The handle can be non-null even when `rc` reports a failure, so the caller closes it in both
// cases; closing null does nothing.
sqlite3* openReadOnly(const QString& path, int& rc) {
    sqlite3* db = nullptr;
    rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (db) {
        sqlite3_extended_result_codes(db, 1);
        SqliteConnection::checkCellsOfEveryPage(db);
    }
    return db;
}

std::mutex& hookMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<void()>& hookSlot() {
    static std::function<void()> hook;
    return hook;
}

// Hands out a copy so that the hook runs without the mutex held; a hook that blocks does not block
// the setter.
std::function<void()> afterLockReleasedHook() {
    std::lock_guard lock(hookMutex());
    return hookSlot();
}

}  // namespace

void BackgroundFileCheck::setAfterLockReleasedHookForTesting(std::function<void()> hook) {
    std::lock_guard lock(hookMutex());
    hookSlot() = std::move(hook);
}

FileCheckResult checkDatabaseFile(const QString& path, std::optional<int> expectedVersion) {
    int rc = SQLITE_OK;
    sqlite3* db = openReadOnly(path, rc);
    FileCheckResult result = rc == SQLITE_OK
                                 ? quickCheck(db, expectedVersion)
                                 : failed(db, rc, QStringLiteral("the file could not be opened"));
    sqlite3_close_v2(db);
    return result;
}

BackgroundFileCheck::BackgroundFileCheck(QString path, std::shared_ptr<DamageGuard> guard)
    : path_(std::move(path)), guard_(std::move(guard)) {}

BackgroundFileCheck::~BackgroundFileCheck() {
    {
        // `run` clears `db_` under this mutex before it closes the connection, so the handle
        // interrupted here is still open. The mutex is let go before the join, because the thread
        // needs it to finish.
        std::lock_guard lock(mutex_);
        // Interrupting is safe from any thread while the connection is open.
        if (db_) sqlite3_interrupt(db_);
    }
    if (thread_.joinable()) thread_.join();
}

// Call once per object: assigning over a thread that is still joinable ends the program. SQLite
// keeps the `this` pointer given to the busy handler, so the object must live as long as the
// connection may call it.
void BackgroundFileCheck::start(sqlite3* connection) {
    thread_ = std::thread([this] { run(); });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return started_; });
    if (holdsLock_) sqlite3_busy_handler(connection, &BackgroundFileCheck::onBusy, this);
}

void BackgroundFileCheck::run() {
    const auto began = std::chrono::steady_clock::now();
    int rc = SQLITE_OK;
    sqlite3* db = openReadOnly(path_, rc);
    // A read transaction that has read the schema holds the file's read lock until it ends.
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(db, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr,
                          nullptr);
    }
    {
        std::lock_guard lock(mutex_);
        db_ = db;
        // Set after a failed open or lock as well, or `start` would wait forever.
        started_ = true;
        holdsLock_ = rc == SQLITE_OK;
    }
    changed_.notify_all();
    const FileCheckResult result =
        rc == SQLITE_OK ? quickCheck(db, std::nullopt)
                        : failed(db, rc, QStringLiteral("the check could not open the file"));
    // Marked while the read lock still holds every commit back: once it goes, a write that
    // reaches its commit meets no busy wait, only the guard.
    if (result.damaged) guard_->markDamaged(result.finding);
    if (rc == SQLITE_OK) {
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (const auto hook = afterLockReleasedHook()) hook();
    }
    {
        std::lock_guard lock(mutex_);
        // Cleared before the close, so the destructor cannot interrupt a closed connection.
        db_ = nullptr;
        duration_ = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - began);
    }
    sqlite3_close_v2(db);
    finish(result);
}

// `holdsLock_` falls only here, somewhat later than the real lock, so a writer already waiting in
// `onBusy` sleeps until the result is stored. An interrupted check is an ordinary stop and leaves
// no breadcrumb.
void BackgroundFileCheck::finish(const FileCheckResult& result) {
    if (!result.passed && !result.damaged && result.sqliteCode != SQLITE_INTERRUPT) {
        CrashLogger::breadcrumb(QStringLiteral("The database's background check did not run: ") +
                                result.finding);
    }
    {
        std::lock_guard lock(mutex_);
        done_ = true;
        holdsLock_ = false;
        passed_ = result.passed;
    }
    changed_.notify_all();
}

// Needs an earlier `start`, since nothing else leads to `done_` being set.
bool BackgroundFileCheck::waitUntilDone() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return done_; });
    return passed_;
}

std::chrono::milliseconds BackgroundFileCheck::duration() const {
    std::lock_guard lock(mutex_);
    return duration_;
}

// Returning 1 makes SQLite try again, 0 makes it report busy. The wait releases the mutex, so
// `finish` can clear the flag. After a wait, a lock that someone else holds brings a second call
// with count 1, which returns 0.
int BackgroundFileCheck::onBusy(void* self, int count) {
    auto* check = static_cast<BackgroundFileCheck*>(self);
    std::unique_lock lock(check->mutex_);
    if (check->holdsLock_) {
        check->changed_.wait(lock, [check] { return !check->holdsLock_; });
        return check->guard_->damaged() ? 0 : 1;
    }
    // The check let go between SQLite's try and this call: one more try. A lock of anyone
    // else fails at once, as it did before there was a check.
    return count == 0 && !check->guard_->damaged() ? 1 : 0;
}
