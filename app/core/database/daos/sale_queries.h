#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "core/database/daos/balance_settlings.h"
#include "core/database/db_session.h"
#include "core/database/schema/rows/sale.h"
#include "core/database/schema/rows/sale_item.h"
#include "core/database/schema/rows/sale_payment_split.h"

// Narrowing of the sale lists; an absent member does not narrow.
struct SaleFilterArgs {
    std::optional<QDateTime> from{};  // created at or after (inclusive)
    std::optional<QDateTime> to{};    // created before (exclusive)
    // A staff member's id, or noStaffMarker for sales without one.
    std::optional<QString> userId{};
    std::optional<bool> refunded{};
    QStringList paymentStatuses{};  // empty: every status
    std::optional<QString> customerId{};

    static inline const QString noStaffMarker = QStringLiteral("__null__");
};

struct PaymentLineFilterArgs {
    std::optional<QDateTime> from{};
    std::optional<QDateTime> to{};
    // Compared trimmed, case counting; blank does not narrow.
    std::optional<QString> paymentMethodName{};
    std::optional<QString> userId{};  // as in SaleFilterArgs
    std::optional<bool> refunded{};
};

// One payment split with the sale it pays.
struct SaleSplitRecord {
    Sale sale;
    SalePaymentSplit split;
};

// A statement's text with the values bound to it, in order.
struct SqlStatementText {
    QString sql;
    std::vector<SqliteValue> args;
};

// One sale of a history list, read from its statement by column position.
struct SaleListRow {
    QString id;
    QString saleNumber;
    QString businessId;
    double totalAmount = 0;
    double discountAmount = 0;
    double serviceChargeAmount = 0;
    double taxAmount = 0;
    double finalAmount = 0;
    QString paymentMethod;
    QDateTime createdAt;
    std::optional<QString> userId;
    std::optional<QDateTime> refundedAt;
    QString saleType;
    double paidAmount = 0;
    double balanceAmount = 0;
    QString paymentStatus;
    QString orderStatus;
    std::optional<QString> tableName;
};

// A sale with its items and payment splits, read together.
struct SaleDetailRecord {
    Sale sale;
    std::vector<SaleItem> items;
    std::vector<SalePaymentSplit> payments;
    // Payments of another settling of its balance, set aside on this device.
    std::vector<balance_settlings::SetAsidePayment> setAside;
};

// The read side of the sale engine as synchronous calls inside a job.
class SaleQueries {
public:
    explicit SaleQueries(DbSession& session) : session_(session) {}

    // Any business, any order status.
    std::optional<Sale> getById(const QString& saleId);
    // Table order.
    std::vector<SaleItem> itemsForSale(const QString& saleId);
    // By split id ascending.
    std::vector<SalePaymentSplit> paymentSplitsForSale(const QString& saleId);
    // The business's closed sales in table order; open orders are never listed.
    std::vector<Sale> closedSalesForBusiness(const QString& businessId);
    // Closed sales only, newest first.
    std::vector<Sale> listSalesFiltered(const QString& businessId, const SaleFilterArgs& filter);
    // listSalesFiltered's sales, as list rows.
    std::vector<SaleListRow> listSaleRowsFiltered(const QString& businessId,
                                                  const SaleFilterArgs& filter);
    // The same rows, each handed to `take` as it is read, newest first as the time index
    // holds them; within one second that is the latest stored first, so after each run of
    // rows of one second `turnLast` gets the run's length, for the caller to turn its last
    // rows back into storage order.
    void forEachSaleListRow(const QString& businessId, const SaleFilterArgs& filter,
                            const std::function<void(SaleListRow&&)>& take,
                            const std::function<void(size_t)>& turnLast);
    // The list rows' statement and its values, as forEachSaleListRow runs it.
    static SqlStatementText saleListStatement(const QString& businessId,
                                              const SaleFilterArgs& filter);
    // None when no sale has that id; any business, any order status.
    std::optional<SaleDetailRecord> saleDetail(const QString& saleId);
    // Newest sale first, then split id ascending; any order status.
    std::vector<SaleSplitRecord> listPaymentTransactionLines(const QString& businessId,
                                                             const PaymentLineFilterArgs& filter);

private:
    DbSession& session_;
};
