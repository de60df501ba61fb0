#include "features/payments/domain/payment_method_name.h"

#include "l10n/app_localizations.h"

QString localizedPaymentMethodName(const AppLocalizations& texts, const QString& name) {
    const QString key = name.trimmed().toLower();
    if (key == QLatin1String("cash")) return texts.cash();
    if (key == QLatin1String("card")) return texts.card();
    if (key == QLatin1String("credit")) return texts.credit();
    return name;
}
