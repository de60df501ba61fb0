/*
 * Reads and writes products, and lets a reader follow changes without loading the whole list
 * again. The static functions work in a given session; some of them also have a member version
 * that runs as a database job. A follower takes productChangeMark, reads the list, and later
 * passes the mark to productChangesSince to get the changed ids and the next mark. It can then
 * read those products by id and place them by rowidOf, since the list is ordered by rowid.
 */
#include "core/database/daos/product_dao.h"

#include <algorithm>

#include "core/database/app_database.h"
#include "core/database/daos/dao_support.h"
#include "core/database/sqlite/sqlite_statement.h"

std::vector<Product> ProductDao::listByBusiness(DbSession& s, const QString& businessId) {
    // Almost every product of a device belongs to the business asked for, so one pass over the
    // table in storage order is the cheapest read. Without statistics SQLite would rather walk
    // a business index and look every row up again, several times slower.
    return s.selectRows<Product>(
        QStringLiteral("SELECT * FROM products NOT INDEXED WHERE business_id = ? ORDER BY rowid"),
        {businessId});
}

std::optional<Product> ProductDao::getById(DbSession& s, const QString& id) {
    return s.selectFirstRow<Product>(QStringLiteral("SELECT * FROM products WHERE id = ?"), {id});
}

QString ProductDao::insertProduct(DbSession& s, const ProductsCompanion& changeSet) {
    // Gives back the text id rather than SQLite's row number, so the caller can pass it straight
    // to getById.
    return insertWithId(s, changeSet);
}

bool ProductDao::updateProduct(DbSession& s, const ProductsCompanion& changeSet) {
    // Without an id there is no row to aim at, so no statement is run.
    if (!changeSet.id().isPresent()) return false;
    return s.update(changeSet, QStringLiteral("id = ?"), {changeSet.id().value()}) > 0;
}

namespace {

// One row per changed product, its mark raised on every change: the feed stays as small as
// the catalogue, however many sales run. The marks only grow for the life of the connection.
void startProductChangeFeed(DbSession& s) {
    // The table has to exist before its index and triggers, and IF NOT EXISTS makes repeated calls
    // harmless. An update writes the old and the new id, so a changed id reports both. Inserting A
    // gives mark 1; updating B gives 2, then 3 on the same row; updating A gives 4, then 5. The
    // table then holds A at 5 and B at 3, and asking for changes after 3 returns only A.
    static const char* const statements[] = {
        "CREATE TEMP TABLE IF NOT EXISTS product_changes (id TEXT PRIMARY KEY, "
        "mark INTEGER NOT NULL)",
        "CREATE INDEX IF NOT EXISTS temp.product_changes_mark ON product_changes (mark)",
        "CREATE TEMP TRIGGER IF NOT EXISTS product_changes_insert AFTER INSERT ON main.products "
        "BEGIN INSERT OR REPLACE INTO product_changes (id, mark) VALUES (new.id, "
        "(SELECT COALESCE(MAX(mark), 0) + 1 FROM product_changes)); END",
        "CREATE TEMP TRIGGER IF NOT EXISTS product_changes_update AFTER UPDATE ON main.products "
        "BEGIN INSERT OR REPLACE INTO product_changes (id, mark) VALUES (old.id, "
        "(SELECT COALESCE(MAX(mark), 0) + 1 FROM product_changes)); "
        "INSERT OR REPLACE INTO product_changes (id, mark) VALUES (new.id, "
        "(SELECT COALESCE(MAX(mark), 0) + 1 FROM product_changes)); END",
        "CREATE TEMP TRIGGER IF NOT EXISTS product_changes_delete AFTER DELETE ON main.products "
        "BEGIN INSERT OR REPLACE INTO product_changes (id, mark) VALUES (old.id, "
        "(SELECT COALESCE(MAX(mark), 0) + 1 FROM product_changes)); END",
    };
    for (const char* sql : statements) s.execute(QLatin1String(sql));
}

}  // namespace

int64_t ProductDao::productChangeMark(DbSession& s) {
    // Starting the feed first means that changes made after this mark are recorded. A fresh feed
    // gives 0, and what happened before it started is not in it.
    startProductChangeFeed(s);
    return s.selectInt(QStringLiteral("SELECT COALESCE(MAX(mark), 0) FROM temp.product_changes"));
}

ProductDao::ProductChanges ProductDao::productChangesSince(DbSession& s, int64_t mark) {
    startProductChangeFeed(s);
    // Starts from the caller's mark, so when nothing changed the same mark comes back and can be
    // used again.
    ProductChanges changes{{}, mark};
    for (const ResultRow& row : s.select(
             QStringLiteral("SELECT id, mark FROM temp.product_changes WHERE mark > ?"), {mark})) {
        changes.ids.push_back(std::get<QString>(*row.find(QStringLiteral("id"))));
        // The rows come in no set order, so the highest mark is kept rather than the last one
        // read.
        changes.mark = std::max(changes.mark, std::get<int64_t>(*row.find(QStringLiteral("mark"))));
    }
    return changes;
}

std::optional<int64_t> ProductDao::rowidOf(DbSession& s, const QString& id) {
    const auto row =
        s.selectFirst(QStringLiteral("SELECT rowid AS r FROM products WHERE id = ?"), {id});
    // A deleted product also appears in the change feed, and the empty result here tells the
    // follower that the row is gone.
    if (!row) return std::nullopt;
    return std::get<int64_t>(*row->find(QStringLiteral("r")));
}

void ProductDao::forEachOfBusiness(
    DbSession& s, const QString& businessId,
    const std::function<void(int64_t rowid, const Product&)>& visit) {
    // One reader serves all the rows of the statement.
    StatementRowReader<Product> reader;
    // As listByBusiness reads them; the rowid comes last so that every column of the row
    // stands where SELECT * puts it.
    s.forEachStatementRow(
        QStringLiteral("SELECT *, rowid FROM products NOT INDEXED WHERE business_id = ? ORDER "
                       "BY rowid"),
        {businessId}, [&](const SqliteStatement& statement) {
            // Columns count from 0, so the added rowid sits at columnCount() - 1: if SELECT * gave
            // 12 columns, it would be index 12 of 13.
            visit(statement.columnInt64(statement.columnCount() - 1), reader.read(statement));
        });
}

std::vector<Product> ProductDao::firstOnSale(DbSession& s, const QString& businessId, int limit) {
    // Reading in rowid order lets SQLite stop as soon as the limit is filled. A negative limit
    // means no limit to SQLite.
    return s.selectRows<Product>(
        QStringLiteral("SELECT * FROM products NOT INDEXED WHERE business_id = ? AND "
                       "is_available = 1 ORDER BY rowid LIMIT ?"),
        {businessId, int64_t(limit)});
}

QSet<QString> ProductDao::categoriesOnSale(DbSession& s, const QString& businessId) {
    QSet<QString> ids;
    s.forEachStatementRow(
        QStringLiteral("SELECT DISTINCT category_id FROM products WHERE business_id = ? AND "
                       "is_available = 1 AND category_id IS NOT NULL"),
        {businessId},
        [&](const SqliteStatement& statement) { ids.insert(statement.columnText(0)); });
    return ids;
}

Stream<std::vector<Product>> ProductDao::watchByBusiness(QString businessId) {
    // Each result is the full list again; the change feed is the lighter way to follow a few
    // products.
    return db_.watch({QStringLiteral("products")},
                     [businessId](DbSession& s) { return listByBusiness(s, businessId); });
}

QFuture<std::vector<Product>> ProductDao::listByBusiness(QString businessId) {
    return db_.run([businessId](DbSession& s) { return listByBusiness(s, businessId); });
}

QFuture<std::optional<Product>> ProductDao::getById(QString id) {
    return db_.run([id](DbSession& s) { return getById(s, id); });
}

QFuture<QString> ProductDao::insertProduct(ProductsCompanion changeSet) {
    return db_.run([changeSet](DbSession& s) { return insertProduct(s, changeSet); });
}

QFuture<bool> ProductDao::updateProduct(ProductsCompanion changeSet) {
    // The change set is copied into the job, so the caller's own object need not outlive the call.
    return db_.run([changeSet](DbSession& s) { return updateProduct(s, changeSet); });
}
