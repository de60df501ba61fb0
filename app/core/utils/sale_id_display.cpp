/*
 * Shortens a sale number or id for display, falling back step by step so that only empty input
 * gives empty text.
 */
#include "core/utils/sale_id_display.h"

#include <QRegularExpression>

QString formatSaleIdForDisplay(const QString& value) {
    static const QRegularExpression saleNumber(QStringLiteral("^TM-[A-Z0-9]+-[0-9]+$"));
    const QString upper = value.toUpper();
    if (saleNumber.match(upper).hasMatch()) return upper;

    QString kept;
    for (QChar c : value) {
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) kept += c;
    }
    // An id without ASCII letters or digits, such as "--", comes back unchanged.
    if (kept.isEmpty()) return value;
    // "abc-123456789" is kept as "abc123456789" and ends as "23456789".
    if (kept.size() > 8) kept = kept.right(8);
    return kept.toUpper();
}
