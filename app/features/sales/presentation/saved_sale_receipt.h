#pragma once

#include <QFuture>
#include <QString>
#include <optional>
#include <vector>

#include "core/config/app_config.h"
#include "features/business/domain/entities/business_entity.h"
#include "features/products/domain/entities/product_entity.h"
#include "features/sales/domain/entities/sale_entity.h"
#include "features/staff/domain/entities/staff_entity.h"

class ProviderContainer;
class QWidget;

// The reads the saved-sale receipt makes of the sales, product and staff repositories,
// behind one narrow interface. Failures travel in the futures.
class SavedSaleSource {
public:
    virtual ~SavedSaleSource() = default;
    virtual QFuture<std::optional<SaleEntity>> getSaleById(const QString& saleId) = 0;
    virtual QFuture<std::vector<SaleItemEntity>> getItemsForSale(const QString& saleId) = 0;
    // In the order of the lines' ids.
    virtual QFuture<std::vector<SalePaymentSplitEntity>> getPaymentSplitsForSale(
        const QString& saleId) = 0;
    // None when no product has that id any more.
    virtual QFuture<std::optional<ProductEntity>> getProductById(const QString& productId) = 0;
    // None when there is no such account or it is inactive.
    virtual QFuture<std::optional<StaffEntity>> getStaffById(const QString& staffId) = 0;
};

// Rebuilds the receipt of a stored sale from the repositories of `container` and shows it
// in the receipt sheet; completes when the sheet has closed, or at once when `context` is
// gone by then. Fails with a state error "Sale not found" (localized) when the sale is
// missing or belongs to another business; repository errors pass unchanged.
QFuture<void> showSavedSaleReceipt(const BusinessEntity& business, QWidget* context,
                                   ProviderContainer& container, const QString& saleId);

// The same over any source, which must outlive the returned future; the labels follow
// `config`.
QFuture<void> showSavedSaleReceipt(const BusinessEntity& business, QWidget* context,
                                   SavedSaleSource& source, const QString& saleId,
                                   const AppConfig& config);
