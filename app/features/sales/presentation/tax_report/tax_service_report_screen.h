#pragma once

#include <QFrame>
#include <optional>
#include <vector>

#include "features/sales/domain/entities/sale_entity.h"
#include "features/sales/domain/exports/tax_service_metric.h"
#include "features/sales/domain/report_period.h"
#include "features/sales/presentation/reports/report_screen_frame.h"
#include "shared/period_filter_model.h"

class QBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class ReportFilterPanel;
class ReportRowsView;

// The closed sales of a period, optionally by refund state, with the total of their tax or
// of their service charge beside the sum of their final amounts. Switching the metric
// recomputes from the loaded sales without a query.
class TaxServiceReportScreen : public ReportScreenFrame {
    Q_OBJECT

public:
    explicit TaxServiceReportScreen(ProviderContainer& container, QWidget* parent = nullptr);

    void setPeriod(SalesReportPeriod period);
    void pickCustomRange();
    void setRefundFilter(std::optional<bool> refunded);
    void setMetric(TaxServiceMetric metric);

    SaleListFilter buildFilter() const;
    TaxServiceMetric metric() const { return metric_; }
    const std::vector<SaleEntity>& sales() const { return sales_; }

    ReportFilterPanel* filterPanel() const { return filters_; }
    QList<QPushButton*> metricSegments() const { return metricSegments_; }
    ReportRowsView* rows() const { return rows_; }
    QWidget* emptyState() const { return empty_; }
    QString metricCaptionText() const;
    QString metricTotalText() const;
    QString grossTotalText() const;
    QString saleCountText() const;

protected:
    void startLoad(const QString& businessId, int generation) override;
    void clearRows() override;
    void showContent() override;
    void retranslate() override;
    void exportRows(SalesExportFormat format) override;

private:
    PeriodFilterModel periods_{
        {DayPeriod::today, DayPeriod::week, DayPeriod::month, DayPeriod::custom}, DayPeriod::today};
    TaxServiceMetric metric_ = TaxServiceMetric::tax;
    std::vector<SaleEntity> sales_;

    ReportFilterPanel* filters_;
    QList<QPushButton*> metricSegments_;
    QFrame* totals_;
    QLabel* metricIcon_;
    QLabel* metricCaption_;
    QLabel* metricTotal_;
    QLabel* grossCaption_;
    QLabel* grossTotal_;
    QLabel* saleCount_;
    QStackedWidget* listHost_;
    ReportRowsView* rows_;
    QWidget* empty_;
    QLabel* emptyTitle_;
    QLabel* emptyText_;
};

// The screen as the dashboard's tax and service tile pushes it.
QWidget* createTaxServiceReportScreen(ProviderContainer& container, QWidget* parent = nullptr);
