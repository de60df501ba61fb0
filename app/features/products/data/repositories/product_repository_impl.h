#pragma once

#include <memory>

#include "features/products/domain/repositories/product_repository.h"

class AppDatabase;

class ProductRepositoryImpl : public ProductRepository {
public:
    explicit ProductRepositoryImpl(std::shared_ptr<AppDatabase> db);

    Stream<ProductList> watchByBusiness(QString businessId) override;
    QFuture<std::vector<ProductEntity>> listByBusiness(QString businessId) override;
    QFuture<ProductFirstPage> firstPageOnSale(QString businessId, int limit) override;
    QFuture<std::optional<ProductEntity>> getById(QString id) override;
    QFuture<QString> create(ProductEntity product) override;
    QFuture<void> update(ProductEntity product) override;
    QFuture<ProductCreation> createWithOpeningStock(ProductEntity product,
                                                    OpeningStock opening) override;
    QFuture<ProductWritesResult> writeAll(std::vector<ProductWrite> writes,
                                          std::optional<ProductImportMark> mark) override;
    QFuture<qint64> unfinishedImportRow(ProductImportMark mark) override;
    QFuture<void> forgetImport(ProductImportMark mark) override;

private:
    std::shared_ptr<AppDatabase> db_;
};
