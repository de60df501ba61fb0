/*
 * Keeps idle statements in a list ordered by when they were given back, with a hash table from SQL
 * text to list position. Taking a statement removes it from both; giving it back resets it, puts
 * it at the front and drops the last one when there are too many.
 */
#include "core/database/sqlite/sqlite_statement_cache.h"

std::size_t SqliteStatementCache::hashOf(const QString& sql) {
    // The same characters for certain: the copy kept here makes any writer detach first.
    for (const KnownHash& known : knownHashes_) {
        if (sql.isSharedWith(known.sql) && sql.constData() == known.sql.constData() &&
            sql.size() == known.sql.size()) {
            return known.hash;
        }
    }
    const std::size_t hash = qHash(sql, 0);
    // Overwrites the four slots in turn, the oldest remembered text first.
    knownHashes_[nextKnownHash_] = KnownHash{sql, hash};
    nextKnownHash_ = (nextKnownHash_ + 1) % knownHashes_.size();
    return hash;
}

std::optional<SqliteStatement> SqliteStatementCache::take(const QString& sql, std::size_t hash) {
    const auto found = bySql_.constFind(Key{sql, hash});
    if (found == bySql_.constEnd()) return std::nullopt;
    // The list position is copied out before the erase invalidates the table's iterator.
    const Entries::iterator entry = found.value();
    bySql_.erase(found);
    std::optional<SqliteStatement> statement(std::move(entry->statement));
    entries_.erase(entry);
    return statement;
}

void SqliteStatementCache::give(SqliteStatement statement, std::size_t hash) noexcept {
    statement.reset();
    statement.clearBindings();
    if (capacity_ == 0) return;  // finalized here
    try {
        Key key{statement.sql(), hash};
        if (bySql_.contains(key)) return;  // finalized here
        entries_.push_front(Idle{std::move(statement), hash});
        // List iterators stay valid while other entries come and go, so the table can store them.
        bySql_.insert(std::move(key), entries_.begin());
    } catch (...) {
        // Out of memory: the statement is simply not kept.
        if (!entries_.empty() &&
            !bySql_.contains(Key{entries_.front().statement.sql(), entries_.front().hash})) {
            entries_.pop_front();
        }
        return;
    }
    if (entries_.size() > capacity_) {
        bySql_.remove(Key{entries_.back().statement.sql(), entries_.back().hash});
        entries_.pop_back();
    }
}

void SqliteStatementCache::clear() noexcept {
    bySql_.clear();
    entries_.clear();
}
