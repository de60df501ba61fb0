/*
 * Prepares the two kinds of batch write without storing anything; an update fills in only the
 * product's id and business.
 */
#include "features/products/domain/repositories/product_writes.h"

ProductWrite ProductWrite::create(ProductEntity product, std::optional<OpeningStock> opening) {
    ProductWrite w;
    w.creates = true;
    w.product = std::move(product);
    // An opening of 0 or less is dropped, leaving the write without one.
    if (opening && opening->quantity > 0) w.opening = std::move(opening);
    return w;
}

ProductWrite ProductWrite::update(QString productId, QString businessId,
                                  std::function<void(ProductEntity&)> change) {
    ProductWrite w;
    w.creates = false;
    w.product.id = std::move(productId);
    w.product.businessId = std::move(businessId);
    w.change = std::move(change);
    return w;
}
