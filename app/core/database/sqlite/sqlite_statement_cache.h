#pragma once

#include <QHash>
#include <QString>
#include <list>
#include <optional>

#include "core/database/sqlite/sqlite_statement.h"

// Idle prepared statements of one connection, keyed by their SQL text, so that a query
// run again skips SQLite's parser and planner. A statement is taken out while in use and
// given back afterwards, reset and with its bindings cleared: two users of the same text
// never share one statement, and nothing of one use reaches the next. Holds at most
// `capacity` statements, dropping the least recently used. SQLite prepares a statement
// again by itself when the schema it was planned for changes.
class SqliteStatementCache {
public:
    explicit SqliteStatementCache(std::size_t capacity) : capacity_(capacity) {}
    SqliteStatementCache(const SqliteStatementCache&) = delete;
    SqliteStatementCache& operator=(const SqliteStatementCache&) = delete;

    // An idle statement for exactly this text, or none.
    std::optional<SqliteStatement> take(const QString& sql);
    // Keeps the statement for its text after resetting it; never throws.
    void give(SqliteStatement statement) noexcept;
    // Finalizes every idle statement.
    void clear() noexcept;
    std::size_t size() const { return entries_.size(); }
    std::size_t capacity() const { return capacity_; }

private:
    using Entries = std::list<SqliteStatement>;

    std::size_t capacity_;
    Entries entries_;  // most recently given first
    QHash<QString, Entries::iterator> bySql_;
};

// A statement taken from a cache for one use; it goes back when the lease ends, which
// must be before the cache's connection closes.
class CachedStatement {
public:
    CachedStatement(SqliteStatementCache& cache, SqliteStatement statement)
        : cache_(cache), statement_(std::move(statement)) {}
    ~CachedStatement() { cache_.give(std::move(statement_)); }
    CachedStatement(const CachedStatement&) = delete;
    CachedStatement& operator=(const CachedStatement&) = delete;

    SqliteStatement& operator*() { return statement_; }
    SqliteStatement* operator->() { return &statement_; }

private:
    SqliteStatementCache& cache_;
    SqliteStatement statement_;
};
