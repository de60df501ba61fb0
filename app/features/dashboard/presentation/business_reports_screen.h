#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "core/state/provider_container.h"
#include "core/utils/clock.h"
#include "features/dashboard/domain/reports/report_period_choice.h"
#include "features/dashboard/presentation/business_reports_model.h"

class AppErrorHost;
class ManagementPage;
class QAbstractButton;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The business reports of the current business for a period: ranked products, categories,
// staff, payment methods, hours and months, stock movement and low stock, with PDF and CSV
// exports. Read on opening and on every filter change; not live.
class BusinessReportsScreen : public QWidget {
    Q_OBJECT

public:
    using AccountMenu = std::function<QWidget*(QWidget* parent)>;
    enum class ExportFormat { pdf, csv };
    static constexpr int kTwoColumnWidth = 1100;

    // "Now" for the periods comes from the container's clock.
    BusinessReportsScreen(ProviderContainer& container, AccountMenu accountMenu = {},
                          QWidget* parent = nullptr);

    // Reads the period again; a later load replaces a running one.
    void load();
    void choosePeriod(ReportPeriodChoice period);
    void chooseRefunded(std::optional<bool> refunded);
    void applyCustomRange(const ReportDateRange& range);
    void pickCustomDateRange();
    void exportReport(ExportFormat format);

    ReportPeriod currentPeriod() const;
    ReportPeriodChoice period() const { return model_->period(); }
    std::optional<bool> refundedFilter() const { return model_->refundedFilter(); }
    const std::optional<ReportBundle>& bundle() const { return model_->bundle(); }
    bool isLoading() const { return model_->isLoading(); }
    BusinessReportsModel* model() const { return model_; }
    bool isTwoColumns() const { return twoColumns_; }
    QString customChipLabel() const;
    QToolButton* exportButton() const { return export_; }
    QList<QAbstractButton*> periodChips() const { return chips_; }
    QList<QAbstractButton*> refundSegments() const { return segments_; }

signals:
    // A load has ended (with a bundle or an error), for tests and screenshots.
    void loaded();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshTexts();
    void showLoaded();
    void showState();
    void rebuildReport();
    void exportCsv(const QString& businessName, const QString& currency);
    void exportPdf(const QString& businessName, const QString& currency);

    ProviderContainer& container_;
    std::shared_ptr<Clock> clock_;
    BusinessReportsModel* model_;
    bool twoColumns_ = false;
    bool laidOut_ = false;

    ManagementPage* page_;
    QToolButton* export_;
    QMenu* exportMenu_;
    QStackedWidget* body_;
    AppErrorHost* noBusiness_;
    QWidget* loadingView_;
    AppErrorHost* errorHost_;
    QWidget* reportHost_;
    QWidget* report_ = nullptr;
    QWidget* filters_;
    QList<QAbstractButton*> chips_;
    QList<QAbstractButton*> segments_;
    // Keeps the current business read while the page is open; a load asked for before the
    // businesses were read runs once they are.
    ProviderSubscription businessSubscription_;
};

QWidget* createBusinessReportsScreen(ProviderContainer& container, QWidget* parent);
