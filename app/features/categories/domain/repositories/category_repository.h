#pragma once

#include <QFuture>
#include <QString>
#include <vector>

#include "core/state/stream.h"
#include "features/categories/domain/entities/category_entity.h"

// The categories of a business. A deleted category leaves a tombstone for the sync.
class CategoryRepository {
public:
    virtual ~CategoryRepository() = default;

    // In storage order.
    virtual Stream<std::vector<CategoryEntity>> watchByBusiness(QString businessId) = 0;
    virtual QFuture<std::vector<CategoryEntity>> listByBusiness(QString businessId) = 0;
    // Stores the entity under a new id, which is returned; the entity's own id is ignored.
    virtual QFuture<QString> create(CategoryEntity category) = 0;
    // Rewrites the whole row, which becomes pending. StateError "Category not found" when
    // the business has no such category.
    virtual QFuture<void> update(CategoryEntity category) = 0;
    // Queues the tombstone and deletes the row in one transaction. StateError "Category not
    // found" when there is no such category of a business.
    virtual QFuture<void> deleteCategory(QString categoryId) = 0;
};
