#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

// One product of the catalogue; amounts in major units. A plain record; two entities are
// never compared by value.
struct ProductEntity {
    QString id;
    QString businessId;
    QString name;
    std::optional<QString> description;
    double price = 0;
    double costPrice = 0;
    int64_t stockQty = 0;
    std::optional<QString> sku;
    std::optional<QString> barcode;
    std::optional<QString> image;
    std::optional<QString> categoryId;
    bool isAvailable = true;
    bool isService = false;
    bool tracksStock = true;
    QDateTime createdAt;
    QDateTime updatedAt;
};

// Tracks stock and is not a service: the only kind of product ever refused for stock, and
// only while the business blocks sales when out of stock.
inline bool isStockLimited(const ProductEntity& product) {
    return product.tracksStock && !product.isService;
}
