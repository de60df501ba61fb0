#include "core/database/sqlite/sqlite_statement_cache.h"

std::optional<SqliteStatement> SqliteStatementCache::take(const QString& sql) {
    const auto found = bySql_.constFind(sql);
    if (found == bySql_.constEnd()) return std::nullopt;
    const Entries::iterator entry = found.value();
    bySql_.erase(found);
    std::optional<SqliteStatement> statement(std::move(*entry));
    entries_.erase(entry);
    return statement;
}

void SqliteStatementCache::give(SqliteStatement statement) noexcept {
    statement.reset();
    statement.clearBindings();
    if (capacity_ == 0 || bySql_.contains(statement.sql())) return;  // finalized here
    try {
        entries_.push_front(std::move(statement));
        bySql_.insert(entries_.front().sql(), entries_.begin());
    } catch (...) {
        // Out of memory: the statement is simply not kept.
        if (!entries_.empty() && !bySql_.contains(entries_.front().sql())) entries_.pop_front();
        return;
    }
    if (entries_.size() > capacity_) {
        bySql_.remove(entries_.back().sql());
        entries_.pop_back();
    }
}

void SqliteStatementCache::clear() noexcept {
    bySql_.clear();
    entries_.clear();
}
