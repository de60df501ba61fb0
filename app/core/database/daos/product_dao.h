#pragma once

#include <QFuture>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "core/database/schema/companions/products_companion.h"
#include "core/database/schema/rows/product.h"
#include "core/state/stream.h"

class AppDatabase;
class DbSession;

// The products table. Products are never deleted. Member functions run as jobs of the
// database; the static ones are the same statements inside a running job.
class ProductDao {
public:
    explicit ProductDao(AppDatabase& db) : db_(db) {}

    // The business's products in storage order.
    Stream<std::vector<Product>> watchByBusiness(QString businessId);
    QFuture<std::vector<Product>> listByBusiness(QString businessId);
    // By id alone, whatever the business.
    QFuture<std::optional<Product>> getById(QString id);
    QFuture<QString> insertProduct(ProductsCompanion changeSet);
    // Writes the present columns to the row with the change set's id; false without an
    // id or when no row changed.
    QFuture<bool> updateProduct(ProductsCompanion changeSet);

    static std::vector<Product> listByBusiness(DbSession& s, const QString& businessId);
    static std::optional<Product> getById(DbSession& s, const QString& id);
    static QString insertProduct(DbSession& s, const ProductsCompanion& changeSet);
    static bool updateProduct(DbSession& s, const ProductsCompanion& changeSet);

    // A feed of the products this connection inserts, updates or deletes, so a list of
    // thousands that follows a sale's few stock changes reads those few again. Started on
    // first use (temporary table and triggers: the file itself is not changed); the mark
    // of the newest change so far.
    static int64_t productChangeMark(DbSession& s);
    // The ids changed after `mark` (each once, in any order), and the mark that covers them.
    struct ProductChanges {
        std::vector<QString> ids;
        int64_t mark = 0;
    };
    static ProductChanges productChangesSince(DbSession& s, int64_t mark);
    // The rowid of a product, which orders listByBusiness; none when there is no such row.
    static std::optional<int64_t> rowidOf(DbSession& s, const QString& id);
    // listByBusiness row by row, each with its rowid, read straight off the statement.
    static void forEachOfBusiness(DbSession& s, const QString& businessId,
                                  const std::function<void(int64_t rowid, const Product&)>& visit);
    // The first `limit` products on sale in listByBusiness's order, each as read.
    static std::vector<Product> firstOnSale(DbSession& s, const QString& businessId, int limit);
    // The ids of the categories the business's products on sale are in.
    static QSet<QString> categoriesOnSale(DbSession& s, const QString& businessId);

private:
    AppDatabase& db_;
};
