/*
 * Runs the register's stock check, the completing of a sale and the saving of an open order as
 * database jobs, each answered through a QFuture. checkStock only reads and is a job of its own,
 * so its answer may be out of date by the time a sale is written; the request's enforceStock flag
 * therefore travels to the engine with the sale. Both writing methods call
 * SaleEngine::completeSale first and then read the stored sale back in the same job. An exception
 * from the engine leaves the job, while one from the read-back is caught, because the sale already
 * exists by then.
 */
#include "features/sales/data/services/sale_completion_service_impl.h"

#include "core/database/daos/product_dao.h"
#include "core/database/daos/sale_engine.h"
#include "core/database/kitchen_item_status.h"
#include "features/sales/data/mappers/sale_drafts.h"
#include "features/sales/data/services/stored_sale_loader_impl.h"
#include "features/sales/domain/cart/pos_cart.h"

QFuture<std::optional<StockShortage>> SaleCompletionServiceImpl::checkStock(
    std::vector<CartLine> lines) {
    // The lines are captured by value because the job may run after this function has returned.
    return db_.run([lines](DbSession& s) -> std::optional<StockShortage> {
        // Each line is compared with the stock on its own, which relies on the cart keeping one
        // line per product. The first shortage in cart order ends the check, so later ones are not
        // reported.
        for (const CartLine& line : lines) {
            const auto row = ProductDao::getById(s, line.productId);
            // A product without a row counts as a shortage with no stock figure, which tells it
            // apart from a stock of 0. The name comes from the cart line, as there is no row to
            // take it from.
            if (!row) return StockShortage{line.name, std::nullopt, line.quantity};
            // Only these four fields are filled in for isStockLimited and the shortage; if that
            // rule comes to depend on another field, it must be copied here too.
            ProductEntity product;
            product.name = row->name();
            product.stockQty = row->stockQty();
            product.tracksStock = row->tracksStock();
            product.isService = row->isService();
            // Stock equal to the quantity is enough: with 3 in stock a line of 3 passes, and a
            // line of 4 is reported as 3 against 4.
            if (isStockLimited(product) && product.stockQty < line.quantity) {
                return StockShortage{product.name, product.stockQty, line.quantity};
            }
        }
        return std::nullopt;
    });
}

QFuture<CompletedSale> SaleCompletionServiceImpl::completeSale(SaleCompletionRequest request) {
    // The job captures this pointer and copies of the values it needs instead of `this`, so it
    // depends on the database staying alive but not on the service.
    PreferencesStore* preferences = &db_.preferences();
    const KitchenItemStatus itemStatus =
        kitchenEnabled_ ? KitchenItemStatus::newItem : KitchenItemStatus::completed;
    return db_.run([preferences, itemStatus, request](DbSession& s) {
        CompletedSale completed;
        // The engine's own transaction: once it returns, the sale is in the books.
        completed.saleId = SaleEngine(s, *preferences)
                               .completeSale({
                                   .businessId = request.businessId,
                                   .lines = toDrafts(request.lines),
                                   .payments = toDrafts(request.payments),
                                   .itemStatus = itemStatus,
                                   .enforceStock = request.enforceStock,
                                   .discountAmount = request.discount,
                                   .serviceChargeAmount = request.serviceCharge,
                                   .taxAmount = request.tax,
                                   .userId = request.userId,
                                   .customerId = request.customerId,
                                   .paidAmount = request.paidAmount,
                                   .saleType = storedText(request.saleType),
                               });
        // An exception that got out here would make a stored sale look like a failed one, and the
        // cashier might ring it up again. It is handed over beside the sale id instead.
        try {
            // read can also find nothing without throwing, so an empty result does not imply that
            // readBackError is set.
            completed.stored = StoredSaleLoaderImpl::read(s, request.businessId, completed.saleId);
        } catch (...) {
            completed.readBackError = std::current_exception();
        }
        return completed;
    });
}

// Unlike completeSale, this passes no payments, marks the order as open and gives its items the
// status newItem whatever kitchenEnabled_ says. The sale number is left unset when the read-back
// throws or finds nothing; the order id is there in either case.
QFuture<SubmittedOrder> SaleCompletionServiceImpl::createOpenOrder(OpenOrderRequest request) {
    PreferencesStore* preferences = &db_.preferences();
    return db_.run([preferences, request](DbSession& s) {
        SubmittedOrder submitted;
        submitted.orderId = SaleEngine(s, *preferences)
                                .completeSale({
                                    .businessId = request.businessId,
                                    .lines = toDrafts(request.lines),
                                    .itemStatus = KitchenItemStatus::newItem,
                                    .enforceStock = request.enforceStock,
                                    .discountAmount = request.discount,
                                    .serviceChargeAmount = request.serviceCharge,
                                    .taxAmount = request.tax,
                                    .userId = request.userId,
                                    .orderStatus = storedText(SaleOrderStatus::open),
                                    .tableName = request.tableName,
                                    .tableNumber = request.tableNumber,
                                });
        try {
            if (const auto stored =
                    StoredSaleLoaderImpl::read(s, request.businessId, submitted.orderId)) {
                submitted.saleNumber = stored->sale.saleNumber;
            }
        } catch (...) {
            // The order is in the books; the notice names it by its id instead.
        }
        return submitted;
    });
}
