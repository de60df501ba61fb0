/*
 * Labels by the first rule that fits, so a service is called one whatever its tracking flag or
 * quantity says.
 */
#include "features/products/domain/product_stock_label.h"

QString productStockLabel(const ProductEntity& product, const AppLocalizations& texts,
                          StockCountText count) {
    if (product.isService) return texts.service();
    if (!product.tracksStock) return texts.stockNotTracked();
    if (product.stockQty < 1) return texts.outOfStock();
    return (texts.*count)(product.stockQty);
}
