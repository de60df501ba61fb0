#pragma once

#include <QFuture>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

#include "core/state/stream.h"
#include "features/products/domain/entities/product_entity.h"
#include "features/products/domain/entities/product_list.h"
#include "features/products/domain/repositories/product_writes.h"

// What a register paints first, read before the whole list: the first products on sale in
// storage order, and the ids of the categories every product on sale is in.
struct ProductFirstPage {
    std::vector<ProductEntity> products;
    QSet<QString> categoriesInUse;
};

// The products of a business. Products are never deleted; one is taken out of sale by
// clearing isAvailable through update().
class ProductRepository {
public:
    virtual ~ProductRepository() = default;

    // In storage order.
    virtual Stream<ProductList> watchByBusiness(QString businessId) = 0;
    virtual QFuture<std::vector<ProductEntity>> listByBusiness(QString businessId) = 0;
    // The first `limit` products on sale, in storage order, with the categories in use.
    virtual QFuture<ProductFirstPage> firstPageOnSale(QString businessId, int limit) = 0;
    // By id alone, whatever the business; none when the product does not exist.
    virtual QFuture<std::optional<ProductEntity>> getById(QString id) = 0;
    // Stores the entity as it is (nones as NULL) under a new id, which is returned; the
    // entity's own id is ignored.
    virtual QFuture<QString> create(ProductEntity product) = 0;
    // Writes every field but the stock quantity, both times included, to the product with
    // the entity's id: stock changes only through adjustments and sales. StateError
    // "Product not found" when the business has no such product.
    virtual QFuture<void> update(ProductEntity product) = 0;
    // A new product, then its opening stock when its quantity is above 0, as two steps of one
    // job. Fails when the product cannot be stored; a refused opening stock leaves the product
    // stored and comes back as the creation's stockFailure.
    virtual QFuture<ProductCreation> createWithOpeningStock(ProductEntity product,
                                                            OpeningStock opening) = 0;
    // Many writes, each behind its own savepoint, in as few jobs as let another job that waits
    // for the database (a sale) in after a few rows, each job one transaction and a few
    // hundred milliseconds at most: the first write that fails rolls back
    // alone and ends the batch, and the writes before it are committed. When a job's
    // transaction itself cannot commit, nothing of that job is stored: the future fails when
    // it was the first, else the result names the writes of the jobs before and the error.
    // With a mark, each of those transactions also records the last written write's source
    // row for the import.
    // What the jobs commit is announced a few times a second, and at the end as `announced`
    // says.
    virtual QFuture<ProductWritesResult> writeAll(
        std::vector<ProductWrite> writes, std::optional<ProductImportMark> mark,
        ProductWritesAnnounced announced = ProductWritesAnnounced::byItsEnd) = 0;
    // Announces what batches written `withTheNext` committed and have not announced yet; the
    // caller's last step after such batches, however they ended.
    virtual QFuture<void> announceHeldWrites() = 0;
    // The last source row an unfinished import of the file committed; 0 when none did, or
    // when its import finished.
    virtual QFuture<qint64> unfinishedImportRow(ProductImportMark mark) = 0;
    // The import of the file finished: a later import of it starts from its first record.
    virtual QFuture<void> forgetImport(ProductImportMark mark) = 0;
};
