/*
 * Holds the table order and the text rules for codes that the rest of the server shares. The
 * list's order is significant: a table's index is its rank, and pushed records are sorted by it.
 */
#include "sync_tables.h"

#include <QCryptographicHash>

const QStringList& syncTables() {
    static const QStringList tables = {
        QStringLiteral("businesses"),
        QStringLiteral("business_devices"),
        QStringLiteral("payment_methods"),
        QStringLiteral("categories"),
        QStringLiteral("restaurant_tables"),
        QStringLiteral("products"),
        QStringLiteral("staff_users"),
        QStringLiteral("customers"),
        QStringLiteral("sales"),
        QStringLiteral("sale_payment_splits"),
        QStringLiteral("sale_items"),
        QStringLiteral("stock_adjustments"),
        QStringLiteral("expenses"),
    };
    return tables;
}

// "businesses" gives 0 and "products" 5; the lookup is case-sensitive, so "Products" gives -1.
int syncTableRank(const QString& table) { return static_cast<int>(syncTables().indexOf(table)); }

bool isSoftDeleteTable(const QString& table) {
    return table == QLatin1String("payment_methods") || table == QLatin1String("expenses");
}

QString normalizeSyncCode(const QString& code) { return code.trimmed().toUpper(); }

// Separators and case do not affect the digest: "ab-12 c" and "AB12C" both hash "AB12C". Letters
// outside A-Z are dropped too.
QString recoveryCodeDigest(const QString& recoveryCode) {
    QString kept;
    for (const QChar c : recoveryCode.toUpper()) {
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
            kept += c;
        }
    }
    return QString::fromLatin1(
        QCryptographicHash::hash(kept.toUtf8(), QCryptographicHash::Sha256).toHex());
}
