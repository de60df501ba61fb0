#include "features/payments/domain/payment_method_name.h"

#include "l10n/app_localizations.h"

namespace {

QString localizedOneName(const AppLocalizations& texts, const QString& name) {
    const QString key = name.trimmed().toLower();
    if (key == QLatin1String("cash")) return texts.cash();
    if (key == QLatin1String("card")) return texts.card();
    if (key == QLatin1String("credit")) return texts.credit();
    return name;
}

}  // namespace

QString localizedPaymentMethodName(const AppLocalizations& texts, const QString& name) {
    // A sale paid in parts stores its methods as "Cash 3.00 · Card 1.99": each part's name
    // reads as a lone name does, its amount as stored.
    const QString separator = QStringLiteral(" \u00B7 ");
    if (!name.contains(separator)) return localizedOneName(texts, name);
    QStringList parts = name.split(separator);
    for (QString& part : parts) {
        const qsizetype blank = part.lastIndexOf(QLatin1Char(' '));
        if (blank <= 0) continue;
        bool amount = false;
        part.mid(blank + 1).toDouble(&amount);
        if (amount) part = localizedOneName(texts, part.left(blank)) + part.mid(blank);
    }
    return parts.join(separator);
}
