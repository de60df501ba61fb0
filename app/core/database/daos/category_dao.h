#pragma once

#include <QFuture>
#include <QString>
#include <vector>

#include "core/database/schema/companions/categories_companion.h"
#include "core/database/schema/rows/category.h"
#include "core/state/stream.h"

class AppDatabase;
class DbSession;

// The categories table. Member functions run as jobs of the database; the static ones
// are the same statements inside a running job.
class CategoryDao {
public:
    explicit CategoryDao(AppDatabase& db) : db_(db) {}

    // The business's categories in storage order.
    Stream<std::vector<Category>> watchByBusiness(QString businessId);
    QFuture<std::vector<Category>> listByBusiness(QString businessId);
    QFuture<QString> insertCategory(CategoriesCompanion changeSet);
    // Whole-row replacement: absent columns with a default go back to it ("pending").
    QFuture<bool> updateCategory(CategoriesCompanion changeSet);
    QFuture<int> deleteCategory(QString id);

    static std::vector<Category> listByBusiness(DbSession& s, const QString& businessId);
    static QString insertCategory(DbSession& s, const CategoriesCompanion& changeSet);
    static bool updateCategory(DbSession& s, const CategoriesCompanion& changeSet);
    static int deleteCategory(DbSession& s, const QString& id);

private:
    AppDatabase& db_;
};
