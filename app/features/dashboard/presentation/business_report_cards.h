/*
 * Declares free functions that each build a QWidget for one part of the business reports from a
 * const ReportBundle, plus a helper that works out the margin from the same bundle. The functions
 * share no state in this header: theme, figures, currency and parent all come in as arguments, so
 * the calls need no order among themselves. A new bundle calls for new widgets, since no function
 * here takes an existing widget to update.
 */
#pragma once

#include <QString>
#include <QWidget>

#include "features/dashboard/domain/reports/report_bundle.h"
#include "ui/theme/app_theme.h"

class AppLocalizations;

// The views of the business reports, built from one bundle; each is rebuilt with the next.
namespace report_cards {

QWidget* heroSummary(const AppTheme& theme, const ReportBundle& b, const QString& currency,
                     QWidget* parent);
QWidget* profit(const AppTheme& theme, const ReportBundle& b, const QString& currency,
                QWidget* parent);
QWidget* topProducts(const AppTheme& theme, const ReportBundle& b, const QString& currency,
                     QWidget* parent);
QWidget* worstProducts(const AppTheme& theme, const ReportBundle& b, const QString& currency,
                       QWidget* parent);
QWidget* monthlyTrends(const AppTheme& theme, const ReportBundle& b, const QString& currency,
                       QWidget* parent);
QWidget* peakHours(const AppTheme& theme, const ReportBundle& b, const QString& currency,
                   QWidget* parent);
QWidget* categoryPerformance(const AppTheme& theme, const ReportBundle& b, const QString& currency,
                             QWidget* parent);
QWidget* staffPerformance(const AppTheme& theme, const ReportBundle& b, const QString& currency,
                          QWidget* parent);
QWidget* productProfitability(const AppTheme& theme, const ReportBundle& b, const QString& currency,
                              QWidget* parent);
QWidget* paymentMethods(const AppTheme& theme, const ReportBundle& b, const QString& currency,
                        QWidget* parent);
// This function and lowStock take no currency, unlike the ones above, as their reports count stock
// units. Showing a money value here would mean adding the parameter.
QWidget* inventoryMovement(const AppTheme& theme, const ReportBundle& b, QWidget* parent);
QWidget* lowStock(const AppTheme& theme, const ReportBundle& b, QWidget* parent);

// The margin in percent: gross profit over revenue, 0 without revenue.
double marginPercent(const ReportBundle& b);

}  // namespace report_cards
