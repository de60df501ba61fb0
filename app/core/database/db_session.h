#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "core/database/schema/column_values.h"
#include "core/database/schema/integrity_check.h"
#include "core/database/schema/result_row.h"
#include "core/database/schema/statement_row_reader.h"
#include "core/database/schema/table_info.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/table_update.h"
#include "core/utils/clock.h"

// The database as a job sees it: plain synchronous calls on the worker thread, inside
// AppDatabase::run / transaction. A DAO is a class that takes a DbSession& and calls:
//
//   // reads: SQL with ? placeholders and bound values, rows read by the schema's readers
//   std::vector<Product> products = s.selectRows<Product>(
//       "SELECT * FROM products WHERE business_id = ? ORDER BY rowid", {businessId});
//   std::optional<BusinessDevice> d = s.selectFirstRow<BusinessDevice>(
//       "SELECT * FROM business_devices WHERE id = ?", {deviceId});
//   int64_t n = s.selectInt("SELECT COUNT(*) FROM sales WHERE business_id = ?", {id});
//
//   // typed writes: take the change sets, pass the integrity check, and announce their
//   // table to the watched queries once the job (or its transaction) has committed
//   s.insert(ProductsCompanion::insert({.businessId = businessId, .name = name,   // new UUID id
//                                       .price = price, .createdAt = now, .updatedAt = now}));
//   ProductsCompanion::Fields stock;
//   stock.stockQty = int64_t(5);
//   s.update(ProductsCompanion(stock), "id = ?", {productId});   // present columns only
//   s.replace(companion);      // whole row by primary key; absent defaulted columns reset
//   s.upsert(SyncStatesCompanion::insert({.businessId = id}, fields));  // insert, or update
//   s.deleteWhere(categoriesTable(), "id = ?", {categoryId});
//
//   // raw statements: announce nothing (sync marks, tombstones, the wipe, upgrades)
//   s.execute("UPDATE sales SET sync_status = 'synced' WHERE id = ?", {saleId});
//   s.notifyUpdates({{"sales", UpdateKind::update}});  // when screens must refresh anyway
//
//   // one transaction; a transaction() inside a running one is a savepoint
//   s.transaction([&] { ...; return saleId; });
//
// Filters and statements are written by the developer; every outside value goes in as a
// bound value, never into the SQL text. A text literal among the bound values needs
// QString("...") (a bare "..." could be text or bytes). Rows come back in `rowid` order wherever a
// query wants "storage order": SQLite promises no order without ORDER BY.
class DbSession {
public:
    // The clock gives "now" to every time a DAO writes; it outlives the session.
    explicit DbSession(SqliteConnection& connection, const Clock& clock = *Clock::system());
    ~DbSession();
    DbSession(const DbSession&) = delete;
    DbSession& operator=(const DbSession&) = delete;

    // ---- reads
    std::vector<ResultRow> select(const QString& sql, const std::vector<SqliteValue>& args = {});
    std::optional<ResultRow> selectFirst(const QString& sql,
                                         const std::vector<SqliteValue>& args = {});
    // The first column of the first row; NULL when there is no row.
    SqliteValue selectValue(const QString& sql, const std::vector<SqliteValue>& args = {});
    // selectValue as an integer; 0 for NULL or no row.
    int64_t selectInt(const QString& sql, const std::vector<SqliteValue>& args = {});

    template <class Row>
    std::vector<Row> selectRows(const QString& sql, const std::vector<SqliteValue>& args = {}) {
        std::vector<Row> rows;
        if constexpr (requires { typename Row::Members; }) {
            StatementRowReader<Row> reader;
            forEachStatementRow(sql, args, [&](const SqliteStatement& statement) {
                rows.push_back(reader.read(statement));
            });
        } else {
            forEachRow(sql, args,
                       [&rows](const ResultRow& row) { rows.push_back(Row::fromRow(row)); });
        }
        return rows;
    }
    // Hands each result row to `visit` as it is read; the row is only valid during the call.
    void forEachRow(const QString& sql, const std::vector<SqliteValue>& args,
                    const std::function<void(const ResultRow&)>& visit);
    // Hands the statement itself, stepped to each row, to `visit`, which reads its columns by
    // position: for long lists whose column order the query fixes.
    void forEachStatementRow(const QString& sql, const std::vector<SqliteValue>& args,
                             const std::function<void(const SqliteStatement&)>& visit);
    template <class Row>
    std::optional<Row> selectFirstRow(const QString& sql,
                                      const std::vector<SqliteValue>& args = {}) {
        if (auto row = selectFirst(sql, args)) return Row::fromRow(*row);
        return std::nullopt;
    }

    // ---- typed writes (announced)
    // Returns the new row's rowid.
    template <class ChangeSet>
    int64_t insert(const ChangeSet& changeSet) {
        validateIntegrity(changeSet, /*inserting=*/true);
        return insertColumns(ChangeSet::table(), changeSet.toColumns());
    }
    template <class ChangeSet>
    void upsert(const ChangeSet& changeSet) {
        validateIntegrity(changeSet, /*inserting=*/true);
        upsertColumns(ChangeSet::table(), changeSet.toColumns());
    }
    // True when a row with the change set's primary key existed.
    template <class ChangeSet>
    bool replace(const ChangeSet& changeSet) {
        validateIntegrity(changeSet, /*inserting=*/true);
        return replaceColumns(ChangeSet::table(), changeSet.toColumns());
    }
    // Number of rows changed.
    template <class ChangeSet>
    int update(const ChangeSet& changeSet, const QString& where,
               const std::vector<SqliteValue>& whereArgs = {}) {
        validateIntegrity(changeSet, /*inserting=*/false);
        return updateColumns(ChangeSet::table(), changeSet.toColumns(), where, whereArgs);
    }
    int deleteWhere(const TableInfo& table, const QString& where,
                    const std::vector<SqliteValue>& whereArgs = {});

    // The same writes on column lists, for code that has no change set. No integrity check.
    int64_t insertColumns(const TableInfo& table, ColumnValues values);
    void upsertColumns(const TableInfo& table, ColumnValues values);
    bool replaceColumns(const TableInfo& table, const ColumnValues& values);
    int updateColumns(const TableInfo& table, const ColumnValues& values, const QString& where,
                      const std::vector<SqliteValue>& whereArgs);

    // ---- raw statements (announce nothing); returns the rows changed
    int execute(const QString& sql, const std::vector<SqliteValue>& args = {});

    // ---- transactions
    // Commits when the body returns, rolls back and rethrows when it throws. Inside a
    // running transaction it is a savepoint: a failure rolls back only the writes of its
    // own body (and drops their announcements), so a caller that catches it carries on
    // with the outer transaction intact.
    template <class F>
    auto transaction(F&& body) -> std::invoke_result_t<F&> {
        using R = std::invoke_result_t<F&>;
        const Level level = beginTransaction();
        try {
            if constexpr (std::is_void_v<R>) {
                body();
                commitTransaction(level);
            } else {
                R result = body();
                commitTransaction(level);
                return result;
            }
        } catch (...) {
            rollbackTransaction(level);
            throw;
        }
    }
    bool inTransaction() const { return transactionDepth_ > 0; }
    // SQLite itself ended the running transaction under a failed savepoint (a full disk and
    // some I/O errors do that): everything the transaction wrote is gone, and it can only
    // fail. A caller that catches a savepoint's failure checks this before carrying on.
    bool transactionLost() const;

    // ---- announcements
    // Records updates to announce with this job's own (after commit; dropped on rollback).
    void notifyUpdates(const std::vector<TableUpdate>& updates);
    // What committed so far in this job; the database takes it when the job ends.
    std::vector<TableUpdate> takeCommittedUpdates();
    void discardUpdates();

    SqliteConnection& connection() { return connection_; }
    const Clock& clock() const { return clock_; }

private:
    // One transaction or savepoint: its depth (1 for the outermost) and how many
    // announcements were recorded before it began.
    struct Level {
        int depth;
        size_t announced;
    };
    Level beginTransaction();
    void commitTransaction(const Level& level);
    void rollbackTransaction(const Level& level);
    void record(const TableInfo& table, UpdateKind kind);
    // SAVEPOINT, RELEASE and ROLLBACK TO of one depth, prepared once: a page of pulled rows
    // or a chunk of an import opens one per row, and parsing their text each time cost more
    // than many a row's own write.
    struct SavepointStatements;
    SavepointStatements& savepointsAt(int depth);
    void ensureClientDefaults(const TableInfo& table, ColumnValues& values) const;

    SqliteConnection& connection_;
    const Clock& clock_;
    int transactionDepth_ = 0;
    bool lost_ = false;
    std::vector<TableUpdate> committed_;
    std::vector<TableUpdate> inTransaction_;
    std::vector<std::unique_ptr<SavepointStatements>> savepoints_;
};
