/*
 * Lists, adds, replaces and deletes rows of the categories table. Each member method queues a job,
 * or opens a watch, that calls the static method of the same name with the job's session, so both
 * routes run the same statement.
 */
#include "core/database/daos/category_dao.h"

#include "core/database/app_database.h"
#include "core/database/daos/dao_support.h"
#include "core/database/schema/app_schema.h"

std::vector<Category> CategoryDao::listByBusiness(DbSession& s, const QString& businessId) {
    return s.selectRows<Category>(
        QStringLiteral("SELECT * FROM categories WHERE business_id = ? ORDER BY rowid"),
        {businessId});
}

QString CategoryDao::insertCategory(DbSession& s, const CategoriesCompanion& changeSet) {
    return insertWithId(s, changeSet);
}

// Pass the full row, not just the changed columns: unlike BusinessDao::updateBusiness, this goes
// through replace.
bool CategoryDao::updateCategory(DbSession& s, const CategoriesCompanion& changeSet) {
    return s.replace(changeSet);
}

int CategoryDao::deleteCategory(DbSession& s, const QString& id) {
    return s.deleteWhere(categoriesTable(), QStringLiteral("id = ?"), {id});
}

// The watch is on the table, not on one business, so a write to another business's categories also
// runs this query again.
Stream<std::vector<Category>> CategoryDao::watchByBusiness(QString businessId) {
    return db_.watch({QStringLiteral("categories")},
                     [businessId](DbSession& s) { return listByBusiness(s, businessId); });
}

QFuture<std::vector<Category>> CategoryDao::listByBusiness(QString businessId) {
    // businessId is captured by value because the job may run after this call has returned.
    return db_.run([businessId](DbSession& s) { return listByBusiness(s, businessId); });
}

QFuture<QString> CategoryDao::insertCategory(CategoriesCompanion changeSet) {
    return db_.run([changeSet](DbSession& s) { return insertCategory(s, changeSet); });
}

QFuture<bool> CategoryDao::updateCategory(CategoriesCompanion changeSet) {
    return db_.run([changeSet](DbSession& s) { return updateCategory(s, changeSet); });
}

QFuture<int> CategoryDao::deleteCategory(QString id) {
    return db_.run([id](DbSession& s) { return deleteCategory(s, id); });
}
