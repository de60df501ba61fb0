#pragma once

#include <QString>

class AppLocalizations;

// The text shown for a stored payment-method name: "cash", "card" and "credit" (trimmed, any
// case) in the user's language, any other name exactly as stored; in a split sale's summary
// ("Cash 3.00 · Card 1.99") each part's name the same way.
QString localizedPaymentMethodName(const AppLocalizations& texts, const QString& name);
