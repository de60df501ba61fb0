#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "features/sales/domain/entities/sale_modes.h"

// What the sales history, the payment transactions list and the reports narrow their
// sales by. Every member is optional; an absent one does not narrow.
struct SaleListFilter {
    std::optional<QDateTime> from{};  // inclusive
    std::optional<QDateTime> to{};    // exclusive
    // Payment lines only: the method name, trimmed; blank does not narrow.
    std::optional<QString> paymentMethodName{};
    // A staff member's id, or "__null__" for sales without one.
    std::optional<QString> userId{};
    std::optional<bool> refunded{};
    // Sales only; empty does not narrow.
    std::vector<SalePaymentStatus> paymentStatuses{};
    // Sales only.
    std::optional<QString> customerId{};

    static inline const QString noUserMarker = QStringLiteral("__null__");
    // The sales that still owe part or all of their balance.
    static inline const std::vector<SalePaymentStatus> outstandingPaymentStatuses = {
        SalePaymentStatus::partial, SalePaymentStatus::unpaid};
};
