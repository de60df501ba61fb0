/*
 * Implements the category repository on the database: each call hands a closure to the database,
 * which runs it with a session, and the DAO does the row work. Rows are mapped to entities before
 * they leave. Updating and deleting first check that the category exists and fail with the same
 * StateError if it does not.
 */
#include "features/categories/data/repositories/category_repository_impl.h"

#include "core/database/app_database.h"
#include "core/database/daos/category_dao.h"
#include "core/database/sync_bookkeeping.h"
#include "core/errors/app_exception.h"
#include "core/state/stream_transform.h"
#include "features/categories/data/mappers/category_mapper.h"

namespace {
std::vector<CategoryEntity> toEntities(const std::vector<Category>& rows) {
    std::vector<CategoryEntity> out;
    out.reserve(rows.size());
    for (const Category& row : rows) out.push_back(CategoryMapper::toEntity(row));
    return out;
}

StateError notFound() { return StateError(QStringLiteral("Category not found")); }
}  // namespace

CategoryRepositoryImpl::CategoryRepositoryImpl(std::shared_ptr<AppDatabase> db)
    : db_(std::move(db)) {}

Stream<std::vector<CategoryEntity>> CategoryRepositoryImpl::watchByBusiness(QString businessId) {
    // Each list the DAO emits is mapped as a whole, in the order it came.
    return mapStream(db_->categoryDao().watchByBusiness(std::move(businessId)), &toEntities);
}

QFuture<std::vector<CategoryEntity>> CategoryRepositoryImpl::listByBusiness(QString businessId) {
    return db_->run([businessId](DbSession& s) {
        return toEntities(CategoryDao::listByBusiness(s, businessId));
    });
}

QFuture<QString> CategoryRepositoryImpl::create(CategoryEntity category) {
    return db_->run([category](DbSession& s) {
        // The entity's id is not passed on; the id returned is the one the insert reports.
        CategoriesCompanion::InsertFields extra;
        extra.iconName = category.iconName;
        return CategoryDao::insertCategory(
            s, CategoriesCompanion::insert({.businessId = category.businessId,
                                            .name = category.name,
                                            .createdAt = category.createdAt},
                                           std::move(extra)));
    });
}

QFuture<void> CategoryRepositoryImpl::update(CategoryEntity category) {
    return db_->run([category](DbSession& s) {
        // The business id is part of the test, so a category that belongs to another business
        // counts as not found.
        if (s.selectInt(QStringLiteral("SELECT COUNT(*) FROM categories WHERE id = ? AND "
                                       "business_id = ?"),
                        {category.id, category.businessId}) == 0) {
            throw notFound();
        }
        // Sets every field of the entity, so callers must pass a complete entity and not just the
        // changed values.
        CategoriesCompanion::Fields f;
        f.id = category.id;
        f.businessId = category.businessId;
        f.name = category.name;
        f.iconName = category.iconName;
        f.createdAt = category.createdAt;
        CategoryDao::updateCategory(s, CategoriesCompanion(std::move(f)));
    });
}

QFuture<void> CategoryRepositoryImpl::deleteCategory(QString categoryId) {
    // The tombstone and the delete commit together: a tombstone without the delete would
    // remove the category on every other device while it stays here, and a delete without
    // the tombstone would never reach them.
    return db_->transaction([categoryId](DbSession& s) {
        // The caller gives only the category id, but the tombstone also needs the business. It has
        // to be read before the row is deleted.
        const SqliteValue business =
            s.selectValue(QStringLiteral("SELECT business_id FROM categories WHERE id = ? LIMIT 1"),
                          {categoryId});
        const auto* businessId = std::get_if<QString>(&business);
        // A missing row, a value that is not text and an empty business id all end here, before
        // anything is written.
        if (!businessId || businessId->isEmpty()) throw notFound();
        SyncBookkeeping::queueSyncDeleteTombstone(s, *businessId, categoryId,
                                                  QStringLiteral("categories"));
        CategoryDao::deleteCategory(s, categoryId);
    });
}
