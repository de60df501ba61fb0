/*
 * Declares the product repository that works over a shared AppDatabase: one method returns a
 * Stream to watch, the others return a QFuture, and batch writes share a record of updates
 * committed but not yet announced.
 */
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
    // Default arguments of virtual functions follow the static type of the caller: a call through
    // ProductRepository uses the default declared there, not this one, so the two must stay equal.
    QFuture<ProductWritesResult> writeAll(
        std::vector<ProductWrite> writes, std::optional<ProductImportMark> mark,
        ProductWritesAnnounced announced = ProductWritesAnnounced::byItsEnd) override;
    QFuture<void> announceHeldWrites() override;
    QFuture<qint64> unfinishedImportRow(ProductImportMark mark) override;
    QFuture<void> forgetImport(ProductImportMark mark) override;

    // What batches committed and have not announced yet, and since when that is so.
    struct HeldUpdates;

private:
    std::shared_ptr<AppDatabase> db_;
    // A shared_ptr fixes its deleter when it is given the object, so the implicit destructor
    // compiles with HeldUpdates only declared here; a unique_ptr would need the full type.
    std::shared_ptr<HeldUpdates> held_;
};
