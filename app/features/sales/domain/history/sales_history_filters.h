#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "features/sales/domain/entities/sale_modes.h"
#include "features/sales/domain/history/history_period.h"

// What the sales history is narrowed to: the period, the cashier, the customer, the refund
// state, the payment statuses and the search on the sale number.
struct SalesHistoryFilters {
    HistoryPeriod period = HistoryPeriod::today;
    std::optional<HistoryDateRange> customRange;
    std::optional<QString> cashier;
    std::optional<QString> customer;
    std::optional<bool> refunded;
    std::vector<SalePaymentStatus> paymentStatuses;  // empty: every sale
    QString search;
};
