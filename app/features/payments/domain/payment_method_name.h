#pragma once

#include <QString>

class AppLocalizations;

// The text shown for a stored payment-method name: "cash", "card" and "credit" (trimmed, any
// case) in the user's language, any other name exactly as stored.
QString localizedPaymentMethodName(const AppLocalizations& texts, const QString& name);
