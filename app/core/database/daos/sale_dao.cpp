/*
 * Puts the sale engine and the sale queries behind futures and streams. Changes go through write,
 * which builds a SaleEngine on the session of one transaction; reads build a SaleQueries on the
 * session that run or watch hands them. Both helpers are made per job and end with it. Arguments
 * are captured by value, so a job does not depend on the caller's variables. Reconciling an open
 * order is the one engine call that bypasses write.
 */
#include "core/database/daos/sale_dao.h"

SaleDao::SaleDao(AppDatabase& db) : db_(db) {}

// The engine opens a transaction on the session inside the one that write has already begun, so
// this path relies on such calls being able to nest.
QFuture<QString> SaleDao::completeSale(CompleteSaleRequest request) {
    // Moving the request spares a second copy of its line and payment lists.
    return write([request = std::move(request)](SaleEngine& engine) {
        return engine.completeSale(request);
    });
}

QFuture<void> SaleDao::refundSale(QString businessId, QString saleId,
                                  std::optional<QString> userId) {
    // The body uses nothing but its copied arguments and the engine, so it holds no pointer to
    // this object. The other writes follow the same pattern.
    return write([=](SaleEngine& engine) { engine.refundSale(businessId, saleId, userId); });
}

QFuture<void> SaleDao::clearBalance(QString businessId, std::vector<PaymentSplitDraft> payments,
                                    QString saleId) {
    return write([=](SaleEngine& engine) { engine.clearBalance(businessId, payments, saleId); });
}

QFuture<void> SaleDao::addItemsToOpenOrder(bool enforceStock, QString businessId,
                                           std::vector<SaleLineDraft> lines, QString saleId,
                                           std::optional<QString> userId) {
    return write([=](SaleEngine& engine) {
        engine.addItemsToOpenOrder(enforceStock, businessId, lines, saleId, userId);
    });
}

QFuture<void> SaleDao::updateOpenOrderItemQuantity(QString businessId, QString itemId,
                                                   int64_t quantity, QString saleId,
                                                   std::optional<QString> userId) {
    // Business, item and sale ids are all plain QStrings, so the compiler would not notice two of
    // them swapped; keep the order in step with the engine's.
    return write([=](SaleEngine& engine) {
        engine.updateOpenOrderItemQuantity(businessId, itemId, quantity, saleId, userId);
    });
}

QFuture<void> SaleDao::removeOpenOrderItem(QString businessId, QString itemId, QString saleId,
                                           std::optional<QString> userId) {
    return write([=](SaleEngine& engine) {
        engine.removeOpenOrderItem(businessId, itemId, saleId, userId);
    });
}

QFuture<void> SaleDao::closeOpenOrder(QString businessId, std::vector<PaymentSplitDraft> payments,
                                      QString saleId) {
    return write([=](SaleEngine& engine) { engine.closeOpenOrder(businessId, payments, saleId); });
}

QFuture<bool> SaleDao::reconcileOpenOrderTotals(QString businessId, QString saleId) {
    // Fetched before the job is queued so that the lambda needs no SaleDao. It is a bare pointer,
    // so the preferences store must outlive the job.
    PreferencesStore* preferences = &db_.preferences();
    return db_.run([preferences, businessId, saleId](DbSession& session) {
        // The engine is built by hand here because write would wrap the call in a transaction.
        return SaleEngine(session, *preferences).reconcileOpenOrderTotals(businessId, saleId);
    });
}

QFuture<std::optional<Sale>> SaleDao::getById(QString saleId) {
    return db_.run([saleId](DbSession& s) { return SaleQueries(s).getById(saleId); });
}

QFuture<std::vector<SaleItem>> SaleDao::itemsForSale(QString saleId) {
    return db_.run([saleId](DbSession& s) { return SaleQueries(s).itemsForSale(saleId); });
}

QFuture<std::vector<SalePaymentSplit>> SaleDao::paymentSplitsForSale(QString saleId) {
    return db_.run([saleId](DbSession& s) { return SaleQueries(s).paymentSplitsForSale(saleId); });
}

Stream<std::vector<Sale>> SaleDao::watchByBusiness(QString businessId) {
    // Tied to the sales table alone: a change that touches just items or payment splits does not
    // rerun this query.
    return db_.watch({QStringLiteral("sales")}, [businessId](DbSession& s) {
        return SaleQueries(s).closedSalesForBusiness(businessId);
    });
}

QFuture<std::vector<Sale>> SaleDao::listSalesFiltered(QString businessId, SaleFilterArgs filter) {
    // The filter is copied into the job, so the caller may change its own afterwards without
    // affecting the result.
    return db_.run([businessId, filter](DbSession& s) {
        return SaleQueries(s).listSalesFiltered(businessId, filter);
    });
}

QFuture<std::optional<SaleDetailRecord>> SaleDao::saleDetail(QString saleId) {
    return db_.run([saleId](DbSession& s) { return SaleQueries(s).saleDetail(saleId); });
}

QFuture<std::vector<SaleListRow>> SaleDao::listSaleRowsFiltered(QString businessId,
                                                                SaleFilterArgs filter) {
    // Returns the complete list of SaleListRow; when another type is wanted, mapSaleRowsFiltered
    // converts the rows one at a time.
    return db_.run([businessId, filter](DbSession& s) {
        return SaleQueries(s).listSaleRowsFiltered(businessId, filter);
    });
}

QFuture<std::vector<SaleSplitRecord>> SaleDao::listPaymentTransactionLines(
    QString businessId, PaymentLineFilterArgs filter) {
    return db_.run([businessId, filter](DbSession& s) {
        return SaleQueries(s).listPaymentTransactionLines(businessId, filter);
    });
}
