/*
 * Copies a stored product row into a ProductEntity. The initializer is positional, so its order
 * must follow the entity's fields; swapping two of the same type still compiles.
 */
#include "features/products/data/mappers/product_mapper.h"

ProductEntity ProductMapper::toEntity(const Product& row) {
    return ProductEntity{row.id(),        row.businessId(),  row.name(),       row.description(),
                         row.price(),     row.costPrice(),   row.stockQty(),   row.sku(),
                         row.barcode(),   row.image(),       row.categoryId(), row.isAvailable(),
                         row.isService(), row.tracksStock(), row.createdAt(),  row.updatedAt()};
}
