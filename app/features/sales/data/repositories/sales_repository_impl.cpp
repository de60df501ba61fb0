/*
 * Translates between the domain's sale types and the database layer's rows, arguments and drafts,
 * and leaves the queries and writes to the DAO. Reads come back as a future or a stream whose rows
 * are mapped to entities by the mappers. Writes turn cart and payment lines into drafts first and
 * hand back the DAO's future as it is. Ordinary sales and open orders are both created through the
 * DAO's completeSale and differ in the fields they fill in.
 */
#include "features/sales/data/repositories/sales_repository_impl.h"

#include <memory>

#include "core/database/kitchen_item_status.h"
#include "features/sales/data/mappers/sale_drafts.h"
#include "features/sales/data/mappers/sale_item_mapper.h"
#include "features/sales/data/mappers/sale_mapper.h"
#include "features/sales/data/mappers/sale_payment_split_mapper.h"

namespace {

// Out has to be named by the caller, since it can't be deduced from the arguments; In and F are.
// The order of the rows is kept.
template <class Out, class In, class F>
std::vector<Out> mapAll(const std::vector<In>& rows, F toEntity) {
    std::vector<Out> out;
    out.reserve(rows.size());
    for (const In& row : rows) out.push_back(toEntity(row));
    return out;
}

// A stream of the mapped values of another; cancelling it cancels the source.
template <class Out, class In, class F>
Stream<Out> mapStream(Stream<In> source, F map) {
    // The source is not listened to until this function runs with a sink.
    return Stream<Out>([source, map](StreamSink<Out> sink) -> std::function<void()> {
        // std::function needs a copyable callable, so the subscription is shared: every copy of
        // the returned function cancels the same one.
        auto subscription = std::make_shared<StreamSubscription>(source.listen(
            [sink, map](const In& value) {
                // A throwing map reaches the listener as a stream error instead of unwinding into
                // the source that is delivering the value. The subscription is left in place, so
                // later values can still arrive.
                try {
                    sink.add(map(value));
                } catch (...) {
                    sink.addError(std::current_exception());
                }
            },
            [sink](std::exception_ptr error) { sink.addError(error); }));
        return [subscription] { subscription->cancel(); };
    });
}

// The split gives the line's id, method and amount; the number, time and refund come from its
// sale. Two splits of one sale thus become two lines with the same sale number and time.
PaymentTransactionLineEntity toPaymentLine(const SaleSplitRecord& record) {
    return {record.split.id(),         record.sale.id(),      record.sale.saleNumber(),
            record.split.methodName(), record.split.amount(), record.sale.createdAt(),
            record.sale.refundedAt()};
}

}  // namespace

SalesRepositoryImpl::SalesRepositoryImpl(AppDatabase& db, bool kitchenEnabled)
    : dao_(db), kitchenEnabled_(kitchenEnabled) {}

Stream<std::vector<SaleEntity>> SalesRepositoryImpl::watchSalesForBusiness(QString businessId) {
    return mapStream<std::vector<SaleEntity>>(
        dao_.watchByBusiness(businessId), [](const std::vector<Sale>& rows) {
            return mapAll<SaleEntity>(rows, SaleMapper::toEntity);
        });
}

QFuture<std::vector<SaleEntity>> SalesRepositoryImpl::listSalesFiltered(QString businessId,
                                                                        SaleListFilter filter) {
    // The filter's paymentMethodName is not passed on here; listPaymentTransactionLines is the one
    // that uses it.
    SaleFilterArgs args;
    args.from = filter.from;
    args.to = filter.to;
    args.userId = filter.userId;
    args.refunded = filter.refunded;
    // The query compares stored text, so each status is converted; with no statuses the list stays
    // empty.
    for (SalePaymentStatus status : filter.paymentStatuses)
        args.paymentStatuses << storedText(status);
    args.customerId = filter.customerId;
    // Builds each entity straight from the row it is given, moving the texts out instead of
    // copying them. The fields are in the same order as in SaleMapper::toEntity, so a field added
    // to SaleEntity has to be added in both places.
    return dao_.mapSaleRowsFiltered<SaleEntity>(businessId, args, [](SaleListRow&& r) {
        return SaleEntity{std::move(r.id),
                          std::move(r.saleNumber),
                          std::move(r.businessId),
                          r.totalAmount,
                          r.discountAmount,
                          r.serviceChargeAmount,
                          r.taxAmount,
                          r.finalAmount,
                          std::move(r.paymentMethod),
                          std::move(r.createdAt),
                          std::move(r.userId),
                          std::move(r.refundedAt),
                          saleTypeFromStored(r.saleType),
                          r.paidAmount,
                          r.balanceAmount,
                          salePaymentStatusFromStored(r.paymentStatus),
                          saleOrderStatusFromStored(r.orderStatus),
                          std::move(r.tableName)};
    });
}

QFuture<std::optional<SaleEntity>> SalesRepositoryImpl::getSaleById(QString saleId) {
    // The continuation captures nothing, so it does not need this repository to be alive when the
    // result arrives. If the DAO's future fails, it is skipped and the error passes on to the
    // caller.
    return dao_.getById(saleId).then([](const std::optional<Sale>& row) {
        return row ? std::optional<SaleEntity>(SaleMapper::toEntity(*row)) : std::nullopt;
    });
}

QFuture<std::vector<SaleItemEntity>> SalesRepositoryImpl::getItemsForSale(QString saleId) {
    return dao_.itemsForSale(saleId).then([](const std::vector<SaleItem>& rows) {
        return mapAll<SaleItemEntity>(rows, SaleItemDataMapper::toEntity);
    });
}

QFuture<std::optional<SaleDetailEntity>> SalesRepositoryImpl::getSaleDetail(QString saleId) {
    return dao_.saleDetail(saleId).then([](const std::optional<SaleDetailRecord>& record) {
        // An absent sale gives an empty optional rather than a detail with empty lists.
        if (!record) return std::optional<SaleDetailEntity>();
        std::vector<SetAsidePaymentEntity> setAside;
        // These payments have no mapper of their own and are copied here; the other parts go
        // through the same mappers as the separate getters.
        for (const balance_settlings::SetAsidePayment& p : record->setAside) {
            setAside.push_back({p.methodName, p.amount, p.settledAt});
        }
        return std::optional<SaleDetailEntity>(SaleDetailEntity{
            SaleMapper::toEntity(record->sale),
            mapAll<SaleItemEntity>(record->items, SaleItemDataMapper::toEntity),
            mapAll<SalePaymentSplitEntity>(record->payments, SalePaymentSplitMapper::toEntity),
            std::move(setAside)});
    });
}

QFuture<std::vector<SalePaymentSplitEntity>> SalesRepositoryImpl::getPaymentSplitsForSale(
    QString saleId) {
    return dao_.paymentSplitsForSale(saleId).then([](const std::vector<SalePaymentSplit>& rows) {
        return mapAll<SalePaymentSplitEntity>(rows, SalePaymentSplitMapper::toEntity);
    });
}

QFuture<std::vector<PaymentTransactionLineEntity>> SalesRepositoryImpl::listPaymentTransactionLines(
    QString businessId, SaleListFilter filter) {
    // The payment statuses and the customer of the filter are not passed on here, unlike in
    // listSalesFiltered.
    PaymentLineFilterArgs args;
    args.from = filter.from;
    args.to = filter.to;
    args.paymentMethodName = filter.paymentMethodName;
    args.userId = filter.userId;
    args.refunded = filter.refunded;
    return dao_.listPaymentTransactionLines(businessId, args)
        .then([](const std::vector<SaleSplitRecord>& records) {
            return mapAll<PaymentTransactionLineEntity>(records, toPaymentLine);
        });
}

// With the kitchen off, items are stored as completed at once and so stay out of the kitchen
// queue, which lists items that are not completed. The order status and table are not set and keep
// the argument struct's defaults.
QFuture<QString> SalesRepositoryImpl::completeSale(CompleteSaleInput sale) {
    return dao_.completeSale({
        .businessId = sale.businessId,
        .lines = toDrafts(sale.lines),
        .payments = toDrafts(sale.payments),
        .itemStatus = kitchenEnabled_ ? KitchenItemStatus::newItem : KitchenItemStatus::completed,
        .enforceStock = sale.enforceStock,
        .discountAmount = sale.discount,
        .serviceChargeAmount = sale.serviceCharge,
        .taxAmount = sale.tax,
        .userId = sale.userId,
        .customerId = sale.customerId,
        .paidAmount = sale.paidAmount,
        .saleType = storedText(sale.saleType),
    });
}

// Uses the same engine call as a finished sale, but marks the order as open and gives no payments,
// paid amount, customer or sale type. Its items start as new whatever kitchenEnabled_ says.
// Designated initializers must follow the order in which the struct declares its fields, so a new
// one can't go just anywhere.
QFuture<QString> SalesRepositoryImpl::createOpenOrder(OpenOrderInput order) {
    return dao_.completeSale({
        .businessId = order.businessId,
        .lines = toDrafts(order.lines),
        .itemStatus = KitchenItemStatus::newItem,
        .enforceStock = order.enforceStock,
        .discountAmount = order.discount,
        .serviceChargeAmount = order.serviceCharge,
        .taxAmount = order.tax,
        .userId = order.userId,
        .orderStatus = storedText(SaleOrderStatus::open),
        .tableName = order.tableName,
        .tableNumber = order.tableNumber,
    });
}

// Adds lines to an order that createOpenOrder has made. Stock enforcement is chosen per call, not
// remembered from the order's creation.
QFuture<void> SalesRepositoryImpl::addItemsToOpenOrder(bool enforceStock, QString businessId,
                                                       std::vector<CartLine> lines, QString saleId,
                                                       std::optional<QString> userId) {
    return dao_.addItemsToOpenOrder(enforceStock, businessId, toDrafts(lines), saleId, userId);
}

// The argument type selects the payment overload of toDrafts, here and in closeOpenOrder.
QFuture<void> SalesRepositoryImpl::clearBalance(QString businessId,
                                                std::vector<SalePaymentSplitInput> payments,
                                                QString saleId) {
    return dao_.clearBalance(businessId, toDrafts(payments), saleId);
}

QFuture<void> SalesRepositoryImpl::closeOpenOrder(QString businessId,
                                                  std::vector<SalePaymentSplitInput> payments,
                                                  QString saleId) {
    return dao_.closeOpenOrder(businessId, toDrafts(payments), saleId);
}

QFuture<void> SalesRepositoryImpl::refundSale(QString businessId, QString saleId,
                                              std::optional<QString> userId) {
    return dao_.refundSale(businessId, saleId, userId);
}

// The three ids are all QString, so the compiler won't notice a swap; the order is business, item,
// then sale.
QFuture<void> SalesRepositoryImpl::updateOpenOrderItemQuantity(QString businessId, QString itemId,
                                                               int64_t quantity, QString saleId,
                                                               std::optional<QString> userId) {
    return dao_.updateOpenOrderItemQuantity(businessId, itemId, quantity, saleId, userId);
}

// Takes its ids in the same order as updateOpenOrderItemQuantity, without the quantity between
// them.
QFuture<void> SalesRepositoryImpl::removeOpenOrderItem(QString businessId, QString itemId,
                                                       QString saleId,
                                                       std::optional<QString> userId) {
    return dao_.removeOpenOrderItem(businessId, itemId, saleId, userId);
}
