#pragma once

#include <QString>
#include <QWidget>

#include "features/dashboard/domain/reports/report_bundle.h"

class AppLocalizations;

// The views of the business reports, built from one bundle; each is rebuilt with the next.
namespace report_cards {

QWidget* heroSummary(const ReportBundle& b, const QString& currency, QWidget* parent);
QWidget* profit(const ReportBundle& b, const QString& currency, QWidget* parent);
QWidget* topProducts(const ReportBundle& b, const QString& currency, QWidget* parent);
QWidget* worstProducts(const ReportBundle& b, const QString& currency, QWidget* parent);
QWidget* monthlyTrends(const ReportBundle& b, const QString& currency, QWidget* parent);
QWidget* peakHours(const ReportBundle& b, const QString& currency, QWidget* parent);
QWidget* categoryPerformance(const ReportBundle& b, const QString& currency, QWidget* parent);
QWidget* staffPerformance(const ReportBundle& b, const QString& currency, QWidget* parent);
QWidget* productProfitability(const ReportBundle& b, const QString& currency, QWidget* parent);
QWidget* paymentMethods(const ReportBundle& b, const QString& currency, QWidget* parent);
QWidget* inventoryMovement(const ReportBundle& b, QWidget* parent);
QWidget* lowStock(const ReportBundle& b, QWidget* parent);

// The margin in percent: gross profit over revenue, 0 without revenue.
double marginPercent(const ReportBundle& b);

}  // namespace report_cards
