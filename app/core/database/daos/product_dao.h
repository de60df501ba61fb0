#pragma once

#include <QFuture>
#include <QString>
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

private:
    AppDatabase& db_;
};
