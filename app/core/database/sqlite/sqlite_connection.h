#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "core/database/sqlite/damage_guard.h"
#include "core/database/sqlite/sqlite_statement.h"
#include "core/database/sqlite/sqlite_statement_cache.h"
#include "core/database/sqlite/sqlite_value.h"

struct sqlite3;

// One open SQLite connection. Owns its handle and closes it when destroyed; every
// failure raises SqliteException with SQLite's code and message. Not thread-safe:
// the database worker is its only user.
class SqliteConnection {
public:
    using Row = std::vector<SqliteValue>;
    using UserFunction = std::function<SqliteValue(const std::vector<SqliteValue>& args)>;

    // Opens (creating when missing) the file at path; ":memory:" opens a private database.
    static std::unique_ptr<SqliteConnection> open(const QString& path);
    // Makes SQLite test every page's cells as it reads the page in (cell_size_check): damage
    // that a write would otherwise build on, a cell pointing outside its page, is then
    // reported as SQLITE_CORRUPT. Every connection to a shop's file runs with it.
    static void checkCellsOfEveryPage(sqlite3* db);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Runs one or more statements separated by semicolons, without parameters.
    void execute(const QString& sql);
    // A statement of its own, finalized when the caller drops it.
    SqliteStatement prepare(const QString& sql);
    // The connection's idle statement for this text, or a new one; it returns to the
    // cache, reset and unbound, when the lease ends. query() and run() use it.
    CachedStatement prepareCached(const QString& sql);
    // Finalizes every idle cached statement (leased ones return to the cache later).
    void clearStatementCache() { statements_.clear(); }
    std::size_t cachedStatementCount() const { return statements_.size(); }
    // Runs one statement with its parameters and returns every row it produced.
    std::vector<Row> query(const QString& sql, const std::vector<SqliteValue>& args = {});
    // Runs one statement with its parameters; returns the number of rows it changed.
    int run(const QString& sql, const std::vector<SqliteValue>& args = {});

    int64_t lastInsertRowId() const;
    int changes() const;
    bool inTransaction() const;
    int userVersion();
    void setUserVersion(int version);

    // Registers a scalar SQL function; argCount -1 takes any number of arguments.
    // A function that throws reports the error to SQLite, which fails the statement.
    void createFunction(const QString& name, int argCount, UserFunction function,
                        bool deterministic = true);

    // Marks the file damaged when SQLite reports it so, and refuses every write once it is
    // (see DamageGuard). Set before the first statement; none means no guard.
    void setDamageGuard(std::shared_ptr<DamageGuard> guard) { guard_ = std::move(guard); }
    DamageGuard* damageGuard() const { return guard_.get(); }

    sqlite3* handle() const { return db_; }
    const QString& path() const { return path_; }

private:
    SqliteConnection(sqlite3* db, QString path);

    // About as many distinct texts as the data layer's hot paths run.
    static constexpr std::size_t kCachedStatements = 128;

    sqlite3* db_;
    QString path_;
    std::vector<std::unique_ptr<UserFunction>> functions_;
    std::shared_ptr<DamageGuard> guard_;
    SqliteStatementCache statements_{kCachedStatements};
};
