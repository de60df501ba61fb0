#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The kitchen status of a sale item, in its fixed order: "new" (rank 0), "preparing",
// "ready", "completed" (rank 3). Statuses only move forward.
class KitchenItemStatus {
public:
    static inline const QString newStatus = QStringLiteral("new");
    static inline const QString preparing = QStringLiteral("preparing");
    static inline const QString ready = QStringLiteral("ready");
    static inline const QString completed = QStringLiteral("completed");

    // The four statuses in rank order.
    static const QStringList& values();
    static bool isKnown(const QString& status);
    // A known status unchanged; anything else, none included, reads as "completed".
    static QString normalize(const std::optional<QString>& status);
    // 0 to 3, of the normalized status.
    static int rank(const std::optional<QString>& status);
    // The status after the normalized one; none after "completed".
    static std::optional<QString> next(const std::optional<QString>& status);
};
