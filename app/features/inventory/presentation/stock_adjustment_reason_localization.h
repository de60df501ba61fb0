#pragma once

#include <QString>

class AppLocalizations;

// The label of a stock journal reason code in the given language: the thirteen known codes
// (compared exactly) have catalogue texts; any other code is shown as it is stored.
QString localizedStockAdjustmentReason(const AppLocalizations& t, const QString& code);
