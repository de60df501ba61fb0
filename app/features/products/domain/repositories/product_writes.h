#pragma once

#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "features/products/domain/entities/product_entity.h"

// The opening stock of a new product: an "initial_stock" adjustment that sets its stock.
struct OpeningStock {
    int64_t quantity = 0;
    QString note;
    std::optional<QString> userId;
};

// One product write of a batch (ProductRepository::writeAll).
struct ProductWrite {
    // A new product, stored like ProductRepository::create, with its opening stock when the
    // quantity is above 0. Both are one step: a product is never left without the opening
    // stock that came with it.
    static ProductWrite create(ProductEntity product, std::optional<OpeningStock> opening);
    // The stored product of the business with this id, read inside the write so that nothing
    // changed since is undone, passed through `change` (which runs on the database's thread)
    // and stored like ProductRepository::update. StateError "Product not found" when the
    // business has no such product.
    static ProductWrite update(QString productId, QString businessId,
                               std::function<void(ProductEntity&)> change);

    bool creates = true;
    ProductEntity product;  // create: the new product; update: its id and business
    std::optional<OpeningStock> opening;
    std::function<void(ProductEntity&)> change;
    // The record of the imported file this write comes from (from 1), for the import's mark.
    qint64 sourceRow = 0;
};

// An import of one file by one business. While it runs, each transaction of its writes also
// records the last record of the file they come from, so that an import of the same file
// after a crash goes on after the records already written instead of writing them twice.
struct ProductImportMark {
    QString businessId;
    QString fileDigest;  // SHA-256 of the file's bytes, in hex
};

// When what a batch commits reaches the watched lists: with the batch's end, or later, with
// what the caller's next batch commits (or ProductRepository::announceHeldWrites), so that a
// file written in many batches has the lists read again a few times a second, not once a
// batch.
enum class ProductWritesAnnounced { byItsEnd, withTheNext };

// What a batch stored: the ids of the writes that went in, in order, and the failure that
// stopped the one after them (none when every write went in).
struct ProductWritesResult {
    std::vector<QString> ids;
    std::exception_ptr failure;
};

// A new product and its opening stock written as two steps of one job: the product stays when
// the opening stock fails (`stockFailure`), as two separate writes would leave it.
struct ProductCreation {
    QString id;
    std::exception_ptr stockFailure;
};
