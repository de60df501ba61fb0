#include "core/database/daos/product_dao.h"

#include "core/database/app_database.h"
#include "core/database/daos/dao_support.h"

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
    return insertWithId(s, changeSet);
}

bool ProductDao::updateProduct(DbSession& s, const ProductsCompanion& changeSet) {
    if (!changeSet.id().isPresent()) return false;
    return s.update(changeSet, QStringLiteral("id = ?"), {changeSet.id().value()}) > 0;
}

Stream<std::vector<Product>> ProductDao::watchByBusiness(QString businessId) {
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
    return db_.run([changeSet](DbSession& s) { return updateProduct(s, changeSet); });
}
