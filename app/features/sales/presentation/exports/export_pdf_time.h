#pragma once

#include <QDateTime>
#include <QString>

// The generated-at time of the sales, transactions and tax report PDFs: local time as
// "MMM d, y HH:mm" in English whatever the app's language ("Feb 3, 2026 09:05").
QString salesPdfGeneratedTime(const QDateTime& time);
