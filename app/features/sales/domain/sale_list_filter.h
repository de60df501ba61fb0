#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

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
    QStringList paymentStatuses{};
    // Sales only.
    std::optional<QString> customerId{};

    static inline const QString noUserMarker = QStringLiteral("__null__");
};
