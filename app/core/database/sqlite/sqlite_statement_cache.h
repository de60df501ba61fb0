#pragma once

#include <QHash>
#include <QString>
#include <array>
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

    // The hash a text is kept by, taken once for a use: the texts of wide upserts run to a
    // thousand characters, and a row written takes a statement and gives it back. A text
    // built once and used row after row is the same string each time: its hash is
    // remembered while a copy of it holds its characters.
    std::size_t hashOf(const QString& sql);
    // An idle statement for exactly this text (whose hashOf is `hash`), or none.
    std::optional<SqliteStatement> take(const QString& sql, std::size_t hash);
    // Keeps the statement for its text (whose hashOf is `hash`) after resetting it; never
    // throws.
    void give(SqliteStatement statement, std::size_t hash) noexcept;
    // Finalizes every idle statement.
    void clear() noexcept;
    std::size_t size() const { return entries_.size(); }
    std::size_t capacity() const { return capacity_; }

private:
    struct Idle {
        SqliteStatement statement;
        std::size_t hash;
    };
    using Entries = std::list<Idle>;
    // A text with its hash, which the table uses as it is.
    struct Key {
        QString sql;
        std::size_t hash;
        bool operator==(const Key& other) const { return sql == other.sql; }
    };
    friend std::size_t qHash(const Key& key, std::size_t) noexcept { return key.hash; }

    struct KnownHash {
        QString sql;
        std::size_t hash = 0;
    };
    std::array<KnownHash, 4> knownHashes_;
    std::size_t nextKnownHash_ = 0;

    std::size_t capacity_;
    Entries entries_;  // most recently given first
    QHash<Key, Entries::iterator> bySql_;
};

// A statement taken from a cache for one use; it goes back when the lease ends, which
// must be before the cache's connection closes.
class CachedStatement {
public:
    CachedStatement(SqliteStatementCache& cache, SqliteStatement statement, std::size_t hash)
        : cache_(cache), statement_(std::move(statement)), hash_(hash) {}
    ~CachedStatement() { cache_.give(std::move(statement_), hash_); }
    CachedStatement(const CachedStatement&) = delete;
    CachedStatement& operator=(const CachedStatement&) = delete;

    SqliteStatement& operator*() { return statement_; }
    SqliteStatement* operator->() { return &statement_; }

private:
    SqliteStatementCache& cache_;
    SqliteStatement statement_;
    std::size_t hash_;
};
