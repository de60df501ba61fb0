/*
 * Declares the database-backed category repository, whose methods all work through one shared
 * database handle.
 */
#pragma once

#include <memory>

#include "features/categories/domain/repositories/category_repository.h"

class AppDatabase;

class CategoryRepositoryImpl : public CategoryRepository {
public:
    explicit CategoryRepositoryImpl(std::shared_ptr<AppDatabase> db);

    Stream<std::vector<CategoryEntity>> watchByBusiness(QString businessId) override;
    QFuture<std::vector<CategoryEntity>> listByBusiness(QString businessId) override;
    QFuture<QString> create(CategoryEntity category) override;
    QFuture<void> update(CategoryEntity category) override;
    QFuture<void> deleteCategory(QString categoryId) override;

private:
    /* Shared ownership keeps the database alive for as long as this repository exists. */
    std::shared_ptr<AppDatabase> db_;
};
